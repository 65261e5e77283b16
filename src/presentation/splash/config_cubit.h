#pragma once

#include "presentation/splash/config_state.h"

#include <QCoroTask>
#include <QObject>

class ConfigRepository;

// Fetches the system configuration for the splash, or lets the cashier go on offline.
class ConfigCubit : public QObject
{
    Q_OBJECT
public:
    // `repository` must outlive every call still running (it is a process-wide service).
    explicit ConfigCubit(ConfigRepository &repository, QObject *parent = nullptr);

    const ConfigState &state() const { return m_state; }

    // loading, then success, noInternet or failure. Never throws; a result that arrives after the
    // cubit is gone is dropped, so the task may be left unawaited.
    QCoro::Task<> getConfig();
    // success with the offline configuration; the message stays as it was.
    void continueInOfflineMode();

    // What the client assumes without a backend: no update of any kind, its own version.
    static ConfigEntity offlineConfig();

signals:
    // Emitted on every replacement, equal or not.
    void stateChanged(const ConfigState &state);

private:
    void setState(const ConfigState &state);

    ConfigRepository &m_repository;
    ConfigState m_state;
};
