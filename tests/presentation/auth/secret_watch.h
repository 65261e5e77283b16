#pragma once

// What the tests that search the log and the database for secrets share: the tokens the backend
// handed out, and start-up's debug logging.
#include "core/config/app_configuration.h"
#include "core/logging/log_handler.h"
#include "data/datasources/api_auth_remote_data_source.h"

#include <QStringList>

namespace test {

// The shipped login data source, noting every token the backend hands out (the client itself
// keeps only the access token, and would not notice a refresh token leaking).
class TokenNotingAuthSource : public ApiAuthRemoteDataSource
{
public:
    using ApiAuthRemoteDataSource::ApiAuthRemoteDataSource;

    QCoro::Task<LoginModel> login(QString companyCode, QString password, QString username) override
    {
        LoginModel model = co_await ApiAuthRemoteDataSource::login(std::move(companyCode), std::move(password),
                                                                   std::move(username));
        tokens << model.accessToken << model.refreshToken;
        co_return model;
    }

    QStringList tokens;
};

// What start-up does at level debug, undone when the test ends.
struct DebugLogging
{
    explicit DebugLogging(const QString &path)
    {
        LogHandler::install({.filePath = path,
                             .level = LogLevel::debug,
                             .maxFileBytes = LogHandler::defaultMaxFileBytes,
                             .toStderr = false});
        AppConfiguration::shared().enableRequestLogging = true;
    }
    ~DebugLogging()
    {
        AppConfiguration::shared().enableRequestLogging = false;
        LogHandler::uninstall();
    }
};

} // namespace test
