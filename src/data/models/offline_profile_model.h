#pragma once

#include "domain/entities/offline_profile_entity.h"

#include <QByteArray>

// The "profile_json" column of "offline_profiles": what the session needs besides the verifier.
namespace OfflineProfileModel {

QByteArray toJson(const OfflineProfileEntity &profile);
// Fills the session fields of `profile` from the stored text; a value of the wrong type throws
// DecodingException.
void readJson(const QByteArray &text, OfflineProfileEntity &profile);

// The stored form of the sign-in time (UTC, milliseconds, "Z").
QString formatTime(const QDateTime &time);
// An unreadable time reads as the start of 1970, which is always too old.
QDateTime parseTime(const QString &text);

} // namespace OfflineProfileModel
