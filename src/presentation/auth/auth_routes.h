#pragma once

#include <QString>

// Names of the routes the sign-in flow moves between.
namespace AuthRoutes {
inline const QString splash = QStringLiteral("/");
inline const QString login = QStringLiteral("/login");
inline const QString deviceRegistration = QStringLiteral("/device-registration");
inline const QString offlineUsername = QStringLiteral("/offline-username");
inline const QString home = QStringLiteral("/home");
} // namespace AuthRoutes
