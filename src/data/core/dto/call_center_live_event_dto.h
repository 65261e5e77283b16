#pragma once

#include "data/core/dto/json_readers.h"
#include "domain/entities/call_center_live_event.h"

#include <QString>

#include <optional>

// Readers of the live channel's event data. The data comes from outside: anything unexpected reads
// as unknown or drops the event, nothing throws.
struct CallCenterLiveEventDto
{
    // Longest event data text read; call-center events are a few hundred bytes.
    static constexpr qsizetype maxDataLength = 64 * 1024;

    static CallCenterLiveAction actionFromText(const std::optional<QString> &text);
    // "id" and "reference" as text ("" when absent), "version" lenient, "branchId" optional lenient.
    static CallCenterOrderSummary summaryFromJson(const Json &order);
    // Whether an order id can stand as one segment of a request path as it is: 1–128 characters of
    // letters, digits and -_.~:@+=, and not "." or "..". Ids are placed in paths unencoded.
    static bool isPathSafeId(const QString &id);
    // None when the text is too long, not JSON, not an object or has no "order" object.
    static std::optional<CallCenterLiveEvent> fromData(const QString &dataText);
};
