#pragma once

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>

#include <string>

namespace vds {

// Ordered JSON keeps the key order of the wire shapes.
using Json = nlohmann::ordered_json;

inline std::string toStd(const QString &text) { return text.toStdString(); }
inline QString fromStd(const std::string &text) { return QString::fromStdString(text); }
inline QByteArray toBytes(const Json &json) { return QByteArray::fromStdString(json.dump()); }

}  // namespace vds
