#pragma once

#include <QObject>

// Process-wide "are we online" flag. Starts connected so nothing offline shows before the first probe.
class NoInternetController : public QObject
{
    Q_OBJECT
public:
    explicit NoInternetController(QObject *parent = nullptr) : QObject(parent) {}

    bool isConnected() const { return m_connected; }
    // Notifies only when the value changes.
    void setConnected(bool connected);

signals:
    void connectedChanged(bool connected);

private:
    bool m_connected = true;
};
