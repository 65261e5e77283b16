#pragma once

#include "presentation/reports/order_history_state.h"

#include <QCoroTask>
#include <QObject>

class OrdersRepository;
class PaymentMethodsRepository;
class QTimer;

// The reports panel's controller: one page of the branch's order history under the chosen filters.
// Overlapping fetches are settled by a sequence number, so only the newest one applies.
class OrderHistoryCubit : public QObject
{
    Q_OBJECT
public:
    static constexpr int searchDelayMs = 350;

    // Both repositories are process-wide services and outlive the controller.
    OrderHistoryCubit(PaymentMethodsRepository &paymentMethods, OrdersRepository &orders, QObject *parent = nullptr);
    ~OrderHistoryCubit() override;

    const OrderHistoryState &state() const { return m_state; }
    OrdersRepository &orders() const { return m_orders; }
    bool isClosed() const { return m_closed; }

    // Loads the payment methods (once per visit, not awaited) and fetches the current page.
    void load();
    // Fetches the page when 1 ≤ page ≤ the last page.
    void goToPage(int page);
    // Stores the text at once; page 1 is fetched 350 ms after the last change.
    void setSearch(const QString &text);
    void setStatus(const std::optional<QString> &refundStatus);
    void setPaymentMethod(const std::optional<int> &id);
    void setDateFrom(const std::optional<QDate> &date);
    void setDateTo(const std::optional<QDate> &date);
    // Stops the search timer; results still on their way are dropped.
    void close();

signals:
    // Emitted on every replacement.
    void stateChanged(const OrderHistoryState &state);

private:
    void setState(const OrderHistoryState &state);
    QCoro::Task<> loadPaymentMethods();
    QCoro::Task<> fetch(int page);
    void fetchFirstPage();

    PaymentMethodsRepository &m_paymentMethods;
    OrdersRepository &m_orders;
    OrderHistoryState m_state;
    quint64 m_fetchSequence = 0;
    bool m_closed = false;
    QTimer *m_searchTimer;
};
