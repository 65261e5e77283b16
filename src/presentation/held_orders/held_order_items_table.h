#pragma once

#include "presentation/held_orders/held_order_view.h"
#include "presentation/order/order_layout.h"

#include <QTableWidget>

// The lines of the selected parked order under the header "No, Item, Price, Qty, Subtotal": a fixed
// first column, the others sharing the rest as 4 : 2 : 1 : 2.
class HeldOrderItemsTable : public QTableWidget
{
    Q_OBJECT
public:
    explicit HeldOrderItemsTable(QWidget *parent = nullptr);

    void setOrderLayout(const OrderLayout &layout);
    void setRows(const QList<HeldOrderRow> &rows);
    QList<HeldOrderRow> rows() const { return m_rows; }
    // Reads the header texts again.
    void retranslate();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitColumns();

    OrderLayout m_layout;
    QList<HeldOrderRow> m_rows;
};
