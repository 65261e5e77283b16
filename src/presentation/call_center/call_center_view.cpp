/*
 * Turns call-center orders into what is shown of them, through free functions that keep no state.
 * A search text first narrows the list with filter(), which asks matches() about each order;
 * selection() then picks from that narrowed list, so the chosen order is one that is on view. The
 * remaining functions turn single values into labels.
 */
#include "presentation/call_center/call_center_view.h"

#include "core/localization/money_text.h"
#include "core/localization/s.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace {

// Drops spaces, dashes, brackets and a plus sign, so "(555) 12-34" becomes "5551234".
QString digitsOf(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit())
            digits.append(c);
    }
    return digits;
}

} // namespace

namespace CallCenterView {

bool matches(const CallCenterOrderEntity &order, const QString &search)
{
    if (search.isEmpty())
        return true;
    if (!order.customer)
        return false;
    const QString needle = search.toLower();
    if (order.customer->name.toLower().contains(needle))
        return true;
    if (!order.customer->phone)
        return false;
    if (order.customer->phone->toLower().contains(needle))
        return true;
    // Lets differently written numbers meet: "555-12" gives "55512", which is found in "(555)
    // 1234" once that is "5551234". The empty check matters because every string contains the
    // empty one, so a search of letters alone would otherwise match every phone.
    const QString digits = digitsOf(search);
    return !digits.isEmpty() && digitsOf(*order.customer->phone).contains(digits);
}

QList<CallCenterOrderEntity> filter(const QList<CallCenterOrderEntity> &orders, const QString &search)
{
    if (search.isEmpty())
        return orders;
    QList<CallCenterOrderEntity> shown;
    for (const CallCenterOrderEntity &order : orders) {
        if (matches(order, search))
            shown.append(order);
    }
    return shown;
}

// Call it with the filtered list: a remembered order that the search hides gives way to the first
// one shown.
std::optional<QString> selection(const QList<CallCenterOrderEntity> &shown, const std::optional<QString> &remembered)
{
    if (shown.isEmpty())
        return std::nullopt;
    if (remembered) {
        for (const CallCenterOrderEntity &order : shown) {
            if (order.id == *remembered)
                return remembered;
        }
    }
    return shown.first().id;
}

Group groupOf(const CallCenterOrderEntity &order)
{
    return order.scheduledFor ? Group::later : Group::now;
}

QString typeLabel(CallCenterOrderType type)
{
    return type == CallCenterOrderType::pickup ? S::callCenterPickup() : S::callCenterDelivery();
}

QString whenLabel(const CallCenterOrderEntity &order)
{
    if (!order.scheduledFor)
        return S::callCenterAsap();
    return order.scheduledFor->toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

QString quantityText(double quantity)
{
    // The finite test comes first and the 1e15 limit keeps the cast within qint64. NaN,
    // infinities, fractions and larger values take the shortest form below that reads back as the
    // same number.
    if (std::isfinite(quantity) && std::floor(quantity) == quantity && std::abs(quantity) < 1e15)
        return QString::number(static_cast<qint64>(quantity));
    return QString::number(quantity, 'g', QLocale::FloatingPointShortest);
}

QString money(double amount)
{
    return MoneyText::format(amount);
}

QString statusLabel(CallCenterOrderStatus status)
{
    return status == CallCenterOrderStatus::accepted ? S::callCenterAccepted() : S::callCenterPending();
}

// Cheese twice and olives once give "Cheese ×2 · Olives"; an item without toppings gives an empty
// text.
QString toppingsText(const CallCenterOrderItemEntity &item)
{
    QStringList parts;
    for (const CallCenterOrderTopping &topping : item.toppings)
        parts << (topping.quantity > 1 ? topping.name + QStringLiteral(" ×") + QString::number(topping.quantity)
                                       : topping.name);
    return parts.join(QStringLiteral(" · "));
}

} // namespace CallCenterView
