/*
 * Turns the bytes of an HTTP request body into a JSON object and reads typed fields out of it,
 * refusing bad input by throwing ApiError. A caller first gets the object from parseObject or
 * parseOptionalObject, then hands it to the readers. The require readers for strings, integers and
 * numbers build on their optional twins and add a refusal for an absent field. Lookup goes through
 * one helper, so a null value counts as absent in every reader.
 */
#include "api/body_reader.h"

#include <cmath>

namespace vds::body {

// With where "items[0]" and key "qty" this gives "items[0].qty"; with an empty where it gives just
// "qty".
QString fieldName(const QString &where, const char *key)
{
    return where.isEmpty() ? QString::fromUtf8(key) : where + QLatin1Char('.') + QString::fromUtf8(key);
}

// The problem text goes out twice: as the message and, in a one-element list, under the field name
// in errors. Because this throws, the readers can dereference the value right after their check.
void invalid(const QString &field, const QString &problem)
{
    Json errors = Json::object();
    errors[toStd(field)] = Json::array({toStd(problem)});
    throw ApiError(422, problem, nullptr, errors);
}

Json parseObject(const QByteArray &body)
{
    // The false argument turns off parser exceptions, so broken text, including an empty body,
    // comes back as a discarded value and becomes the 400 below.
    Json json = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (json.is_discarded()) {
        throw ApiError(400, QStringLiteral("The request body is not valid JSON."));
    }
    if (!json.is_object()) {
        throw ApiError(422, QStringLiteral("The request body must be a JSON object."));
    }
    return json;
}

Json parseOptionalObject(const QByteArray &body)
{
    // Whitespace alone counts as empty; without this check parseObject would refuse it with 400.
    if (body.trimmed().isEmpty()) {
        return Json::object();
    }
    return parseObject(body);
}

namespace {

// The pointer leads into object, so it is valid only while that object is alive and unchanged.
const Json *find(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return nullptr;
    }
    return &*it;
}

bool isWholeNumber(const Json &value)
{
    if (value.is_number_integer()) {
        return true;
    }
    if (!value.is_number_float()) {
        return false;
    }
    const double number = value.get<double>();
    // Accepts floats without a fraction, such as 5.0 or 1e3, and refuses 5.5. The 9.0e15 bound
    // lies below 2^53, so neighbouring whole numbers stay distinct in a double and the cast in
    // optionalInteger cannot overflow.
    return std::isfinite(number) && std::floor(number) == number && std::fabs(number) < 9.0e15;
}

}  // namespace

QString requireString(const Json &object, const char *key, const QString &where)
{
    const auto value = optionalString(object, key, where);
    if (!value) {
        invalid(fieldName(where, key), QStringLiteral("The field %1 is required.").arg(fieldName(where, key)));
    }
    return *value;
}

std::optional<QString> optionalString(const Json &object, const char *key, const QString &where)
{
    const Json *value = find(object, key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        invalid(fieldName(where, key), QStringLiteral("The field %1 must be a text.").arg(fieldName(where, key)));
    }
    return fromStd(value->get<std::string>());
}

std::int64_t requireInteger(const Json &object, const char *key, const QString &where)
{
    const auto value = optionalInteger(object, key, where);
    if (!value) {
        invalid(fieldName(where, key), QStringLiteral("The field %1 is required.").arg(fieldName(where, key)));
    }
    return *value;
}

std::optional<std::int64_t> optionalInteger(const Json &object, const char *key, const QString &where)
{
    const Json *value = find(object, key);
    if (!value) {
        return std::nullopt;
    }
    if (!isWholeNumber(*value)) {
        invalid(fieldName(where, key), QStringLiteral("The field %1 must be an integer.").arg(fieldName(where, key)));
    }
    return value->is_number_integer() ? value->get<std::int64_t>() : static_cast<std::int64_t>(value->get<double>());
}

double requireNumber(const Json &object, const char *key, const QString &where)
{
    const auto value = optionalNumber(object, key, where);
    if (!value) {
        invalid(fieldName(where, key), QStringLiteral("The field %1 is required.").arg(fieldName(where, key)));
    }
    return *value;
}

std::optional<double> optionalNumber(const Json &object, const char *key, const QString &where)
{
    const Json *value = find(object, key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_number() || !std::isfinite(value->get<double>())) {
        invalid(fieldName(where, key), QStringLiteral("The field %1 must be a number.").arg(fieldName(where, key)));
    }
    return value->get<double>();
}

std::optional<bool> optionalBool(const Json &object, const char *key, const QString &where)
{
    const Json *value = find(object, key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_boolean()) {
        invalid(fieldName(where, key), QStringLiteral("The field %1 must be true or false.").arg(fieldName(where, key)));
    }
    return value->get<bool>();
}

// Returns a reference into object, not a copy, so the caller must keep object alive while using
// the list. An empty list is accepted.
const Json &requireArray(const Json &object, const char *key, const QString &where)
{
    const Json *value = find(object, key);
    if (!value) {
        invalid(fieldName(where, key), QStringLiteral("The field %1 is required.").arg(fieldName(where, key)));
    }
    if (!value->is_array()) {
        invalid(fieldName(where, key), QStringLiteral("The field %1 must be a list.").arg(fieldName(where, key)));
    }
    return *value;
}

}  // namespace vds::body
