/*
 * Loads the embedded icon font once and hands out fonts that refer to it by family name.
 */
#include "core/theme/app_icons.h"

#include <QFile>
#include <QFontDatabase>

void AppIcons::registerFont()
{
    static const bool registered = [] {
        const QString embedded = QStringLiteral(":/icons/MaterialIcons-Regular.ttf");
        // A missing or unreadable file is not an error: family() stays the same, so an installed
        // copy can match.
        return QFile::exists(embedded) && QFontDatabase::addApplicationFont(embedded) >= 0;
    }();
    Q_UNUSED(registered);
}

QString AppIcons::family()
{
    return QStringLiteral("Material Icons");
}

QFont AppIcons::font(int pixelSize)
{
    QFont font(family());
    font.setPixelSize(pixelSize);
    // Ligatures must not be broken up by letter spacing or hinting tricks.
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}
