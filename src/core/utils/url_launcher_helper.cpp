/*
 * Parses address text strictly and hands it to a replaceable opener. Both open calls go through
 * parse(), which answers an invalid, empty QUrl for what it refuses, and then openParsed(). The
 * download path puts the web address check between the two.
 */
#include "core/utils/url_launcher_helper.h"

#include <QDesktopServices>

namespace {

std::function<bool(const QUrl &)> &opener()
{
    // Built on first use, so it is ready even if setOpener() runs during static initialisation.
    static std::function<bool(const QUrl &)> value;
    return value;
}

bool openParsed(const QUrl &url)
{
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
}

QUrl parse(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    const QUrl url(trimmed, QUrl::StrictMode);
    // Text without a scheme, such as "shop/page", is still a valid relative QUrl, so it needs its
    // own test.
    if (!url.isValid() || url.scheme().isEmpty())
        return {};
    return url;
}

} // namespace

bool UrlLauncherHelper::openExternalUrl(const QString &url)
{
    const QUrl parsed = parse(url);
    if (!parsed.isValid())
        return false;
    return openParsed(parsed);
}

bool UrlLauncherHelper::isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

bool UrlLauncherHelper::openDownloadUrl(const QString &url)
{
    const QUrl parsed = parse(url);
    if (!isWebAddress(parsed))
        return false;
    return openParsed(parsed);
}

void UrlLauncherHelper::setOpener(std::function<bool(const QUrl &)> newOpener)
{
    opener() = std::move(newOpener);
}
