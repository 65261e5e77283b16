#include "core/logging/log_scrubber.h"

#include <QRegularExpression>

namespace {

// Field names whose values are secrets, as the backend and the client spell them.
const QString secretKeys = QStringLiteral("(?:password|token|access_token|refresh_token|accessToken|refreshToken)");

QRegularExpression caseless(const QString &pattern)
{
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
}

const QRegularExpression &bearerPattern()
{
    static const QRegularExpression pattern = caseless(QStringLiteral(R"((\bBearer\s+)[^\s"',;\\]+)"));
    return pattern;
}

// "password": "value" — the value may hold JSON escapes (\" among them).
const QRegularExpression &plainJsonPattern()
{
    static const QRegularExpression pattern =
        caseless(QString(uR"((?<!\\)(")" + secretKeys + uR"("\s*:\s*")(?:[^"\\]|\\.)*)"));
    return pattern;
}

// The same JSON inside a text QDebug quoted: each quote became \" and each backslash \\.
const QRegularExpression &quotedJsonPattern()
{
    static const QRegularExpression pattern = caseless(QString(
        uR"((\\")" + secretKeys + uR"(\\"\s*:\s*\\")(?:[^"\\]|\\\\\\\\|\\\\\\"|\\\\[^"\\]|\\[^"\\])*)"));
    return pattern;
}

// password=value in a query string or a form body.
const QRegularExpression &queryPattern()
{
    static const QRegularExpression pattern = caseless(QString(uR"((\b)" + secretKeys + uR"(=)[^&\s"']+)"));
    return pattern;
}

} // namespace

QString LogScrubber::scrub(const QString &text)
{
    // Almost every line holds none of these words: skip the patterns then.
    if (!text.contains(u"bearer", Qt::CaseInsensitive) && !text.contains(u"password", Qt::CaseInsensitive)
        && !text.contains(u"token", Qt::CaseInsensitive))
        return text;
    const QString replacement = QStringLiteral("\\1") + mask.toString();
    QString result = text;
    result.replace(bearerPattern(), replacement);
    result.replace(quotedJsonPattern(), replacement);
    result.replace(plainJsonPattern(), replacement);
    result.replace(queryPattern(), replacement);
    return result;
}
