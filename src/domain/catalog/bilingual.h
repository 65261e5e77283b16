#pragma once

#include <QString>
#include <QStringView>

// Bilingual data: the text in `language` ("ar" is Arabic, anything else English), or the other
// language's text when that one is empty.
inline const QString &pickBilingual(const QString &ar, const QString &en, QStringView language)
{
    if (language == u"ar")
        return ar.isEmpty() ? en : ar;
    return en.isEmpty() ? ar : en;
}
