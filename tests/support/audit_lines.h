#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

namespace test {

// The audit trail's lines in a log file, each as it reads after its category; the whole file in `all`.
inline QStringList auditLines(const QString &logPath, QString *all = nullptr)
{
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    if (all)
        *all = text;
    const QString marker = QStringLiteral(" info vantro.audit: ");
    QStringList lines;
    for (const QString &line : text.split(u'\n')) {
        const qsizetype at = line.indexOf(marker);
        if (at >= 0)
            lines.append(line.mid(at + marker.size()));
    }
    return lines;
}

} // namespace test
