#pragma once

#include "domain/entities/held_order_entity.h"
#include "presentation/order/order_layout.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class HeldOrderItemsTable;
class HeldOrderTabBar;
class MenuCubit;
class PosKeyScope;
class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;
class MenuState;

// One list of parked orders: the saved ones or the held ones. The cashier picks an order in the tab
// row, sees its lines and opens it into the cart or deletes it. The lists belong to the controller;
// the panel only remembers which order is selected.
class HeldOrdersPanel : public QWidget
{
    Q_OBJECT
public:
    // `goToOrder` switches the home screen to the order workspace after an order was opened.
    HeldOrdersPanel(MenuCubit &cubit, StoredOrderKind kind, std::function<void()> goToOrder, QWidget *parent = nullptr);
    ~HeldOrdersPanel() override;

    void setOrderLayout(const OrderLayout &layout);
    // Switching between the two lists keeps the panel and its remembered selection; nothing is reloaded.
    void setKind(StoredOrderKind kind);
    StoredOrderKind kind() const { return m_kind; }

    // The order shown as selected, if any.
    std::optional<HeldOrderEntity> selectedOrder() const;

    HeldOrderTabBar *tabBar() const { return m_tabs; }
    HeldOrderItemsTable *itemsTable() const { return m_table; }
    QPushButton *openButton() const { return m_open; }
    QPushButton *deleteButton() const { return m_delete; }
    PosKeyScope *keyScope() const { return m_keys; }

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    const QList<HeldOrderEntity> &orders() const;
    void select(const QString &id);
    void reload();
    void refresh(bool force = false);
    void retranslate();
    void applyLayout();

    void openSelected();
    void deleteSelected();
    QCoro::Task<void> openOrder(HeldOrderEntity order, StoredOrderKind kind);
    QCoro::Task<void> deleteOrder(HeldOrderEntity order, StoredOrderKind kind);

    MenuCubit &m_cubit;
    StoredOrderKind m_kind;
    std::function<void()> m_goToOrder;
    OrderLayout m_layout;
    std::optional<QString> m_rememberedId;
    bool m_busy = false; // an order is being opened: a second one would replace its lines in the cart

    // What is on screen now, so that unrelated state changes cost nothing.
    QList<HeldOrderEntity> m_shownOrders;
    std::optional<QString> m_shownId;
    bool m_rendered = false;

    QStackedLayout *m_pages;
    QLabel *m_empty;
    QWidget *m_content;
    QVBoxLayout *m_contentLayout;
    HeldOrderTabBar *m_tabs;
    HeldOrderItemsTable *m_table;
    QWidget *m_bottomBar;
    QPushButton *m_open;
    QPushButton *m_delete;
    QLabel *m_quantity;
    QLabel *m_totalLabel;
    QLabel *m_total;
    PosKeyScope *m_keys;
};
