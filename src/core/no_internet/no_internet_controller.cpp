/*
 * Stores the online flag before signalling, so slots that read isConnected() see the new value.
 */
#include "core/no_internet/no_internet_controller.h"

void NoInternetController::setConnected(bool connected)
{
    if (m_connected == connected)
        return;
    m_connected = connected;
    emit connectedChanged(connected);
}
