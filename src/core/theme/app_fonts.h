#pragma once

#include <QStringList>

// Registers the fonts embedded in the binary (Readex Pro) with the font database.
// Returns the families that were added; safe to call more than once.
QStringList registerAppFonts();

inline constexpr auto appFontFamily = "Readex Pro";
