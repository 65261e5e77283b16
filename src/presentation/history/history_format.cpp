#include "presentation/history/history_format.h"

#include <QLocale>

#include <cmath>

QString formatHistoryAmount(const QString &text)
{
    QString plain = text;
    plain.remove(u',');
    bool ok = false;
    const double value = plain.trimmed().toDouble(&ok);
    if (ok && std::isfinite(value))
        return QLocale(QLocale::English, QLocale::UnitedStates).toString(value, 'f', 3);
    return text.isEmpty() ? QStringLiteral("0.000") : text;
}

QString formatHistoryQty(double value)
{
    if (std::isfinite(value) && std::floor(value) == value && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'f', 2);
}

QString formatHistoryQty(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? formatHistoryQty(value) : text;
}
