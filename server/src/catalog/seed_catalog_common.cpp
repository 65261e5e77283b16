/*
 * Small helpers for building seed menus: English and Arabic pairs as JSON, prices as two-decimal
 * text, and barcodes.
 */
#include "catalog/seed_catalog.h"

#include "common/money.h"

namespace vds {

Json localized(const char *en, const char *ar) { return Json{{"en", en}, {"ar", ar}}; }

Json localized(const QString &en, const QString &ar) { return Json{{"en", toStd(en)}, {"ar", toStd(ar)}}; }

QString priceText(double price) { return QString::number(roundCents(price), 'f', 2); }

QString ean13(qint64 stem)
{
    QString digits = QStringLiteral("%1").arg(stem % 1000000000000LL, 12, 10, QLatin1Char('0'));
    int sum = 0;
    for (int i = 0; i < 12; ++i) {
        const int digit = digits.at(i).digitValue();
        sum += (i % 2 == 0) ? digit : digit * 3;
    }
    // Stem 1 gives "000000000001", sum 3 and check digit 7; the outer remainder turns 10 into 0.
    return digits + QString::number((10 - sum % 10) % 10);
}

}  // namespace vds
