#pragma once

#include <cstdint>
#include "api/api_error.h"
#include "common/json.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace vds {

// Strict readers of request bodies. Every refusal is an ApiError: 400 for a body that is not JSON,
// 422 for a missing field or a value of the wrong type, naming the field.
namespace body {

Json parseObject(const QByteArray &body);
// The object, or an empty object for an empty body.
Json parseOptionalObject(const QByteArray &body);

QString requireString(const Json &object, const char *key, const QString &where = {});
std::optional<QString> optionalString(const Json &object, const char *key, const QString &where = {});
std::int64_t requireInteger(const Json &object, const char *key, const QString &where = {});
std::optional<std::int64_t> optionalInteger(const Json &object, const char *key, const QString &where = {});
double requireNumber(const Json &object, const char *key, const QString &where = {});
std::optional<double> optionalNumber(const Json &object, const char *key, const QString &where = {});
std::optional<bool> optionalBool(const Json &object, const char *key, const QString &where = {});
const Json &requireArray(const Json &object, const char *key, const QString &where = {});

QString fieldName(const QString &where, const char *key);
[[noreturn]] void invalid(const QString &field, const QString &problem);

}  // namespace body

}  // namespace vds
