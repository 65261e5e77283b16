#pragma once

#include <QList>
#include <QLocale>

// Loads the message catalogue for the interface locale.
class AppLocalizationDelegate
{
public:
    // English first: it is also the locale chosen when nothing better matches.
    static QList<QLocale> supportedLocales();

    // True when the locale's language code, in its current form, is "en" or "ar".
    bool isSupported(const QLocale &locale) const;
    // Switches every S accessor to the locale.
    void load(const QLocale &locale) const;
    // The catalogue is built in, so a new delegate never brings new texts.
    bool shouldReload() const { return false; }
};
