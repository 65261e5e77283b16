#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

enum class CallCenterOrderStatus { pending, accepted, placed, rejected, cancelled, unknown };
enum class CallCenterOrderType { delivery, pickup, unknown };

// What the cashier is busy doing on one order.
enum class CallCenterBusyAction { accept, reject, place };
enum class CallCenterActionResult { success, conflict, notFound, failure, noInternet, missingChannel };
enum class CallCenterNoticeKind { arrived, updated, moved, cancelled };

// The wire text of a status; anything unknown reads as `unknown`.
CallCenterOrderStatus callCenterOrderStatusFromText(const QString &text);
QString callCenterOrderStatusText(CallCenterOrderStatus status);
CallCenterOrderType callCenterOrderTypeFromText(const QString &text);

struct CallCenterCustomer
{
    QString name;
    std::optional<QString> phone;
    std::optional<QString> internalNotes;

    friend bool operator==(const CallCenterCustomer &, const CallCenterCustomer &) = default;
};

struct CallCenterOrderTopping
{
    int toppingId = 0;
    QString name;
    int quantity = 0;

    friend bool operator==(const CallCenterOrderTopping &, const CallCenterOrderTopping &) = default;
};

struct CallCenterOrderItemEntity
{
    int productId = 0;
    std::optional<int> productVariantId;
    QString productName;
    QList<CallCenterOrderTopping> toppings;
    std::optional<QString> note;
    double quantity = 0;
    double unitPrice = 0;
    double totalBeforeDiscount = 0;
    double discount = 0;
    double totalAfterDiscount = 0;
    double taxRatePercentage = 0;
    double taxAmount = 0;
    double totalAfterTax = 0;
    std::optional<int> taxClassId;
    std::optional<int> taxRateId;

    friend bool operator==(const CallCenterOrderItemEntity &, const CallCenterOrderItemEntity &) = default;
};

// An order taken by the call center and assigned to a branch. The version grows on every change the
// backend makes to it.
struct CallCenterOrderEntity
{
    QString id;
    int number = 0;
    QString reference;
    CallCenterOrderStatus status = CallCenterOrderStatus::unknown;
    int version = 0;
    CallCenterOrderType type = CallCenterOrderType::unknown;
    int branchId = 0;
    std::optional<int> channelId;
    std::optional<QDateTime> scheduledFor; // none: as soon as possible
    std::optional<CallCenterCustomer> customer;
    std::optional<QString> deliveryAddress;
    std::optional<QString> notes;
    std::optional<QString> paymentMethodName; // how the customer said they would pay
    QList<CallCenterOrderItemEntity> items;
    double subtotal = 0;
    double taxAmount = 0;
    double total = 0;
    QString taxPricingMode = QStringLiteral("exclusive");
    std::optional<QString> agentName;
    std::optional<QDateTime> sentAt;
    std::optional<QDateTime> updatedAt;
    std::optional<QString> cancelReason;
    // Kept by the client: the call center changed the order while it was listed.
    bool updatedByCallCenter = false;

    // When the order is due: the scheduled time, else when it was sent, else the start of 1970 local time.
    QDateTime dueTime() const;

    friend bool operator==(const CallCenterOrderEntity &, const CallCenterOrderEntity &) = default;
};

// One answer of the incoming list: the orders and the backend's cursor for later change queries.
struct CallCenterIncomingPage
{
    QList<CallCenterOrderEntity> orders;
    QString serverTime;
};

struct CallCenterNotice
{
    int sequence = 0;
    CallCenterNoticeKind kind = CallCenterNoticeKind::arrived;
    QString reference;

    friend bool operator==(const CallCenterNotice &, const CallCenterNotice &) = default;
};

struct CallCenterActionOutcome
{
    CallCenterActionResult result = CallCenterActionResult::success;
    std::optional<QString> message;

    friend bool operator==(const CallCenterActionOutcome &, const CallCenterActionOutcome &) = default;
};
