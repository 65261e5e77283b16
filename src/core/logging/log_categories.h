#pragma once

#include <QLoggingCategory>

// One category per area, so a support person can turn one area up without drowning in the rest.
Q_DECLARE_LOGGING_CATEGORY(lcOrders)
Q_DECLARE_LOGGING_CATEGORY(lcSync)
Q_DECLARE_LOGGING_CATEGORY(lcDb)
Q_DECLARE_LOGGING_CATEGORY(lcNetwork)
Q_DECLARE_LOGGING_CATEGORY(lcPrinting)
Q_DECLARE_LOGGING_CATEGORY(lcRealtime)
Q_DECLARE_LOGGING_CATEGORY(lcApp)
// The audit trail (see AuditTrail): kept at every level but off.
Q_DECLARE_LOGGING_CATEGORY(lcAudit)
