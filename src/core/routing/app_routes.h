/*
 * Defines the paths that serve as keys of the route table.
 */
#pragma once

#include <QString>
#include <QStringList>

// The route names of the application.
namespace AppRoutes {
inline const QString splash = QStringLiteral("/");
inline const QString login = QStringLiteral("/login");
inline const QString deviceRegistration = QStringLiteral("/device-registration");
inline const QString offlineUsername = QStringLiteral("/offline-username");
inline const QString home = QStringLiteral("/home");
// Must stay below the names: it copies them, and initialisation follows the order of definition.
inline const QStringList all = {splash, login, deviceRegistration, offlineUsername, home};
} // namespace AppRoutes
