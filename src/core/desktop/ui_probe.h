#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

// For tests that drive the real window from outside (xdotool): when VANTRO_UI_PROBE names a file,
// the client rewrites it a few times a second with the current route and the screen geometry and
// text of every visible named widget, so the test knows where to click and what is shown. Nothing
// is written without the variable. Shape: {"route", "modal", "widgets": {name: [{"rect": [x, y, w, h],
// "text"}…]}, "items": {list name: [{"rect", "text"}…]}} in screen coordinates.
class UiProbe : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *environmentVariable = "VANTRO_UI_PROBE";

    // Starts a probe when the variable is set; none otherwise.
    static UiProbe *startFromEnvironment(QObject *parent);

    UiProbe(QString path, QObject *parent = nullptr);

    // The snapshot as JSON text.
    static QByteArray snapshot();

private:
    void write();

    QString m_path;
    QTimer m_timer;
};
