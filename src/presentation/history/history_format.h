#pragma once

#include <QString>

// "1,234.500": commas dropped, then three decimals with thousands separators in English digits.
// Text that is no number is shown as it is, and an empty text as "0.000".
QString formatHistoryAmount(const QString &text);
// A whole number without decimals ("3"), any other with two ("1.50").
QString formatHistoryQty(double value);
// Text that is no number is shown as it is.
QString formatHistoryQty(const QString &text);
