#pragma once

#include <QLocale>

#include <optional>

// The supported locale (English or Arabic) for the requested one: the first whose language code
// equals the requested one, deprecated codes mapped to their current form. English when nothing
// is requested or nothing matches.
QLocale resolveAppLocale(const std::optional<QLocale> &requested);
