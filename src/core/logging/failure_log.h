#pragma once

#include <QLoggingCategory>
#include <QString>

#include <exception>

// The text of a caught failure: what() of a standard exception, else a fixed text.
QString exceptionMessage(const std::exception_ptr &failure);

// Logs a failure that is handled (dropped, or turned into a result) where it is caught: "<doing>
// failed: <message>". Being offline is expected at a till and goes in at info; anything else is
// a warning.
void logFailure(QMessageLogger::CategoryFunction category, const char *doing, const std::exception_ptr &failure);
