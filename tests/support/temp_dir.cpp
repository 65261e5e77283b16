/*
 * Turns a temporary folder that couldn't be created into an exception.
 */
#include "temp_dir.h"

#include <stdexcept>

TestTempDir::TestTempDir()
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}
