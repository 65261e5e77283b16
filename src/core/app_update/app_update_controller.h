#pragma once

#include "core/app_update/app_update_info.h"

#include <QObject>

#include <optional>

// Holds at most one announced update for the whole process; a required one wins and stays.
class AppUpdateController : public QObject
{
    Q_OBJECT
public:
    explicit AppUpdateController(QObject *parent = nullptr) : QObject(parent) {}

    const std::optional<AppUpdateInfo> &requiredUpdate() const { return m_required; }
    const std::optional<AppUpdateInfo> &optionalUpdate() const { return m_optional; }

    void handle(const AppUpdateInfo &info);
    void dismissOptionalUpdate();

signals:
    void changed();

private:
    std::optional<AppUpdateInfo> m_required;
    std::optional<AppUpdateInfo> m_optional;
};
