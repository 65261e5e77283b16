/*
 * Builds the process-wide objects from the settings, turning the configured probe addresses into
 * URLs for the connection checker.
 */
#include "app/app_globals.h"

#include <QUrl>

namespace {
QList<QUrl> toUrls(const QStringList &texts)
{
    QList<QUrl> urls;
    for (const QString &text : texts)
        urls.append(QUrl(text));
    return urls;
}
} // namespace

// The checker reads the member `settings`, not the moved-from parameter; this works because
// `settings` is declared before `connectionChecker`.
AppGlobals::AppGlobals(AppSettings appSettings, ConnectionChecker::Options checkerOptions)
    : settings(std::move(appSettings)), connectionChecker(toUrls(settings.probeUrls), checkerOptions)
{
}
