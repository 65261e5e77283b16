/*
 * Turns three hardware identifiers into one hash. generateFingerprint() awaits the platform's
 * readParts() and hashes the result. The platform classes pass raw output through
 * firstNonEmptyLine() and sanitize() before filling the parts, so fingerprintOf() checks nothing
 * itself.
 */
#include "core/utils/device_fingerprint_service.h"

#include <QCryptographicHash>
#include <QStringList>

QCoro::Task<QString> DeviceFingerprintService::generateFingerprint()
{
    const DeviceFingerprintParts parts = co_await readParts();
    co_return fingerprintOf(parts);
}

QString DeviceFingerprintService::sanitize(const QString &raw)
{
    QString cleaned = raw.trimmed();
    cleaned.remove(u'{');
    cleaned.remove(u'}');
    static const QStringList placeholders{QString(), QStringLiteral("to be filled by o.e.m."),
                                          QStringLiteral("default string"), QStringLiteral("unknown"),
                                          QStringLiteral("null"), QStringLiteral("n/a")};
    // Compared in lower case after the braces are gone, so "{Unknown}" is refused, and so is an
    // empty value. The returned text keeps its own case.
    if (placeholders.contains(cleaned.toLower()))
        throw FingerprintException(QString(QStringLiteral("Invalid hardware identifier value: ") + raw).toStdString());
    return cleaned;
}

QString DeviceFingerprintService::fingerprintOf(const DeviceFingerprintParts &parts)
{
    // The separator keeps "ab", "c" and "a", "bc" from joining to the same text. Changing it or
    // the order changes the fingerprint of a machine.
    const QString joined = parts.productUuid + u'|' + parts.biosSerial + u'|' + parts.machineGuid;
    return QString::fromLatin1(QCryptographicHash::hash(joined.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString DeviceFingerprintService::firstNonEmptyLine(const QByteArray &output)
{
    const QList<QByteArray> lines = output.split('\n');
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QString text = QString::fromUtf8(line).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return {};
}
