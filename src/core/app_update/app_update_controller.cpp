/*
 * Keeps the announcement to show. A forced update replaces and clears an optional one, optional
 * ones are ignored while it stands, and changed() fires only when the held state differs.
 */
#include "core/app_update/app_update_controller.h"

void AppUpdateController::handle(const AppUpdateInfo &info)
{
    if (info.forceUpdate) {
        if (m_required && m_required->isSameAnnouncement(info))
            return;
        m_required = info;
        m_optional.reset();
        emit changed();
        return;
    }
    if (!m_required && info.updateAvailable) {
        if (m_optional && m_optional->isSameAnnouncement(info))
            return;
        m_optional = info;
        emit changed();
    }
}

void AppUpdateController::dismissOptionalUpdate()
{
    if (!m_optional)
        return;
    m_optional.reset();
    emit changed();
}
