#pragma once

#include "domain/history/order_history_entities.h"

#include <QAbstractItemModel>
#include <QList>
#include <QString>

#include <optional>

// The orders of one reports page as a tree of two levels: each order is a row of five columns
// (order, status, items, quantity, total) with one child row, the unfolded panel, which the view
// shows only for the order that is unfolded.
class ReportOrdersModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Column { orderColumn, statusColumn, itemsColumn, quantityColumn, totalColumn, columnCount_ };
    enum Role {
        OrderNumberRole = Qt::UserRole + 1,
        BadgeToneRole, // ReportFormat::BadgeTone as int, status column only
        DetailRowRole  // true on the child row
    };

    explicit ReportOrdersModel(QObject *parent = nullptr);

    // Replaces the page row by row: the old rows are removed, the new ones inserted.
    void setOrders(const QList<OrderHistoryOrderEntity> &orders);
    const QList<OrderHistoryOrderEntity> &orders() const { return m_orders; }
    // The tinted row; only its row and the previous one change.
    void setUnfolded(const std::optional<QString> &orderNumber);
    std::optional<int> rowOf(const QString &orderNumber) const;
    // Height of the unfolded panel's row, given by the view's panel widget.
    void setDetailHeight(int height);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Header texts follow the language.
    void retranslate();

private:
    void emitRowChanged(int row);

    QList<OrderHistoryOrderEntity> m_orders;
    std::optional<QString> m_unfolded;
    int m_detailHeight = 0;
};
