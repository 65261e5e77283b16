/*
 * Turns the contact settings into addresses and decides which ones may be handed to the system.
 * The builders tidy text without validating it: an empty phone number becomes a bare "tel:", which
 * isAllowed then refuses. open puts that check in front of the launcher.
 */
#include "presentation/support/support_links.h"

#include "core/config/app_settings.h"
#include "core/utils/url_launcher_helper.h"

#include <QUrl>

#include <algorithm>

namespace {

// Digits only, keeping a leading "+".
QString dialable(const QString &number, bool keepPlus)
{
    // "+1 555 0100" becomes "+15550100", or "15550100" without keepPlus. A plus counts only as the
    // first character, and digits other than 0 to 9 are dropped.
    const QString trimmed = number.trimmed();
    QString result;
    if (keepPlus && trimmed.startsWith(u'+'))
        result.append(u'+');
    for (const QChar c : trimmed) {
        if (c >= u'0' && c <= u'9')
            result.append(c);
    }
    return result;
}

} // namespace

SupportLinks SupportLinks::fromSettings(const AppSettings &settings)
{
    return {phoneLink(settings.supportPhone), whatsappLink(settings.supportWhatsappNumber),
            emailLink(settings.supportEmail), settings.supportInstagramUrl.trimmed(),
            settings.supportFacebookUrl.trimmed()};
}

QString SupportLinks::phoneLink(const QString &number)
{
    return QStringLiteral("tel:") + dialable(number, true);
}

QString SupportLinks::whatsappLink(const QString &number)
{
    // The chat link takes the international number without "+".
    return QStringLiteral("https://wa.me/") + dialable(number, false);
}

QString SupportLinks::emailLink(const QString &address)
{
    return QStringLiteral("mailto:") + address.trimmed();
}

bool SupportLinks::isAllowed(const QString &address)
{
    // Strict mode rejects a malformed address instead of repairing it.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    const QString path = url.path();
    if (scheme == u"tel")
        return std::any_of(path.cbegin(), path.cend(), [](QChar c) { return c.isDigit(); });
    // Something must stand before the "@", so an index of 0 is refused like a missing one.
    if (scheme == u"mailto")
        return path.indexOf(u'@') > 0;
    // Every other scheme ends here, so "file" and plain "http" are refused, and https needs a
    // host.
    return scheme == u"https" && !url.host().isEmpty();
}

bool SupportLinks::open(const QString &address)
{
    return isAllowed(address) && UrlLauncherHelper::openExternalUrl(address);
}
