#include "core/theme/app_fonts.h"

#include <QDirIterator>
#include <QFontDatabase>

QStringList registerAppFonts()
{
    static QStringList families = [] {
        QStringList found;
        QDirIterator it(QStringLiteral(":/fonts"), {QStringLiteral("*.ttf")}, QDir::Files);
        while (it.hasNext()) {
            const int id = QFontDatabase::addApplicationFont(it.next());
            for (const QString &family : QFontDatabase::applicationFontFamilies(id)) {
                if (!found.contains(family))
                    found.append(family);
            }
        }
        return found;
    }();
    return families;
}
