#pragma once

#include <QString>

struct AppSettings;

// The addresses behind the support page's rows and cards, built from the contact settings.
struct SupportLinks
{
    QString phone;     // tel:+15550100
    QString whatsapp;  // the messaging service's chat link for the number
    QString email;     // mailto:…
    QString instagram; // https page address
    QString facebook;  // https page address

    static SupportLinks fromSettings(const AppSettings &settings);

    // "tel:+15550100" from "+1 555 0100": the international form, without spaces or punctuation.
    static QString phoneLink(const QString &number);
    static QString whatsappLink(const QString &number);
    static QString emailLink(const QString &address);

    // Only telephone, e-mail and https addresses are ever opened from the support page, so a
    // mistyped or tampered setting cannot open a local file or start a program.
    static bool isAllowed(const QString &address);
    // Opens an allowed address with the system's handler; false when refused or it cannot be opened.
    static bool open(const QString &address);

    friend bool operator==(const SupportLinks &, const SupportLinks &) = default;
};
