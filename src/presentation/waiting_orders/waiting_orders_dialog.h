#pragma once

#include "domain/entities/pending_order_entity.h"
#include "presentation/order/dialogs/order_dialog.h"

#include <QList>

class OrdersRepository;
class QLabel;
class QPushButton;
class QTableWidget;

// Every order the till keeps that the backend does not have yet: queued, being sent, refused, or
// another branch's. A refused order of this session can be sent again or, after a confirmation, set
// aside (it stays on disk as the record; both leave a log line). Nothing is deleted from here.
class WaitingOrdersDialog : public OrderDialog
{
    Q_OBJECT
public:
    using Answer = bool;
    enum Column { time, total, items, takenBy, state, reason, columnCount };

    // `orders` is process-wide and outlives the dialog.
    WaitingOrdersDialog(QWidget *parent, OrdersRepository &orders);

    // Opens over `context`'s window, reads the orders, and completes when it closes.
    static QCoro::Task<> show(QWidget *context, OrdersRepository &orders);

    bool answer() const { return true; }
    QTableWidget *table() const { return m_table; }
    QPushButton *retryButton() const { return m_retry; }
    QPushButton *setAsideButton() const { return m_setAside; }
    const QList<WaitingOrderEntity> &orders() const { return m_rows; }
    bool isLoading() const { return m_loading; }

    // Reads the list again (after every change).
    QCoro::Task<> reload();
    // The selected refused order back into the queue.
    QCoro::Task<> retrySelected();
    // The selected refused order set aside, once the question is answered "Set aside".
    QCoro::Task<> setAsideSelected();

    static QString stateText(const WaitingOrderEntity &order);

protected:
    QSize maximumCardSize(QSize area) const override;
    bool cardFillsMaximumHeight() const override { return true; }
    void retranslate() override;

private:
    void fill();
    void refreshButtons();
    const WaitingOrderEntity *selectedRefused() const;
    // The selected refused order's id, with the buttons held until the next reload; none when there is
    // nothing to act on.
    std::optional<QString> beginAction();

    OrdersRepository &m_orders;
    QList<WaitingOrderEntity> m_rows;
    bool m_loading = false;
    bool m_failed = false;
    QLabel *m_title;
    QLabel *m_subtitle;
    QTableWidget *m_table;
    QLabel *m_empty;
    QPushButton *m_retry;
    QPushButton *m_setAside;
};
