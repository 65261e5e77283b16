#pragma once

#include <QFont>
#include <QString>

// Material Icons: an icon is its ligature name ("warning", "wifi_off") drawn in the icon font.
class AppIcons
{
public:
    // Registers the copy of the icon font embedded in the binary (when the build found one); the
    // system's copy serves otherwise. Safe to call more than once.
    static void registerFont();
    static QString family();
    static QFont font(int pixelSize);

    static inline const QString warning = QStringLiteral("warning");
    static inline const QString error = QStringLiteral("error");
    static inline const QString info = QStringLiteral("info");
    static inline const QString wifiOff = QStringLiteral("wifi_off");
    static inline const QString close = QStringLiteral("close");
    static inline const QString sync = QStringLiteral("sync");
    static inline const QString systemUpdate = QStringLiteral("system_update");
    static inline const QString construction = QStringLiteral("construction");
    static inline const QString language = QStringLiteral("language");
    static inline const QString pointOfSale = QStringLiteral("point_of_sale");
};
