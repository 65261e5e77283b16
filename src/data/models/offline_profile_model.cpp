/*
 * Stores the session part of an offline profile as JSON text and reads it back, and does the same
 * for the sign-in time. toJson and readJson share their key names only by convention: a key
 * changed on one side reads as missing on the other. Reading replaces each list instead of adding
 * to it, and a missing scalar falls back to empty, zero or false.
 */
#include "data/models/offline_profile_model.h"

#include "data/core/dto/json_readers.h"

namespace {

// Lets the loops below walk a list without a null check: when the reader finds no array under the
// key, they run zero times.
const Json &listAt(const Json &object, const char *key)
{
    // Static because the function returns a reference, which must stay valid after the call.
    static const Json empty = Json::array();
    const Json *list = JsonRead::array(object, key);
    return list ? *list : empty;
}

} // namespace

namespace OfflineProfileModel {

QByteArray toJson(const OfflineProfileEntity &profile)
{
    // Starting from an explicit array writes an empty list as [] and not as null, which a default
    // Json would give.
    Json channels = Json::array();
    for (const ChannelEntity &c : profile.channels)
        channels.push_back({{"id", c.id}, {"name", JsonRead::fromString(c.name)}, {"slug", JsonRead::fromString(c.slug)}, {"is_active", c.isActive}});
    Json methods = Json::array();
    for (const PaymentMethodEntity &m : profile.paymentMethods)
        methods.push_back({{"id", m.id}, {"name", JsonRead::fromString(m.name)}, {"sort_order", m.sortOrder}, {"is_active", m.isActive}});
    Json printers = Json::array();
    for (const PrinterEntity &p : profile.printers) {
        Json categories = Json::array();
        for (int id : p.categoryIds)
            categories.push_back(id);
        Json printer{{"ip_address", JsonRead::fromString(p.ipAddress)}, {"paper_width", p.paperWidth}, {"copies", p.copies},
                     {"category_ids", categories}};
        // A printer without a port gets an explicit null, so the key is present in each printer
        // object.
        printer["port"] = p.port ? Json(*p.port) : Json(nullptr);
        printers.push_back(std::move(printer));
    }
    Json permissions = Json::array();
    for (const QString &permission : profile.permissions)
        permissions.push_back(JsonRead::fromString(permission));
    const Json json{{"display_name", JsonRead::fromString(profile.displayName)},
                    {"branch", {{"id", profile.branch.id}, {"name", JsonRead::fromString(profile.branch.name)}}},
                    {"permissions", permissions},
                    {"channels", channels},
                    {"payment_methods", methods},
                    {"printers", printers}};
    return JsonRead::serialize(json);
}

// Fills `profile` in place and touches only the fields below. After an exception the fields
// already read keep their new values, so the caller must not go on using the profile.
void readJson(const QByteArray &textBytes, OfflineProfileEntity &profile)
{
    const Json json = JsonRead::parse(textBytes);
    profile.displayName = JsonRead::string(json, "display_name").value_or(QString());
    // Without a branch object the caller's branch stays as it was; with one, a missing id becomes
    // 0 and a missing name empty.
    if (const Json *branch = JsonRead::object(json, "branch")) {
        profile.branch.id = JsonRead::integer(*branch, "id").value_or(0);
        profile.branch.name = JsonRead::string(*branch, "name").value_or(QString());
    }
    profile.permissions.clear();
    for (const Json &permission : listAt(json, "permissions"))
        profile.permissions.append(JsonRead::stringValue(permission, "permissions"));
    profile.channels.clear();
    for (const Json &c : listAt(json, "channels")) {
        profile.channels.append(ChannelEntity{JsonRead::integer(c, "id").value_or(0),
                                              JsonRead::string(c, "name").value_or(QString()),
                                              JsonRead::string(c, "slug").value_or(QString()),
                                              JsonRead::boolean(c, "is_active").value_or(false)});
    }
    profile.paymentMethods.clear();
    for (const Json &m : listAt(json, "payment_methods")) {
        profile.paymentMethods.append(PaymentMethodEntity{JsonRead::integer(m, "id").value_or(0),
                                                          JsonRead::string(m, "name").value_or(QString()),
                                                          JsonRead::integer(m, "sort_order").value_or(0),
                                                          JsonRead::boolean(m, "is_active").value_or(false)});
    }
    profile.printers.clear();
    for (const Json &p : listAt(json, "printers")) {
        PrinterEntity printer;
        printer.ipAddress = JsonRead::string(p, "ip_address").value_or(QString());
        // Stays optional instead of defaulting to 0, so "no port" survives the round trip.
        printer.port = JsonRead::integer(p, "port");
        printer.paperWidth = JsonRead::integer(p, "paper_width").value_or(0);
        printer.copies = JsonRead::integer(p, "copies").value_or(0);
        for (const Json &id : listAt(p, "category_ids"))
            printer.categoryIds.append(JsonRead::lenientInt(id));
        profile.printers.append(std::move(printer));
    }
}

// The format string prints no offset, so the "Z" is added by hand; converting to UTC first makes
// it true. 15:00:00.250 at +03:00 becomes 12:00:00.250Z.
QString formatTime(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

QDateTime parseTime(const QString &text)
{
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    return parsed.isValid() ? parsed.toUTC() : QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
}

} // namespace OfflineProfileModel
