/*
 * Answers the demo backend's HTTP requests from two route tables, one for the client API and one
 * for admin calls, both filled in the constructor. handle() picks the table by path prefix,
 * applies injected faults to API paths and turns exceptions into error envelopes, so a handler
 * refuses a request by throwing ApiError. For an API call, route() builds the context (update
 * notice, principal, branch) before the handler runs, and ok() or okRaw() wraps the result. The
 * handlers hold the router's this pointer and a reference to the DemoServer, so the server must
 * outlive the router and the router must stay at its address.
 */
#include <cstdint>
#include "api/api_router.h"

#include "api/body_reader.h"
#include "app/demo_server.h"
#include "catalog/product_images.h"
#include "common/money.h"

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include <QRegularExpression>
#include <QUrl>
#include <QVersionNumber>

namespace vds {

namespace {

// Cut off before matching, so the patterns in addApiRoutes() start after it.
const QString kApiPrefix = QStringLiteral("/api/v1");
const QString kAdminPrefix = QStringLiteral("/admin");

// Used for patterns and request paths alike, so both sides have comparable parts. Empty parts are
// dropped: "/orders//history" gives the same two parts as "/orders/history".
QStringList splitPath(const QString &path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// Reads a URL-encoded form body. A name without "=" gets an empty value, and when a name is
// repeated the last value wins.
std::map<QString, QString> parseForm(const QByteArray &body)
{
    std::map<QString, QString> values;
    for (const QByteArray &pair : body.split('&')) {
        if (pair.isEmpty()) {
            continue;
        }
        const qsizetype equals = pair.indexOf('=');
        QByteArray name = equals < 0 ? pair : pair.left(equals);
        QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
        // Plus signs become spaces before percent-decoding. The other way round, an encoded plus
        // would be lost: "1%2B2+3" has to become "1+2 3".
        name.replace('+', ' ');
        value.replace('+', ' ');
        values[QUrl::fromPercentEncoding(name)] = QUrl::fromPercentEncoding(value);
    }
    return values;
}

// Where the client reached this server (its Host header), for the picture addresses of the catalog;
// the server's own address when the header is missing or not a plain host and port.
QByteArray publicOrigin(const HttpRequest &request, const DemoServer &server)
{
    // Accepts a name or IPv4 address, or an IPv6 address in brackets, each with an optional port.
    // "[::1]:8080" matches, while "shop/path" does not and leads to the server's own address.
    // Being static, the expression is built once.
    static const QRegularExpression plainHost(
        QStringLiteral("^([A-Za-z0-9.-]{1,253}|\\[[0-9A-Fa-f:.]{2,45}\\])(:[0-9]{1,5})?$"));
    const QString host = QString::fromLatin1(request.header("host")).trimmed();
    if (plainHost.match(host).hasMatch()) {
        return "http://" + host.toLatin1();
    }
    return QStringLiteral("http://%1:%2").arg(server.host()).arg(server.port()).toLatin1();
}

}  // namespace

// The tables are complete before the first request and are not changed by handling one.
ApiRouter::ApiRouter(DemoServer &server) : m_server(server)
{
    addApiRoutes();
    addAdminRoutes();
}

// Entry point for one request. The outcome lives outside the try block, so a delay or drop mode
// set by a fault survives when the handler throws; the catch branches replace only the response.
HttpOutcome ApiRouter::handle(const HttpRequest &request)
{
    HttpOutcome outcome;
    QString path = request.path;
    // "/admin/status//" is treated as "/admin/status". The size check keeps a lone "/" from
    // becoming empty.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    try {
        // The prefix must end the path or be followed by a slash, so "/api/v10/orders" is not
        // taken for an API path.
        if (path == kApiPrefix || path.startsWith(kApiPrefix + QLatin1Char('/'))) {
            const QString relative = path.mid(kApiPrefix.size());
            // Faults are looked up for API paths only. Admin calls pass them by, so a rule that
            // hits every API call can still be cleared.
            const auto fault = m_server.faults().take(request.method, relative);
            if (fault) {
                if (!m_server.options().quiet) {
                    qInfo("fault on %s %s: %s", request.method.constData(), qPrintable(relative),
                          fault->toJson().dump().c_str());
                }
                // The kinds differ in whether the handler runs. A status or hang fault returns
                // without dispatching, so the request has no effect. A drop dispatches first, and
                // a delay goes on to the normal dispatch below.
                switch (fault->kind) {
                case FaultRule::Kind::status:
                    outcome.response = error(fault->status, QStringLiteral("Injected failure (status %1).").arg(fault->status));
                    if (fault->status == 429) {
                        // Asks the client to wait one second before trying again.
                        outcome.response.extraHeaders.append(qMakePair(QByteArray("Retry-After"), QByteArray("1")));
                    }
                    outcome.delayMs = fault->delayMs;
                    return outcome;
                case FaultRule::Kind::hang:
                    // Only the mode is set; the response stays at its defaults.
                    outcome.mode = HttpOutcome::Mode::neverAnswer;
                    return outcome;
                case FaultRule::Kind::drop:
                    outcome.mode = HttpOutcome::Mode::dropMidAnswer;
                    // The handler really runs, so an order or refund is stored although the client
                    // never gets the full answer. A client that then repeats the request meets the
                    // already recorded state.
                    outcome.response = dispatchApi(request, relative);
                    return outcome;
                case FaultRule::Kind::delay:
                    outcome.delayMs = fault->delayMs;
                    break;
                }
            }
            outcome.response = dispatchApi(request, relative);
        } else if (path.startsWith(kAdminPrefix + QLatin1Char('/'))) {
            outcome.response = dispatchAdmin(request, path.mid(kAdminPrefix.size()));
        } else if (path.startsWith(QLatin1String("/images/products/")) && request.method == "GET") {
            // Another method on this path falls through to the 404 below, not to a 405, since
            // these paths are not in a route table.
            outcome.response = productImage(path);
        } else if (path.startsWith(QLatin1String("/downloads/")) && request.method == "GET") {
            // Where announced updates point: the demo has no installer to hand out.
            outcome.response.contentType = "text/plain; charset=utf-8";
            outcome.response.body = "This demo backend announces updates but has no installer to download.\n";
        } else {
            outcome.response = error(404, QStringLiteral("Not found."));
        }
    } catch (const ApiError &failure) {
        // The specific types have to be caught before std::exception, their common base. Otherwise
        // a deliberate 404 or 422 would reach the client as a 500.
        outcome.response = error(failure.status(), failure.message(), failure.data(), failure.errors());
    } catch (const Json::exception &failure) {
        qWarning("JSON failure on %s: %s", qPrintable(request.path), failure.what());
        // Covers JSON errors that a handler lets through, not only a body that fails to parse.
        outcome.response = error(400, QStringLiteral("The request could not be read."));
    } catch (const SQLite::Exception &failure) {
        qWarning("database failure on %s: %s", qPrintable(request.path), failure.what());
        // The cause goes to the log, and the client gets a general message.
        outcome.response = error(500, QStringLiteral("Internal server error."));
    } catch (const std::exception &failure) {
        qWarning("failure on %s: %s", qPrintable(request.path), failure.what());
        outcome.response = error(500, QStringLiteral("Internal server error."));
    }
    if (!m_server.options().quiet) {
        qInfo("%s %s -> %d", request.method.constData(), request.target.constData(), outcome.response.status);
    }
    return outcome;
}

HttpResponse ApiRouter::productImage(const QString &path)
{
    // Public like a picture on a web server: the client's image loader sends no token.
    const int productId = ProductImages::productIdOf(path);
    // An id of 0 or less skips the catalog lookup and ends in the same 404 as an unknown product.
    const std::optional<Json> product = productId > 0 ? m_server.catalog().product(productId) : std::nullopt;
    if (!product) {
        return error(404, QStringLiteral("Not found."));
    }
    const int categoryId = product->value("categoryId", 0);
    // Gives an empty string unless the name is an object with a text under "en". The object test
    // comes first because value() throws on other JSON types.
    const auto english = [](const Json &object) {
        const Json name = object.value("name", Json::object());
        return name.is_object() && name.value("en", Json()).is_string() ? fromStd(name["en"].get<std::string>()) : QString();
    };
    const std::optional<Json> category = m_server.catalog().category(categoryId);
    HttpResponse response;
    response.contentType = "image/png";
    // A product whose category is not found still gets a picture, drawn with an empty category
    // name.
    response.body = m_server.images().png(productId, categoryId, english(*product), category ? english(*category) : QString());
    // Lets the client reuse the picture for 300 seconds, that is five minutes.
    response.extraHeaders.append(qMakePair(QByteArray("Cache-Control"), QByteArray("max-age=300")));
    return response;
}

// Finds the first route whose path and method both match and runs its handler. The token is
// checked only after a match, so an unknown path answers 404 and a wrong method 405 even without a
// token. Where two patterns fit the same path, the one registered first wins.
HttpResponse ApiRouter::route(const std::vector<Route> &routes, const HttpRequest &request, const QString &path, bool api)
{
    const QStringList parts = splitPath(path);
    bool pathKnown = false;
    for (const Route &candidate : routes) {
        // A "{}" stands for exactly one part, so a pattern can only match a path with the same
        // number of parts.
        if (candidate.pattern.size() != parts.size()) {
            continue;
        }
        QStringList params;
        bool matches = true;
        for (qsizetype i = 0; i < parts.size() && matches; ++i) {
            if (candidate.pattern[i] == QLatin1String("{}")) {
                // Placeholders are collected from left to right: "/orders/17/refunds" against
                // "/orders/{}/refunds" gives params[0] = "17".
                params << parts[i];
            } else {
                matches = candidate.pattern[i] == parts[i];
            }
        }
        if (!matches) {
            continue;
        }
        // Remembers that the path exists, which is what later separates a 405 from a 404.
        pathKnown = true;
        // The search goes on, because a later route may have the same path with another method, as
        // GET and POST "/faults" do.
        if (candidate.method != request.method) {
            continue;
        }
        // Starts without principal, branch or update notice. Admin handlers get it in this form,
        // so they must not read c.principal.
        Context context{request, params, std::nullopt, 0, nullptr};
        if (api) {
            // Set before the token check, since routes without a token also report the update.
            context.update = updateFor(request);
            if (candidate.needsToken) {
                QByteArray authorization = request.header("authorization");
                // The scheme is compared in lower case, but the token is cut from the original
                // header because its letter case matters. The 7 is the length of "bearer ".
                if (!authorization.toLower().startsWith("bearer ")) {
                    return error(401, QStringLiteral("Unauthenticated."));
                }
                context.principal = m_server.auth().authenticate(authorization.mid(7).trimmed());
                if (!context.principal) {
                    return error(401, QStringLiteral("Unauthenticated."));
                }
                // The branch follows from the user and the device fingerprint, not from anything
                // in the body. Handlers use this id for everything that belongs to a branch.
                context.branchId = m_server.auth().resolveBranch(*context.principal, context.fingerprint());
            }
        }
        return candidate.handler(context);
    }
    return pathKnown ? error(405, QStringLiteral("Method not allowed.")) : error(404, QStringLiteral("Not found."));
}

HttpResponse ApiRouter::dispatchApi(const HttpRequest &request, const QString &path)
{
    return route(m_api, request, path, true);
}

// Lets a request through to the admin table only when its key equals the server's key.
HttpResponse ApiRouter::dispatchAdmin(const HttpRequest &request, const QString &path)
{
    const QByteArray given = request.header("x-admin-key");
    const QByteArray expected = m_server.adminKey().toUtf8();
    // Different lengths count as a difference from the start, because the loop compares only the
    // common part: "ab" against "abc" shows no differing byte there.
    unsigned char diff = given.size() == expected.size() ? 0 : 1;
    for (qsizetype i = 0; i < std::min(given.size(), expected.size()); ++i) {
        // Differences are collected without leaving the loop early, so its running time does not
        // tell where the first wrong byte is.
        diff |= static_cast<unsigned char>(given[i] ^ expected[i]);
    }
    if (diff != 0) {
        return error(403, QStringLiteral("The X-Admin-Key header is missing or wrong."));
    }
    return route(m_admin, request, path, false);
}

// Builds the update notice for the version the client names in its headers. ok() later decides by
// updateAvailable whether to attach it.
Json ApiRouter::updateFor(const HttpRequest &request) const
{
    const ServerOptions &options = m_server.options();
    const QString current = QString::fromUtf8(request.header("app-version")).trimmed();
    const QString platform = QString::fromUtf8(request.header("platform")).trimmed();
    // With any mode other than "none" the client counts as behind until its version shows
    // otherwise. A request without a version header therefore gets the notice.
    bool behind = options.updateMode != QLatin1String("none");
    if (behind && !current.isEmpty()) {
        const QVersionNumber have = QVersionNumber::fromString(current);
        const QVersionNumber latest = QVersionNumber::fromString(options.updateVersion);
        // Versions are compared part by part, so 1.9.0 is behind 1.10.0 although it sorts after it
        // as text. A version that cannot be parsed is null and counts as behind.
        behind = have.isNull() || QVersionNumber::compare(have, latest) < 0;
    }
    const bool required = behind && options.updateMode == QLatin1String("required");
    // Without a configured address the notice points at this server's own "/downloads/" path,
    // which handle() answers with a short text.
    const QString url = options.updateUrl.isEmpty()
        ? QStringLiteral("http://%1:%2/downloads/vantro-%3").arg(m_server.host()).arg(m_server.port()).arg(options.updateVersion)
        : options.updateUrl;
    // A client that is not behind gets its own version back as latestVersion and an empty
    // downloadUrl. minimumVersion is null unless the update is required.
    return Json{{"platform", toStd(platform.isEmpty() ? QStringLiteral("Windows") : platform)},
                {"forceUpdate", required},
                {"updateAvailable", behind},
                {"minimumVersion", required ? Json(toStd(options.updateVersion)) : Json(nullptr)},
                {"latestVersion", toStd(behind ? options.updateVersion : current)},
                {"currentVersion", toStd(current)},
                {"downloadUrl", behind ? toStd(url) : std::string()}};
}

// Wraps data in the success envelope. The meta member appears only when the handler passed one or
// an update is to be announced.
HttpResponse ApiRouter::ok(const Context &context, const Json &data, const QString &message, Json meta, int status) const
{
    Json body = {{"success", true}, {"message", toStd(message)}, {"data", data}};
    // The notice is null on admin routes, so its type is tested before the member is read.
    const bool announce = context.update.is_object() && context.update["updateAvailable"].get<bool>();
    if (announce) {
        // A handler's own meta, such as that of the order history, keeps its members and gains
        // "update". Anything that is not an object is replaced by an empty one first.
        if (!meta.is_object()) {
            meta = Json::object();
        }
        meta["update"] = context.update;
    }
    if (!meta.is_null()) {
        body["meta"] = meta;
    }
    HttpResponse response;
    response.status = status;
    response.body = toBytes(body);
    return response;
}

// Puts data that is already serialized into the envelope without parsing it and writing it out
// again. The bytes must be one complete JSON value, because they are inserted unchecked.
HttpResponse ApiRouter::okRaw(const Context &context, const QByteArray &data, const QString &message) const
{
    HttpResponse response = ok(context, Json::object(), message);
    // Has to match what toBytes() writes for an empty object, with no space after the colon. The
    // message cannot match by accident, since quotes inside a JSON string are escaped.
    const QByteArray placeholder = "\"data\":{}";
    const qsizetype at = response.body.indexOf(placeholder);
    response.body.replace(at, placeholder.size(), QByteArray(QByteArray("\"data\":") + data));
    return response;
}

// Builds the failure envelope. Null data or errors are left out, while an empty object or array is
// still sent.
HttpResponse ApiRouter::error(int status, const QString &message, const Json &data, const Json &errors)
{
    Json body = {{"success", false}, {"message", toStd(message)}};
    if (!data.is_null()) {
        body["data"] = data;
    }
    if (!errors.is_null()) {
        body["errors"] = errors;
    }
    HttpResponse response;
    response.status = status;
    response.body = toBytes(body);
    return response;
}

// Fills the client table. A handler behind needsToken may dereference c.principal without a check,
// because route() has already answered 401 when there is none.
void ApiRouter::addApiRoutes()
{
    const auto add = [this](const char *method, const char *path, bool needsToken, Handler handler) {
        m_api.push_back({QByteArray(method), splitPath(QString::fromLatin1(path)), needsToken, std::move(handler)});
    };
    // The handlers capture this by reference, which binds to the DemoServer itself and not to a
    // local variable, so it stays valid after this function returns.
    DemoServer &server = m_server;

    // Needs no token, so a client can learn about an update before anyone signs in.
    add("GET", "/system/configuration", false, [this](Context &c) {
        return ok(c, Json{{"update", c.update}}, QStringLiteral("Configuration loaded."));
    });

    add("POST", "/auth/login/desktop", false, [this, &server](Context &c) {
        const Json body = body::parseObject(c.request.body);
        const QString company = body::requireString(body, "companyCode").trimmed();
        const QString username = body::requireString(body, "username").trimmed();
        // The password is not trimmed, unlike the company code and user name, since spaces may be
        // part of it.
        const QString password = body::requireString(body, "password");
        if (company.isEmpty() || username.isEmpty() || password.isEmpty()) {
            body::invalid(QStringLiteral("companyCode"), QStringLiteral("Company code, user name and password are required."));
        }
        const auto login = server.auth().login(company, username, password, c.fingerprint());
        if (!login) {
            // One message for all three fields, so the answer does not tell which of them was
            // wrong.
            throw ApiError(401, QStringLiteral("The company code, user name or password is not correct."));
        }
        const Principal &user = login->principal;
        Json data = {
            {"requiresDeviceRegistration", login->requiresDeviceRegistration},
            {"accessToken", toStd(login->accessToken)},
            {"refreshToken", toStd(login->refreshToken)},
            {"tokenType", "Bearer"},
            {"expiresAt", toStd(ChangeClock::format(login->expiresAt))},
            {"user", {{"id", user.userId}, {"name", toStd(user.name)}, {"username", toStd(user.username)},
                      {"email", toStd(user.email)}, {"role", toStd(user.role)}, {"roles", Json::array({toStd(user.role)})},
                      {"isActive", true}}},
        };
        // The branch members are left out, not sent as null, when the login has no branch.
        if (login->branchId) {
            data["branchId"] = *login->branchId;
            data["branchName"] = toStd(login->branchName);
        }
        return ok(c, data, QStringLiteral("Signed in."));
    });

    add("POST", "/auth/logout", true, [this, &server](Context &c) {
        // route() has already checked for the "bearer " prefix, so cutting 7 characters leaves the
        // same token that was authenticated.
        server.auth().logout(c.request.header("authorization").mid(7).trimmed());
        return ok(c, nullptr, QStringLiteral("Signed out."));
    });

    add("GET", "/permissions", true, [this, &server](Context &c) {
        Json list = Json::array();
        for (const QString &permission : server.auth().permissions(c.principal->userId)) {
            list.push_back(toStd(permission));
        }
        return ok(c, Json{{"permissions", list}}, QStringLiteral("Permissions loaded."));
    });

    add("GET", "/branches/active", true, [this, &server](Context &c) {
        Json list = Json::array();
        for (const Branch &branch : server.auth().branches(c.principal->companyId)) {
            // Offers only the branches that device registration accepts; it refuses an inactive
            // one.
            if (branch.active) {
                list.push_back({{"id", branch.id}, {"name", toStd(branch.name)}});
            }
        }
        return ok(c, Json{{"branches", list}}, QStringLiteral("Branches loaded."));
    });

    // Registers a device in one or more calls. While something is missing the answer is a success
    // with registered set to false and flags for what to ask next. Without name and branch both
    // flags are true; with a name but no branch only requiresBranch is.
    add("POST", "/auth/devices/register", true, [this, &server](Context &c) {
        const Json body = body::parseObject(c.request.body);
        const QString fingerprint = c.fingerprint();
        if (fingerprint.isEmpty()) {
            throw ApiError(422, QStringLiteral("The Fingerprint header is required to register a device."));
        }
        if (fingerprint.size() > 512) {
            throw ApiError(422, QStringLiteral("The Fingerprint header is too long."));
        }
        // A missing name and a blank one are treated alike: both end up empty and lead to the
        // question below.
        const QString name = body::optionalString(body, "deviceName").value_or(QString()).trimmed();
        const auto branchId = body::optionalInteger(body, "branchId");
        if (name.size() > 100) {
            body::invalid(QStringLiteral("deviceName"), QStringLiteral("The device name can be at most 100 characters."));
        }
        const auto needs = [this, &c](bool deviceName, bool branch, const QString &message) {
            return ok(c, Json{{"registered", false}, {"requiresDeviceName", deviceName}, {"requiresBranch", branch}},
                      message);
        };
        if (name.isEmpty()) {
            // The branch flag says only whether an id was sent. Whether that branch is active is
            // checked once a name is there.
            return needs(true, !branchId.has_value(), QStringLiteral("A device name is required."));
        }
        // Looked up under the user's own company, not by the id alone.
        const auto branch = branchId ? server.auth().branch(c.principal->companyId, static_cast<int>(*branchId))
                                     : std::nullopt;
        if (!branch || !branch->active) {
            return needs(false, true, QStringLiteral("Choose one of the active branches."));
        }
        server.auth().registerDevice(c.principal->companyId, fingerprint, name, branch->id);
        return ok(c,
                  Json{{"registered", true}, {"requiresDeviceName", false}, {"requiresBranch", false},
                       {"deviceName", toStd(name)}, {"branchId", branch->id}, {"branchName", toStd(branch->name)}},
                  QStringLiteral("Device registered."));
    });

    add("POST", "/sync/catalog", true, [this, &server](Context &c) {
        // The body may be left out, and then no cursor is passed on.
        const Json body = body::parseOptionalObject(c.request.body);
        const auto cursor = body::optionalString(body, "lastSyncAt");
        // syncData() returns finished JSON bytes, hence okRaw(). The origin is taken from the
        // request so picture addresses use the host name by which this client reached the server.
        return okRaw(c, server.catalog().syncData(cursor, c.branchId, publicOrigin(c.request, server)),
                     QStringLiteral("Catalog synced."));
    });

    // Checks the whole list before saving, so one bad id leaves the stored favourites as they
    // were.
    add("POST", "/sync/favorites", true, [this, &server](Context &c) {
        const Json body = body::parseObject(c.request.body);
        const Json &ids = body::requireArray(body, "productIds");
        std::vector<int> productIds;
        int index = 0;
        for (const Json &id : ids) {
            // Names the position counted from 0: a bad third id is reported as "productIds.2".
            const QString field = QStringLiteral("productIds.%1").arg(index++);
            if (!id.is_number_integer()) {
                body::invalid(field, QStringLiteral("The field %1 must be an integer.").arg(field));
            }
            const std::int64_t value = id.get<std::int64_t>();
            // The range is tested before the cast, because a value such as 3000000000 does not fit
            // an int. The catalog is asked only about ids that passed.
            if (value < 1 || value > 0x7fffffff || !server.catalog().productExists(static_cast<int>(value))) {
                // The cast below relies on invalid() not returning.
                body::invalid(field, QStringLiteral("Product %1 is not in the catalog.").arg(value));
            }
            productIds.push_back(static_cast<int>(value));
        }
        server.catalog().setFavorites(c.branchId, productIds);
        Json saved = Json::array();
        // Answers with the list read back from the catalog, not with the one that was sent.
        for (int id : server.catalog().favorites(c.branchId)) {
            saved.push_back(id);
        }
        return ok(c, Json{{"productIds", saved}}, QStringLiteral("Favourites saved."));
    });

    add("GET", "/channels", true, [this, &server](Context &c) {
        SQLite::Statement query(server.database().db(),
            "SELECT id, company_id, name, slug, is_active, created_at, updated_at FROM channels WHERE company_id = ? "
            "ORDER BY id");
        // Parameters are numbered from 1, but the columns read below from 0. Changing the order of
        // the SELECT means changing the column numbers too.
        query.bind(1, c.principal->companyId);
        Json list = Json::array();
        while (query.executeStep()) {
            list.push_back({{"id", query.getColumn(0).getInt()}, {"tenantId", query.getColumn(1).getInt()},
                            {"name", query.getColumn(2).getString()}, {"slug", query.getColumn(3).getString()},
                            {"isActive", query.getColumn(4).getInt() == 1},
                            {"createdAt", toStd(ChangeClock::format(query.getColumn(5).getInt64()))},
                            {"updatedAt", toStd(ChangeClock::format(query.getColumn(6).getInt64()))}});
        }
        return ok(c, Json{{"channels", list}}, QStringLiteral("Channels loaded."));
    });

    add("GET", "/discounts", true, [this, &server](Context &c) {
        SQLite::Statement query(server.database().db(),
            "SELECT id, name, type, value, title_en, title_ar, description_en, description_ar FROM discounts "
            "WHERE company_id = ? ORDER BY id");
        query.bind(1, c.principal->companyId);
        Json list = Json::array();
        while (query.executeStep()) {
            // The Arabic text is listed first but selected second, so column 5 comes before 4 and
            // column 7 before 6.
            list.push_back({{"id", query.getColumn(0).getInt()}, {"name", query.getColumn(1).getString()},
                            {"type", query.getColumn(2).getString()}, {"value", query.getColumn(3).getDouble()},
                            {"title", {{"ar", query.getColumn(5).getString()}, {"en", query.getColumn(4).getString()}}},
                            {"description",
                             {{"ar", query.getColumn(7).getString()}, {"en", query.getColumn(6).getString()}}}});
        }
        return ok(c, Json{{"discounts", list}}, QStringLiteral("Discounts loaded."));
    });

    add("GET", "/payment-methods", true, [this, &server](Context &c) {
        SQLite::Statement query(server.database().db(),
            "SELECT id, name, sort_order, is_active FROM payment_methods WHERE company_id = ? ORDER BY sort_order, id");
        // Methods with an equal sort_order are ordered by id, which keeps the list stable between
        // calls. Inactive ones are listed too, marked by isActive.
        query.bind(1, c.principal->companyId);
        Json list = Json::array();
        while (query.executeStep()) {
            list.push_back({{"id", query.getColumn(0).getInt()}, {"name", query.getColumn(1).getString()},
                            {"sortOrder", query.getColumn(2).getInt()}, {"isActive", query.getColumn(3).getInt() == 1}});
        }
        return ok(c, Json{{"paymentMethods", list}}, QStringLiteral("Payment methods loaded."));
    });

    add("GET", "/printers", true, [this, &server](Context &c) {
        Json list = Json::array();
        // A printer's id is its position in the options, counted from 1. Reordering the configured
        // printers therefore changes their ids.
        int id = 0;
        for (const PrinterConfig &printer : server.options().printers) {
            Json categories = Json::array();
            // The configured root ids go through the catalog, so the list sent follows its current
            // category tree.
            for (int category : server.catalog().categoryIdsUnder(
                     std::vector<int>(printer.rootCategoryIds.begin(), printer.rootCategoryIds.end()))) {
                categories.push_back(category);
            }
            // Relies on braced lists being evaluated from left to right: ++id runs before id == 1
            // is tested. The first printer gets id 1 and is the default, and the second gets id 2
            // and is not.
            list.push_back({{"id", ++id}, {"name", toStd(printer.name)}, {"ipAddress", toStd(printer.host)},
                            {"port", printer.port}, {"paperWidth", 80}, {"copies", 1}, {"isDefault", id == 1},
                            {"categoryIds", categories}});
        }
        return ok(c, Json{{"printers", list}}, QStringLiteral("Printers loaded."));
    });

    add("POST", "/orders/bulk", true, [this, &server](Context &c) {
        const Json body = body::parseObject(c.request.body);
        const Json &orders = body::requireArray(body, "orders");
        SQLite::Statement company(server.database().db(), "SELECT name FROM companies WHERE id = ?");
        company.bind(1, c.principal->companyId);
        // Moves to the result row; the name can be read only after this step.
        company.executeStep();
        // Placing orders needs the company name in the scope. The other order routes leave it
        // empty.
        const OrderScope scope{c.principal->companyId, c.branchId, QString::fromStdString(company.getColumn(0).getString())};
        const Json data = server.orders().placeBulk(scope, orders);
        return ok(c, data, QStringLiteral("Processed %1 orders.").arg(data["results"].size()));
    });

    add("GET", "/orders/history", true, [this, &server](Context &c) {
        // The query string is handed on unread, and the returned meta goes through ok(), which may
        // add the update notice to it.
        const auto [data, meta] = server.orders().history({c.principal->companyId, c.branchId, {}}, c.request.query);
        return ok(c, data, QStringLiteral("Order history loaded."), meta);
    });

    add("GET", "/orders/{}/refundable-items", true, [this, &server](Context &c) {
        return ok(c, server.orders().refundableItems({c.principal->companyId, c.branchId, {}}, c.params[0]),
                  QStringLiteral("Refundable items loaded."));
    });

    add("POST", "/orders/{}/refunds", true, [this, &server](Context &c) {
        const Json body = body::parseObject(c.request.body);
        // created tells a new refund from one that was already recorded. The first answers 201 and
        // the second 200, so a client that repeats a request gets a success both times.
        const auto [refund, created] =
            server.orders().recordRefund({c.principal->companyId, c.branchId, {}}, c.params[0], body);
        return ok(c, refund, created ? QStringLiteral("Refund recorded.") : QStringLiteral("Refund already recorded."),
                  nullptr, created ? 201 : 200);
    });

    // Tells the client where and how to listen for order changes. The channel name is made by the
    // same function that "/broadcasting/auth" compares against, so the two agree for a given
    // branch.
    add("GET", "/call-center/realtime", true, [this, &server](Context &c) {
        return ok(c,
                  Json{{"connection", {{"key", toStd(server.realtime().appKey())}, {"host", toStd(server.host())},
                                       {"port", server.port()}, {"scheme", "http"}}},
                       {"channel", toStd(CallCenterService::channelName(c.branchId))},
                       {"event", "call-center-order.changed"},
                       {"authEndpoint", toStd(server.baseUrl() + QStringLiteral("/broadcasting/auth"))}},
                  QStringLiteral("Realtime settings loaded."));
    });

    // Must be registered before "/call-center-orders/{}". Both have two parts, and the placeholder
    // would otherwise take "incoming" for an order id.
    add("GET", "/call-center-orders/incoming", true, [this, &server](Context &c) {
        std::optional<QString> since;
        // A missing parameter stays nullopt, while one that is present but empty is passed on as
        // an empty string.
        if (c.request.query.hasQueryItem(QStringLiteral("updated_since"))) {
            since = c.request.query.queryItemValue(QStringLiteral("updated_since"), QUrl::FullyDecoded);
        }
        return ok(c, server.callCenter().incoming(c.principal->companyId, c.branchId, since),
                  QStringLiteral("Call-center orders loaded."));
    });

    add("GET", "/call-center-orders/{}", true, [this, &server](Context &c) {
        return ok(c, server.callCenter().order(c.principal->companyId, c.branchId, c.params[0]),
                  QStringLiteral("Call-center order loaded."));
    });

    add("POST", "/call-center-orders/{}/accept", true, [this, &server](Context &c) {
        const Json body = body::parseObject(c.request.body);
        // Accepting requires the version the client has seen; for returning an order it is
        // optional.
        const std::int64_t version = body::requireInteger(body, "version");
        return ok(c, server.callCenter().accept(c.principal->companyId, c.branchId, c.params[0], version),
                  QStringLiteral("Order accepted."));
    });

    add("POST", "/call-center-orders/{}/reject", true, [this, &server](Context &c) {
        const Json body = body::parseObject(c.request.body);
        const QString reason = body::requireString(body, "reason");
        // Only the blank check uses the trimmed text. The length limit and the call below use the
        // reason as sent.
        if (reason.trimmed().isEmpty()) {
            body::invalid(QStringLiteral("reason"), QStringLiteral("A reason is required to return an order."));
        }
        if (reason.size() > 500) {
            body::invalid(QStringLiteral("reason"), QStringLiteral("The reason can be at most 500 characters."));
        }
        const auto version = body::optionalInteger(body, "version");
        return ok(c, server.callCenter().reject(c.principal->companyId, c.branchId, c.params[0], reason, version),
                  QStringLiteral("Order returned to the call center."));
    });

    // Signs a terminal's request to join a channel. It takes the fields as JSON or as a form, then
    // puts both through the same checks.
    add("POST", "/broadcasting/auth", true, [&server](Context &c) {
        QString socketId;
        QString channel;
        // Tests only the start of the header, because a charset may follow the type.
        if (c.request.header("content-type").toLower().startsWith("application/json")) {
            const Json body = body::parseObject(c.request.body);
            socketId = body::requireString(body, "socket_id");
            channel = body::requireString(body, "channel_name");
        } else {
            const auto form = parseForm(c.request.body);
            // A missing form field becomes an empty string and is judged by the validators below.
            socketId = form.count(QStringLiteral("socket_id")) ? form.at(QStringLiteral("socket_id")) : QString();
            channel = form.count(QStringLiteral("channel_name")) ? form.at(QStringLiteral("channel_name")) : QString();
        }
        if (!PusherServer::validSocketId(socketId)) {
            throw ApiError(422, QStringLiteral("socket_id is missing or malformed."));
        }
        if (!PusherServer::validChannelName(channel)) {
            throw ApiError(422, QStringLiteral("channel_name is missing or malformed."));
        }
        // A terminal gets a signature only for the channel of its own branch, even when the name
        // is well formed.
        if (channel != CallCenterService::channelName(c.branchId)) {
            throw ApiError(403, QStringLiteral("This terminal may not listen to that channel."));
        }
        // Sent without the usual envelope, because Pusher clients expect "auth" at the top level
        // of the answer.
        HttpResponse response;
        response.body = toBytes(Json{{"auth", toStd(server.realtime().authFor(socketId, channel))}});
        return response;
    });
}

// Fills the admin table. These routes are guarded by the key in dispatchAdmin() and carry no user,
// so the handlers take the branch from the body and the company from the constant below.
void ApiRouter::addAdminRoutes()
{
    const auto add = [this](const char *method, const char *path, Handler handler) {
        m_admin.push_back({QByteArray(method), splitPath(QString::fromLatin1(path)), false, std::move(handler)});
    };
    DemoServer &server = m_server;
    // Being constexpr, it can be used in the handlers without capturing it.
    constexpr int company = 1;

    add("GET", "/status", [this, &server](Context &c) {
        Json printers = Json::array();
        for (const auto &printer : server.printers()) {
            printers.push_back({{"port", printer->port()}, {"tickets", printer->ticketCount()}, {"jobs", printer->jobCount()}});
        }
        return ok(c,
                  Json{{"realtimeConnections", server.realtime().connectionCount()},
                       {"realtimeConnectionsOpened", server.realtime().openedCount()},
                       {"simulatorIntervalMs", server.simulatorIntervalMs()},
                       {"faults", server.faults().toJson()},
                       {"printers", printers},
                       {"serverTime", toStd(ChangeClock::format(server.clock().now()))}},
                  QStringLiteral("Status."));
    });

    add("GET", "/faults", [this, &server](Context &c) {
        return ok(c, Json{{"faults", server.faults().toJson()}}, QStringLiteral("Faults."));
    });
    add("POST", "/faults", [this, &server](Context &c) {
        const Json body = body::parseObject(c.request.body);
        FaultRule rule;
        // Turns a badly described rule into a 422 with the reason. Left alone,
        // std::invalid_argument would end as a 500 in handle().
        try {
            rule = FaultRule::fromJson(body);
        } catch (const std::invalid_argument &problem) {
            throw ApiError(422, QString::fromUtf8(problem.what()));
        }
        server.faults().add(rule);
        return ok(c, Json{{"faults", server.faults().toJson()}}, QStringLiteral("Fault added."), nullptr, 201);
    });
    add("POST", "/faults/clear", [this, &server](Context &c) {
        server.faults().clear();
        return ok(c, Json{{"faults", Json::array()}}, QStringLiteral("Faults cleared."));
    });

    add("POST", "/realtime/close", [this, &server](Context &c) {
        const Json body = body::parseObject(c.request.body);
        const std::int64_t code = body::requireInteger(body, "code");
        // 1000 is the normal WebSocket closure, and 3000 to 4999 is the range left to libraries
        // and applications.
        if (code != 1000 && (code < 3000 || code > 4999)) {
            body::invalid(QStringLiteral("code"), QStringLiteral("A close code is 1000 or 3000-4999."));
        }
        const QString reason = body::optionalString(body, "reason").value_or(QStringLiteral("Closed by the administrator"));
        // Counted before closing, since afterwards the connections to report may be gone.
        const int count = server.realtime().connectionCount();
        server.realtime().closeAll(static_cast<int>(code), reason.left(100));
        return ok(c, Json{{"closed", count}}, QStringLiteral("Connections closed."));
    });
    add("POST", "/realtime/drop", [this, &server](Context &c) {
        const int count = server.realtime().connectionCount();
        server.realtime().dropAll();
        return ok(c, Json{{"dropped", count}}, QStringLiteral("Connections dropped."));
    });
    add("POST", "/realtime/mute", [this, &server](Context &c) {
        const int count = server.realtime().connectionCount();
        server.realtime().muteAll();
        return ok(c, Json{{"muted", count}}, QStringLiteral("Connections muted."));
    });

    add("POST", "/catalog/products", [this, &server](Context &c) {
        const Json body = body::parseObject(c.request.body);
        const std::int64_t categoryId = body::requireInteger(body, "categoryId");
        const QString en = body::requireString(body, "nameEn");
        // Without an Arabic name the English one is used for both languages.
        const QString ar = body::optionalString(body, "nameAr").value_or(en);
        const double price = body::requireNumber(body, "price");
        if (price < 0) {
            body::invalid(QStringLiteral("price"), QStringLiteral("A price cannot be negative."));
        }
        const int id = server.catalog().createProduct(static_cast<int>(categoryId), localized(en, ar), price);
        // Reads the new product back, so the answer holds what the catalog stored under the new
        // id.
        return ok(c, *server.catalog().product(id), QStringLiteral("Product created."), nullptr, 201);
    });

    // Changes only the fields that are sent. All edits go to a copy of the product, which is
    // written back once at the end, so a refused value leaves the stored product untouched.
    add("POST", "/catalog/products/{}", [this, &server](Context &c) {
        const Json body = body::parseObject(c.request.body);
        bool numeric = false;
        // toInt() gives 0 for text that is no number, so the flag is needed to tell "abc" from a
        // real 0.
        const int id = c.params[0].toInt(&numeric);
        auto product = numeric ? server.catalog().product(id) : std::nullopt;
        if (!product) {
            throw ApiError(404, QStringLiteral("Product not found."));
        }
        if (const auto price = body::optionalNumber(body, "price")) {
            if (*price < 0) {
                body::invalid(QStringLiteral("price"), QStringLiteral("A price cannot be negative."));
            }
            // One price is set on all variants alike, whatever they cost before.
            for (Json &variant : (*product)["variants"]) {
                variant["price"] = toStd(priceText(*price));
                for (Json &channelPrice : variant["prices"]) {
                    // Only channel entries that already carry a price as text are changed. The
                    // others keep what they have.
                    if (channelPrice["price"].is_string()) {
                        channelPrice["price"] = toStd(priceText(*price));
                    }
                }
            }
        }
        if (const auto en = body::optionalString(body, "nameEn")) {
            (*product)["name"]["en"] = toStd(*en);
        }
        if (const auto ar = body::optionalString(body, "nameAr")) {
            (*product)["name"]["ar"] = toStd(*ar);
        }
        // Switches the product on or off for one channel in all its variants. Leaving out
        // "available" means on. An id that no entry has changes nothing, and the call still
        // succeeds.
        if (const auto channelId = body::optionalInteger(body, "channelId")) {
            const bool available = body::optionalBool(body, "available").value_or(true);
            for (Json &variant : (*product)["variants"]) {
                for (Json &channelPrice : variant["prices"]) {
                    if (channelPrice["channelId"] == *channelId) {
                        channelPrice["available"] = available;
                    }
                }
            }
        }
        server.catalog().updateProduct(id, *product);
        return ok(c, *product, QStringLiteral("Product updated."));
    });

    add("POST", "/catalog/products/{}/delete", [this, &server](Context &c) {
        bool numeric = false;
        const int id = c.params[0].toInt(&numeric);
        // The number check comes first, so nothing is deleted for a path part that is not a
        // number.
        if (!numeric || !server.catalog().deleteProduct(id)) {
            throw ApiError(404, QStringLiteral("Product not found."));
        }
        return ok(c, Json{{"deleted", id}}, QStringLiteral("Product deleted."));
    });

    add("POST", "/orders/seed", [this, &server](Context &c) {
        // An empty body is enough: it seeds 100 orders over one day for branch 1.
        const Json body = body::parseOptionalObject(c.request.body);
        const std::int64_t count = body::optionalInteger(body, "count").value_or(100);
        if (count < 1 || count > 20000) {
            body::invalid(QStringLiteral("count"), QStringLiteral("Seed 1 to 20000 orders at a time."));
        }
        const std::int64_t days = body::optionalInteger(body, "days").value_or(1);
        if (days < 1 || days > 366) {
            body::invalid(QStringLiteral("days"), QStringLiteral("Spread the orders over 1 to 366 days."));
        }
        const int branchId = static_cast<int>(body::optionalInteger(body, "branchId").value_or(1));
        // Checked before seeding, so no orders are created for an unknown or inactive branch.
        const auto branch = server.auth().branch(company, branchId);
        if (!branch || !branch->active) {
            body::invalid(QStringLiteral("branchId"), QStringLiteral("Branch %1 is not active.").arg(branchId));
        }
        const auto paymentMethodId = body::optionalInteger(body, "paymentMethodId");
        const int seeded = server.orders().seed({company, branchId, {}}, static_cast<int>(count), static_cast<int>(days),
                                                paymentMethodId ? std::optional<int>(static_cast<int>(*paymentMethodId))
                                                                : std::nullopt);
        // Reports the number that seed() returned, not the number asked for.
        return ok(c, Json{{"seeded", seeded}}, QStringLiteral("Orders seeded."), nullptr, 201);
    });

    add("POST", "/call-center/orders", [this, &server](Context &c) {
        const Json body = body::parseOptionalObject(c.request.body);
        // Branch 1 is used when the body names none.
        const int branchId = static_cast<int>(body::optionalInteger(body, "branchId").value_or(1));
        const auto branch = server.auth().branch(company, branchId);
        if (!branch || !branch->active) {
            body::invalid(QStringLiteral("branchId"), QStringLiteral("Branch %1 is not active.").arg(branchId));
        }
        return ok(c, server.callCenter().create(company, branchId), QStringLiteral("Order sent."), nullptr, 201);
    });

    // Registers a route that changes an open call-center order. The action gets the id from the
    // path and the parsed body; nullopt from it becomes a 404. The handler keeps its own copy of
    // the action, but only the pointer to the message, so callers must pass a string that lives as
    // long as the router, such as a literal.
    const auto change = [this, &server, add](const char *path, const char *message,
                                             std::function<std::optional<Json>(const QString &, const Json &)> action) {
        add("POST", path, [this, message, action](Context &c) {
            const Json body = body::parseOptionalObject(c.request.body);
            const auto changed = action(c.params[0], body);
            if (!changed) {
                throw ApiError(404, QStringLiteral("No open call-center order with that id."));
            }
            return ok(c, *changed, QString::fromLatin1(message));
        });
        Q_UNUSED(server);
    };
    change("/call-center/orders/{}/update", "Order updated.",
           [&server](const QString &id, const Json &) { return server.callCenter().update(company, id); });
    change("/call-center/orders/{}/move", "Order moved.", [&server](const QString &id, const Json &body) {
        const auto branchId = body::optionalInteger(body, "branchId");
        // Without a branchId in the body the service is called with no target branch.
        return server.callCenter().move(company, id,
                                        branchId ? std::optional<int>(static_cast<int>(*branchId)) : std::nullopt);
    });
    change("/call-center/orders/{}/cancel", "Order cancelled.",
           [&server](const QString &id, const Json &) { return server.callCenter().cancel(company, id); });

    add("POST", "/call-center/simulator", [this, &server](Context &c) {
        const Json body = body::parseObject(c.request.body);
        const std::int64_t interval = body::requireInteger(body, "intervalMs");
        // One day is 86,400,000 ms, which fits an int, so the cast below loses nothing.
        if (interval < 0 || interval > 24LL * 3600 * 1000) {
            body::invalid(QStringLiteral("intervalMs"), QStringLiteral("intervalMs must be 0 (off) up to one day."));
        }
        server.setSimulatorInterval(static_cast<int>(interval));
        // Answers with the interval read back from the server.
        return ok(c, Json{{"intervalMs", server.simulatorIntervalMs()}}, QStringLiteral("Simulator set."));
    });
    add("POST", "/call-center/simulate", [this, &server](Context &c) {
        const auto changed = server.callCenter().simulateOnce(company);
        // When the service reports no change the data is null, and the answer is still a success.
        return ok(c, changed ? *changed : Json(nullptr), QStringLiteral("Simulated one change."));
    });
}

}  // namespace vds
