#pragma once

#include "core/network/request_status.h"
#include "domain/history/order_history_entities.h"
#include "domain/entities/payment_method_entity.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// Fields of an OrderHistoryState replacement; an absent field keeps its value, a clear flag empties
// its field (clearStatus empties the refund-status filter) and wins over a given value.
struct OrderHistoryStatePatch
{
    std::optional<RequestStatus> status{};
    std::optional<OrderHistoryPageEntity> pageData{};
    std::optional<QString> search{};
    std::optional<QString> filterStatus{};
    std::optional<int> paymentMethodId{};
    std::optional<QList<PaymentMethodEntity>> paymentMethods{};
    std::optional<QDate> dateFrom{};
    std::optional<QDate> dateTo{};
    std::optional<int> page{};
    std::optional<int> lastPage{};
    std::optional<QString> errorMessage{};
    bool clearStatus = false;
    bool clearPaymentMethod = false;
    bool clearDateFrom = false;
    bool clearDateTo = false;
    bool clearErrorMessage = false;
};

// The history filter as the backend is asked for it: search trimmed (none when blank).
struct ReportFilter
{
    std::optional<QString> search{};
    std::optional<QString> refundStatus{};
    std::optional<QDate> dateFrom{};
    std::optional<QDate> dateTo{};
    std::optional<int> paymentMethodId{};

    friend bool operator==(const ReportFilter &, const ReportFilter &) = default;
};

// The reports panel's controller state.
struct OrderHistoryState
{
    RequestStatus status = RequestStatus::init;
    std::optional<OrderHistoryPageEntity> pageData{};
    QString search{};
    std::optional<QString> filterStatus{};
    std::optional<int> paymentMethodId{};
    QList<PaymentMethodEntity> paymentMethods{};
    std::optional<QDate> dateFrom{};
    std::optional<QDate> dateTo{};
    int page = 1;
    int lastPage = 1;
    std::optional<QString> errorMessage{};

    OrderHistoryState copyWith(const OrderHistoryStatePatch &patch) const;
    // The filter of the current state (the search as typed so far).
    ReportFilter query() const;
};
