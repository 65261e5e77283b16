#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Opens addresses with the system's default handler, outside the application.
class UrlLauncherHelper
{
public:
    // Any address that parses (https:, tel:, mailto:…); false when it does not parse or the system
    // cannot open it.
    static bool openExternalUrl(const QString &url);

    // An address that came from the backend (an update download): only http and https addresses
    // with a host are opened, so an answer cannot make the terminal open a local file or program.
    static bool openDownloadUrl(const QString &url);
    static bool isWebAddress(const QUrl &url);

    // Seam: what actually opens a parsed address. Tests replace it; an empty function restores the
    // system's opener.
    static void setOpener(std::function<bool(const QUrl &)> opener);
};
