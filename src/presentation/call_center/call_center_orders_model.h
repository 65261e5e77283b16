#pragma once

#include "domain/entities/call_center_order_entity.h"
#include "presentation/call_center/call_center_view.h"

#include <QAbstractListModel>
#include <QList>

// The shown orders in their two groups, each group under a header row. Updated row by row (inserts,
// removals, moves, dataChanged), so a view keeps its selection and scroll position across updates.
class CallCenterOrdersModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { OrderIdRole = Qt::UserRole + 1, IsHeaderRole, GroupRole, UpdatedRole };

    explicit CallCenterOrdersModel(QObject *parent = nullptr);

    // The orders to show, in due-time order.
    void setOrders(const QList<CallCenterOrderEntity> &orders);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The order on that row; none for a header row or a row out of range.
    const CallCenterOrderEntity *orderAt(int row) const;
    bool isHeader(int row) const;
    // The row of the order with that id, -1 when not shown.
    int rowOf(const QString &id) const;

private:
    struct Row
    {
        QString key; // the order id, or a group's own key
        bool header = false;
        CallCenterView::Group group = CallCenterView::Group::now;
        CallCenterOrderEntity order;

        // The backend raises an order's version on every change, so the version (with what the client
        // keeps itself) stands for the whole order; comparing every field of 500 orders per live event
        // would cost more than the update it guards.
        bool sameContent(const Row &other) const
        {
            return header == other.header && group == other.group && order.version == other.order.version
                   && order.status == other.order.status
                   && order.updatedByCallCenter == other.order.updatedByCallCenter;
        }
    };

    QList<Row> m_rows;
};
