#pragma once

#include "core/network/request_status.h"
#include "domain/history/order_history_entities.h"
#include "domain/history/refund_entities.h"

#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

enum class HistoryNoticeCode { refundSuccess, refundFailed, noInternet };

// Something the history page tells the cashier once; a new sequence number is a new notice.
struct HistoryNotice
{
    int sequence = 0;
    HistoryNoticeCode code = HistoryNoticeCode::refundSuccess;
    std::optional<QString> message;

    friend bool operator==(const HistoryNotice &, const HistoryNotice &) = default;
};

// Fields of a HistoryState replacement; an absent field keeps its value, a clear flag empties it.
struct HistoryStatePatch
{
    std::optional<RequestStatus> status{};
    std::optional<OrderHistoryPageEntity> pageData{};
    std::optional<QString> search{};
    std::optional<QString> filterStatus{};
    std::optional<int> page{};
    std::optional<int> lastPage{};
    std::optional<QString> errorMessage{};
    std::optional<QSet<QString>> expandedOrderNumbers{};
    std::optional<QMap<QString, RefundableOrderEntity>> refundables{};
    std::optional<QSet<QString>> refundableLoading{};
    std::optional<QMap<QString, QString>> refundableErrors{};
    std::optional<QMap<QString, QSet<int>>> selectedItemIds{};
    std::optional<QString> refundingOrderNumber{};
    std::optional<HistoryNotice> notice{};
    bool clearErrorMessage = false;
    bool clearStatus = false; // empties filterStatus
    bool clearRefunding = false;
};

// The history page's controller state, keyed by order number where it is per order.
struct HistoryState
{
    RequestStatus status = RequestStatus::init;
    std::optional<OrderHistoryPageEntity> pageData{};
    QString search;
    std::optional<QString> filterStatus{}; // a refund status
    int page = 1;
    int lastPage = 1;
    std::optional<QString> errorMessage{};
    QSet<QString> expandedOrderNumbers;
    QMap<QString, RefundableOrderEntity> refundables;
    QSet<QString> refundableLoading;
    QMap<QString, QString> refundableErrors;
    QMap<QString, QSet<int>> selectedItemIds;
    std::optional<QString> refundingOrderNumber{};
    std::optional<HistoryNotice> notice{};

    // A clear flag wins over a given value.
    HistoryState copyWith(const HistoryStatePatch &patch) const;

    const OrderHistoryOrderEntity *findOrder(const QString &orderNumber) const
    {
        return pageData ? pageData->findOrder(orderNumber) : nullptr;
    }
    const RefundableOrderEntity *refundableOf(const QString &orderNumber) const
    {
        const auto found = refundables.constFind(orderNumber);
        return found == refundables.constEnd() ? nullptr : &*found;
    }
    bool isExpanded(const QString &orderNumber) const { return expandedOrderNumbers.contains(orderNumber); }
    bool isSelected(const QString &orderNumber, int orderItemId) const
    {
        return selectedItemIds.value(orderNumber).contains(orderItemId);
    }
};
