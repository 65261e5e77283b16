#pragma once

#include "api/api_error.h"
#include "auth/auth_service.h"
#include "common/json.h"
#include "http/http_types.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace vds {

class DemoServer;

// Maps requests to the API and admin operations, in the common envelope. Never lets a failure
// escape: bad input becomes 400/422, anything unexpected 500.
class ApiRouter {
public:
    explicit ApiRouter(DemoServer &server);

    HttpOutcome handle(const HttpRequest &request);

    struct Context {
        const HttpRequest &request;
        QStringList params;  // values of the {id} parts of the path
        std::optional<Principal> principal;
        int branchId = 0;
        Json update;  // the update announcement for this client, or null
        QString fingerprint() const { return QString::fromUtf8(request.header("fingerprint")).trimmed(); }
    };

private:
    using Handler = std::function<HttpResponse(Context &)>;
    struct Route {
        QByteArray method;
        QStringList pattern;  // "{}" matches one path part
        bool needsToken = true;
        Handler handler;
    };

    HttpResponse dispatchApi(const HttpRequest &request, const QString &path);
    HttpResponse dispatchAdmin(const HttpRequest &request, const QString &path);
    HttpResponse route(const std::vector<Route> &routes, const HttpRequest &request, const QString &path, bool api);
    Json updateFor(const HttpRequest &request) const;
    HttpResponse productImage(const QString &path);

    // Envelope writers.
    HttpResponse ok(const Context &context, const Json &data, const QString &message, Json meta = nullptr,
                    int status = 200) const;
    HttpResponse okRaw(const Context &context, const QByteArray &data, const QString &message) const;
    static HttpResponse error(int status, const QString &message, const Json &data = nullptr,
                              const Json &errors = nullptr);

    void addApiRoutes();
    void addAdminRoutes();

    DemoServer &m_server;
    std::vector<Route> m_api;
    std::vector<Route> m_admin;
};

}  // namespace vds
