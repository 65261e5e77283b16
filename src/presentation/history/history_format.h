#pragma once

#include <QString>

// A backend amount: "1,234.500" (three decimals, thousands separators, English digits), or in the
// shop's currency when one is set. Text that is no number is shown as it is, an empty text as zero.
QString formatHistoryAmount(const QString &text);
// A whole number without decimals ("3"), any other with two ("1.50").
QString formatHistoryQty(double value);
// Text that is no number is shown as it is.
QString formatHistoryQty(const QString &text);
