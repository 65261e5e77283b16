#pragma once

#include "domain/catalog/menu_product_entity.h"

#include <QAbstractListModel>
#include <QList>

// The products the menu grid shows, one row each. The list is shared with the state it came from,
// so handing over 20,000 products copies nothing.
class MenuProductGridModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setProducts(const QList<MenuProductEntity> &products);
    const QList<MenuProductEntity> &products() const { return m_products; }
    const MenuProductEntity &productAt(int row) const { return m_products.at(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    // The localized name (display and accessibility).
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<MenuProductEntity> m_products;
};
