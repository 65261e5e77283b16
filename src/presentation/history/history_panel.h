#pragma once

#include "presentation/history/history_cubit.h"
#include "presentation/order/order_layout.h"
#include "presentation/order/printing/order_receipt.h"

#include <QCoroTask>
#include <QMap>
#include <QSet>
#include <QWidget>

#include <functional>

class AuthSessionHolder;
class HistoryOrderCard;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// What the history page is built with: the orders repository, the session for the receipt's branch
// and cashier, and the receipt printer of the printing chain.
struct HistoryPanelDeps
{
    OrdersRepository &orders;
    AuthSessionHolder &session;
    std::function<QCoro::Task<bool>(Qt::LayoutDirection, OrderReceipt)> printReceipt;
};

// The "Order History" destination: a summary of the period, search and status filter, and the
// orders as cards that unfold into their lines, with refunds and receipt reprints.
class HistoryPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int summaryRowWidth = 860;

    HistoryPanel(HistoryPanelDeps deps, const OrderLayout &layout, std::function<void()> onBack,
                 QWidget *parent = nullptr);
    ~HistoryPanel() override;

    void setOrderLayout(const OrderLayout &layout) { m_layout = layout; }
    HistoryCubit &cubit() { return *m_cubit; }
    HistoryOrderCard *card(const QString &orderNumber) const { return m_cards.value(orderNumber); }
    bool isPrinting(const QString &orderNumber) const { return m_printing.contains(orderNumber); }

    // The footer's print button: once per order at a time.
    QCoro::Task<> reprint(QString orderNumber);
    // The footer's refund buttons: the dialog, then the refund.
    QCoro::Task<> refund(bool all, QString orderNumber);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void render(const HistoryState &state);
    void renderCards(const HistoryState &state);
    void layOutSummary();
    void showNotice(const HistoryState &state);

    HistoryPanelDeps m_deps;
    OrderLayout m_layout;
    std::function<void()> m_onBack;
    HistoryCubit *m_cubit;
    QSet<QString> m_printing;
    int m_lastNotice = 0;

    QLabel *m_date;
    QWidget *m_summary;
    QGridLayout *m_summaryGrid;
    QList<QWidget *> m_summaryCards;
    QList<QLabel *> m_summaryValues;
    QLineEdit *m_search;
    QToolButton *m_status;
    QWidget *m_spinner;
    QWidget *m_message;
    QLabel *m_messageText;
    QScrollArea *m_scroll;
    QVBoxLayout *m_list;
    QWidget *m_pager;
    QLabel *m_pageOf;
    QPushButton *m_previous;
    QPushButton *m_next;
    QWidget *m_overlay;
    QLabel *m_empty;
    QStringList m_cardOrder;
    QMap<QString, HistoryOrderCard *> m_cards;
};
