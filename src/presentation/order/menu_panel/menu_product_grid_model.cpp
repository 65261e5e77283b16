#include "presentation/order/menu_panel/menu_product_grid_model.h"

#include "core/localization/app_language.h"

#include <QThreadPool>

#include <utility>

void MenuProductGridModel::setProducts(const QList<MenuProductEntity> &products)
{
    beginResetModel();
    QList<MenuProductEntity> previous = std::exchange(m_products, products);
    endResetModel();
    // Freeing 20,000 products takes milliseconds; the pool does it while the new list is painted.
    // Their texts are shared with the state, which is safe: the reference counts are atomic.
    if (previous.size() > 256 && !previous.isDetached())
        previous.clear(); // still shared elsewhere: dropping our reference is all there is to do
    else if (previous.size() > 256)
        QThreadPool::globalInstance()->start([dropped = std::move(previous)]() mutable { dropped.clear(); });
}

int MenuProductGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_products.size());
}

QVariant MenuProductGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_products.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return m_products.at(index.row()).localizedName(AppLanguage::current());
    return {};
}
