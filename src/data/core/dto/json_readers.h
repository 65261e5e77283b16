#pragma once

#include "data/core/dto/decoding_exception.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

using Json = nlohmann::ordered_json;

// The one place where answers are read. Strict readers take an object and a key and throw
// DecodingException naming the key when the value has another JSON type; absent and null read as
// none. Lenient readers take a value (null when absent) and never throw.
namespace JsonRead {

// The value under key, or a null value when the key is absent (also when `object` is no object).
const Json &at(const Json &object, const char *key);
// Present and not null.
bool has(const Json &object, const char *key);

std::optional<QString> string(const Json &object, const char *key);
std::optional<bool> boolean(const Json &object, const char *key);
// A JSON integer that fits an int; a real such as 7.0 is not an integer.
std::optional<int> integer(const Json &object, const char *key);
// Any JSON number, as a double.
std::optional<double> number(const Json &object, const char *key);
// The object or list itself, or nullptr when absent or null.
const Json *object(const Json &object, const char *key);
const Json *array(const Json &object, const char *key);

// The text of a JSON value: a string as it is, a number as its own JSON text (10 -> "10",
// 12.5 -> "12.5", 10.0 -> "10.0"), true/false, "null", or the compact JSON of a list or object.
QString textForm(const Json &value);
// The text of a string value, or a DecodingException naming `what`.
QString stringValue(const Json &value, const char *what);

// An integer as it is, another number truncated toward zero, anything else parsed from its text as
// a decimal integer; 0 when that fails, when the value is null or when it does not fit an int.
int lenientInt(const Json &value);
// Like lenientInt, but null and unparsable values read as none.
std::optional<int> lenientOptionalInt(const Json &value);
// A number as a double, anything else parsed from its text; 0.0 when that fails or for null.
double lenientReal(const Json &value);
// The value's text parsed as an ISO-8601 date-time; empty or unparsable text reads as none.
std::optional<QDateTime> lenientDateTime(const Json &value);
// A text that is empty after trimming reads as none; other texts are kept untrimmed.
std::optional<QString> blankToNone(const QString &text);
std::optional<QString> blankToNone(const std::optional<QString> &text);

inline int lenientInt(const Json &object, const char *key) { return lenientInt(at(object, key)); }
inline std::optional<int> lenientOptionalInt(const Json &object, const char *key)
{
    return lenientOptionalInt(at(object, key));
}
inline double lenientReal(const Json &object, const char *key) { return lenientReal(at(object, key)); }

// Deepest nesting of objects and lists a decoded text may have. Answers stay far below it; a deeper
// value would overflow the stack wherever the JSON library recurses (copying, writing text).
constexpr int maxNesting = 512;

// Parses UTF-8 JSON text; malformed text, or text nested deeper than maxNesting, throws
// DecodingException.
Json parse(const QByteArray &text);
// Compact JSON text (UTF-8) of a value.
QByteArray serialize(const Json &value);
// A JSON string value from a QString.
Json fromString(const QString &text);

} // namespace JsonRead
