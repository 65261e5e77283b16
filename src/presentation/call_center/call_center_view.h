#pragma once

#include "domain/entities/call_center_order_entity.h"

#include <QList>
#include <QString>

#include <optional>

// What the call-center panel shows, apart from the widgets: its search rule, its groups and its texts.
namespace CallCenterView {

// Orders with a customer whose name or phone holds the search text (letter case ignored), or whose
// phone's digits hold the search text's digits. Every order for an empty search.
bool matches(const CallCenterOrderEntity &order, const QString &search);
QList<CallCenterOrderEntity> filter(const QList<CallCenterOrderEntity> &orders, const QString &search);
// The remembered order when it is still shown, else the first shown one; none for an empty list.
std::optional<QString> selection(const QList<CallCenterOrderEntity> &shown, const std::optional<QString> &remembered);

// "Now" holds orders for as soon as possible, "Later" the scheduled ones.
enum class Group { now, later };
Group groupOf(const CallCenterOrderEntity &order);

QString typeLabel(CallCenterOrderType type);
// "As soon as possible", or the scheduled local time as "07/05/2024 09:05".
QString whenLabel(const CallCenterOrderEntity &order);
// 2 -> "2", 1.5 -> "1.5".
QString quantityText(double quantity);
// "$12.50".
QString money(double amount);
QString statusLabel(CallCenterOrderStatus status);
// Each topping's name, with " ×" and its quantity above 1, joined by " · ".
QString toppingsText(const CallCenterOrderItemEntity &item);

} // namespace CallCenterView
