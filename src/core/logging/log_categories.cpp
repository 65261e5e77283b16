/*
 * Defines the categories that the "vantro.*" filter rules match; the log handler and readDay()
 * also spell out "vantro.audit" as text.
 */
#include "core/logging/log_categories.h"

Q_LOGGING_CATEGORY(lcOrders, "vantro.orders")
Q_LOGGING_CATEGORY(lcSync, "vantro.sync")
Q_LOGGING_CATEGORY(lcDb, "vantro.db")
Q_LOGGING_CATEGORY(lcNetwork, "vantro.network")
Q_LOGGING_CATEGORY(lcPrinting, "vantro.printing")
Q_LOGGING_CATEGORY(lcRealtime, "vantro.realtime")
Q_LOGGING_CATEGORY(lcApp, "vantro.app")
Q_LOGGING_CATEGORY(lcAudit, "vantro.audit")
