#pragma once

#include "core/utils/device_fingerprint_service.h"

#include <QCoroTask>
#include <QObject>

#include <exception>
#include <memory>
#include <optional>

// Computes the fingerprint once per process; every caller shares that one result or failure.
class DeviceFingerprintProvider : public QObject
{
    Q_OBJECT
public:
    explicit DeviceFingerprintProvider(std::unique_ptr<DeviceFingerprintService> service,
                                       QObject *parent = nullptr);

    // The right service for the platform this runs on.
    static std::unique_ptr<DeviceFingerprintService> platformService();

    QCoro::Task<QString> getFingerprint();

signals:
    void computationFinished();

private:
    QCoro::Task<> compute();

    enum class Stage { notStarted, running, finished };
    std::unique_ptr<DeviceFingerprintService> m_service;
    Stage m_stage = Stage::notStarted;
    std::optional<QString> m_value;
    std::exception_ptr m_error;
};
