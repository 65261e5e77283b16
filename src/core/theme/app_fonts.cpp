/*
 * Loads the embedded font files and sets up emoji fallbacks for the application font.
 */
#include "core/theme/app_fonts.h"

#include <QDirIterator>
#include <QFont>
#include <QFontDatabase>

QStringList registerAppFonts()
{
    // The static initialiser runs on the first call only; later calls return the same list.
    static QStringList families = [] {
        QStringList found;
        QDirIterator it(QStringLiteral(":/fonts"), {QStringLiteral("*.ttf")}, QDir::Files);
        while (it.hasNext()) {
            // A file that fails to load gets the id -1, which has no families and adds nothing.
            const int id = QFontDatabase::addApplicationFont(it.next());
            for (const QString &family : QFontDatabase::applicationFontFamilies(id)) {
                // Several files may belong to one family, which is listed once.
                if (!found.contains(family))
                    found.append(family);
            }
        }
        // Readex Pro has no emoji ("Welcome back 👋"): they come from the system's colour emoji font.
        QFont::insertSubstitutions(QString::fromLatin1(appFontFamily),
                                   {QStringLiteral("Noto Color Emoji"), QStringLiteral("Segoe UI Emoji")});
        return found;
    }();
    return families;
}
