#pragma once

#include <QLoggingCategory>

// Printing answers true or false; why a print failed only goes to this debug log.
Q_DECLARE_LOGGING_CATEGORY(lcPrinting)
