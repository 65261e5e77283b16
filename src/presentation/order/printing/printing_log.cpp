/*
 * Defines the one lcPrinting category object that the printing code logs through.
 */
#include "presentation/order/printing/printing_log.h"

Q_LOGGING_CATEGORY(lcPrinting, "vantro.printing")
