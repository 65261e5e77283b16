#include "domain/pricing/money.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

double Money::round(double amount, int decimals)
{
    if (!std::isfinite(amount) || decimals < 0 || decimals > 9)
        return amount;
    const bool negative = amount < 0;
    // Digits as the amount was written, not as binary stores it.
    const QString text = QString::number(std::fabs(amount), 'f', QLocale::FloatingPointShortest);
    const qsizetype point = text.indexOf(u'.');
    const QString whole = point < 0 ? text : text.left(point);
    const QString fraction = point < 0 ? QString() : text.mid(point + 1);
    if (fraction.size() <= decimals)
        return amount + 0.0;
    // Too large for exact integer steps: the binary value is all there is.
    if (whole.size() + decimals > 17) {
        const double scale = std::pow(10.0, decimals);
        return (negative ? -1.0 : 1.0) * std::round(std::fabs(amount) * scale) / scale + 0.0;
    }
    qint64 scaled = whole.toLongLong();
    for (int i = 0; i < decimals; ++i)
        scaled = scaled * 10 + (fraction.at(i).unicode() - u'0');
    if (fraction.at(decimals) >= u'5')
        ++scaled;
    // Back through text, so the result is the double nearest the rounded decimal.
    QString digits = QString::number(scaled).rightJustified(decimals + 1, u'0');
    if (decimals > 0)
        digits.insert(digits.size() - decimals, u'.');
    const double result = digits.toDouble();
    return negative && scaled != 0 ? -result : result;
}

std::optional<double> Money::read(const QString &text)
{
    static const QRegularExpression grouped(QStringLiteral("^[+-]?\\d{1,3}(,\\d{3})+(\\.\\d+)?$"));
    QString plain = text.trimmed();
    if (plain.contains(u',')) {
        if (!grouped.match(plain).hasMatch())
            return std::nullopt;
        plain.remove(u',');
    }
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}
