/*
 * Creates the one shared configuration on first use and hands out a reference.
 */
#include "core/config/app_configuration.h"

AppConfiguration &AppConfiguration::shared()
{
    static AppConfiguration instance;
    return instance;
}
