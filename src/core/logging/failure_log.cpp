/*
 * Turns a caught exception into log text and picks the level from its type. An exception_ptr shows
 * its content only when rethrown, hence the throw and catch inside both functions.
 */
#include "core/logging/failure_log.h"

#include "core/network/no_internet_exception.h"

QString exceptionMessage(const std::exception_ptr &failure)
{
    if (!failure)
        return QStringLiteral("no failure");
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("a failure that is not a std::exception");
    }
}

void logFailure(QMessageLogger::CategoryFunction category, const char *doing, const std::exception_ptr &failure)
{
    bool offline = false;
    try {
        // Rethrowing a null pointer is undefined; null skips it and is logged as a warning with
        // "no failure".
        if (failure)
            std::rethrow_exception(failure);
    } catch (const NoInternetException &) {
        offline = true;
    } catch (...) {
    }
    if (offline)
        qCInfo(category).noquote() << doing << "failed: offline";
    else
        qCWarning(category).noquote() << doing << "failed:" << exceptionMessage(failure);
}
