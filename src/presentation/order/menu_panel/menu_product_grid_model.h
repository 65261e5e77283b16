#pragma once

#include "domain/catalog/menu_product_entity.h"

#include <QAbstractListModel>
#include <QList>

// The products the menu grid shows, one row each: positions in a product list shared with the state
// it came from, so showing 100,000 products copies none of them.
class MenuProductGridModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // Every product of the list, in its order.
    void setProducts(const QList<MenuProductEntity> &products);
    // The products at `positions` of `all`, in that order.
    void setProducts(const QList<MenuProductEntity> &all, QList<qsizetype> positions);
    QList<MenuProductEntity> products() const;
    const MenuProductEntity &productAt(int row) const { return m_all.at(m_positions.at(row)); }

    int rowCount(const QModelIndex &parent = {}) const override;
    // The localized name (display and accessibility).
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<MenuProductEntity> m_all;
    QList<qsizetype> m_positions;
};
