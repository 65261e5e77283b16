/*
 * Turns JSON text into a value tree and reads typed values out of it. Parsing checks the nesting
 * before it builds anything and reports failures as DecodingException. The strict readers fetch
 * through at, treat null as none and hand other types to wrongType; the lenient ones go through
 * textForm when a value is not already a number. References and pointers from at, object and array
 * point into the caller's tree or at one shared null value, so the tree must outlive them.
 */
#include "data/core/dto/json_readers.h"

#include <cmath>
#include <limits>

namespace JsonRead {

namespace {

const Json &nullValue()
{
    // Static because at returns a reference to it, which callers go on using after the call.
    static const Json value;
    return value;
}

// The message carries the library's name for the type found, such as "number", and not the value
// itself.
[[noreturn]] void wrongType(const char *key, const char *expected, const Json &value)
{
    throw DecodingException(QStringLiteral("Expected %1 at \"%2\" but found %3")
                                .arg(QLatin1String(expected), QString::fromUtf8(key),
                                     QString::fromUtf8(value.type_name())));
}

// NaN fails both comparisons and so does not fit. 2147483647 fits, 2147483648 does not.
bool fitsInt(long double value)
{
    return value >= static_cast<long double>(std::numeric_limits<int>::min())
        && value <= static_cast<long double>(std::numeric_limits<int>::max());
}

std::optional<int> integerOf(const Json &value)
{
    // Unsigned goes first because is_number_integer is true for it as well, and a value above the
    // int64 range would change in the signed branch. 3000000000 exceeds 2147483647 and gives none.
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
            return std::nullopt;
        return static_cast<int>(v);
    }
    if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        if (!fitsInt(static_cast<long double>(v)))
            return std::nullopt;
        return static_cast<int>(v);
    }
    return std::nullopt;
}

std::optional<int> parseInt(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    if (value.is_number_integer())
        return integerOf(value);
    if (value.is_number_float()) {
        // 12.9 becomes 12 and -3.7 becomes -3. The range check has to come before the cast, since
        // casting a double outside the int range is undefined; 1e10 gives none.
        const double truncated = std::trunc(value.get<double>());
        if (!std::isfinite(truncated) || !fitsInt(truncated))
            return std::nullopt;
        return static_cast<int>(truncated);
    }
    bool ok = false;
    // Text must be a whole decimal integer: " 42 " gives 42, while "12.5" gives none although the
    // JSON number 12.5 gives 12. Booleans, lists and objects end here too and give none.
    const int parsed = textForm(value).trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(parsed) : std::nullopt;
}

// Nesting of well-formed text, counted without decoding it; malformed text is refused by the parser.
bool nestsTooDeep(const QByteArray &text)
{
    // Only brackets outside strings count. 512 open levels pass; the 513th opening bracket ends
    // the scan.
    int depth = 0;
    bool inString = false;
    for (const char *c = text.constBegin(), *end = text.constEnd(); c != end; ++c) {
        if (inString) {
            // Steps over the escaped character, so an escaped quote does not end the string and
            // brackets after it stay uncounted.
            if (*c == '\\' && c + 1 != end)
                ++c;
            else if (*c == '"')
                inString = false;
        } else if (*c == '"') {
            inString = true;
        } else if (*c == '[' || *c == '{') {
            if (++depth > maxNesting)
                return true;
        } else if (*c == ']' || *c == '}') {
            --depth;
        }
    }
    return false;
}

} // namespace

const Json &at(const Json &object, const char *key)
{
    if (!object.is_object())
        return nullValue();
    const auto it = object.find(key);
    return it == object.end() ? nullValue() : *it;
}

bool has(const Json &object, const char *key)
{
    return !at(object, key).is_null();
}

std::optional<QString> string(const Json &object, const char *key)
{
    const Json &value = at(object, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        wrongType(key, "a string", value);
    return QString::fromStdString(value.get_ref<const std::string &>());
}

std::optional<bool> boolean(const Json &object, const char *key)
{
    const Json &value = at(object, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_boolean())
        wrongType(key, "a boolean", value);
    return value.get<bool>();
}

// 7.0 and "7" fail the type check. 3000000000 passes it but throws for its range, where lenientInt
// gives 0.
std::optional<int> integer(const Json &object, const char *key)
{
    const Json &value = at(object, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_number_integer())
        wrongType(key, "an integer", value);
    const std::optional<int> result = integerOf(value);
    if (!result)
        throw DecodingException(QStringLiteral("Integer at \"%1\" is out of range").arg(QString::fromUtf8(key)));
    return result;
}

std::optional<double> number(const Json &object, const char *key)
{
    const Json &value = at(object, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_number())
        wrongType(key, "a number", value);
    return value.get<double>();
}

const Json *object(const Json &object, const char *key)
{
    const Json &value = at(object, key);
    if (value.is_null())
        return nullptr;
    if (!value.is_object())
        wrongType(key, "an object", value);
    return &value;
}

// An empty list gives a valid pointer, so callers can tell it from a missing one.
const Json *array(const Json &object, const char *key)
{
    const Json &value = at(object, key);
    if (value.is_null())
        return nullptr;
    if (!value.is_array())
        wrongType(key, "a list", value);
    return &value;
}

QString textForm(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get_ref<const std::string &>());
    // Strings returned above because dump would add quotes and escapes. Invalid UTF-8 is replaced
    // instead of making dump throw, which the lenient readers rely on.
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QString stringValue(const Json &value, const char *what)
{
    if (!value.is_string())
        wrongType(what, "a string", value);
    return QString::fromStdString(value.get_ref<const std::string &>());
}

int lenientInt(const Json &value)
{
    return parseInt(value).value_or(0);
}

std::optional<int> lenientOptionalInt(const Json &value)
{
    return parseInt(value);
}

double lenientReal(const Json &value)
{
    if (value.is_number())
        return value.get<double>();
    if (value.is_null())
        return 0.0;
    bool ok = false;
    const double parsed = textForm(value).trimmed().toDouble(&ok);
    return ok && std::isfinite(parsed) ? parsed : 0.0;
}

std::optional<QDateTime> lenientDateTime(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    const QString text = textForm(value);
    if (text.isEmpty())
        return std::nullopt;
    // The text is not trimmed first. A time without an offset is taken as local time, one ending
    // in Z as UTC.
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

std::optional<QString> blankToNone(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QString> blankToNone(const std::optional<QString> &text)
{
    // Dereferencing picks the plain QString overload, so this does not call itself.
    return text ? blankToNone(*text) : std::nullopt;
}

Json parse(const QByteArray &text)
{
    // Has to run before Json::parse, so that no tree deeper than the limit ever exists.
    if (nestsTooDeep(text))
        throw DecodingException(QStringLiteral("JSON nested deeper than %1 levels").arg(maxNesting));
    try {
        return Json::parse(text.constBegin(), text.constEnd());
    } catch (const Json::exception &error) {
        throw DecodingException(QStringLiteral("Malformed JSON: ") + QString::fromUtf8(error.what()));
    }
}

QByteArray serialize(const Json &value)
{
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    // Copies the bytes, since text is gone once the function returns.
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

Json fromString(const QString &text)
{
    // The content is not interpreted: "12" becomes a JSON string, not a number.
    return text.toStdString();
}

} // namespace JsonRead
