#include "presentation/order/menu_panel/menu_product_grid_model.h"

#include "core/localization/app_language.h"

#include <QThreadPool>

#include <numeric>
#include <utility>

void MenuProductGridModel::setProducts(const QList<MenuProductEntity> &products)
{
    QList<qsizetype> positions(products.size());
    std::iota(positions.begin(), positions.end(), qsizetype(0));
    setProducts(products, std::move(positions));
}

QList<MenuProductEntity> MenuProductGridModel::products() const
{
    QList<MenuProductEntity> shown;
    shown.reserve(m_positions.size());
    for (const qsizetype i : m_positions)
        shown.append(m_all.at(i));
    return shown;
}

void MenuProductGridModel::setProducts(const QList<MenuProductEntity> &all, QList<qsizetype> positions)
{
    // A position outside the list would be read while painting: keep only the real ones.
    positions.removeIf([size = all.size()](qsizetype i) { return i < 0 || i >= size; });
    beginResetModel();
    QList<MenuProductEntity> previous = std::exchange(m_all, all);
    m_positions = std::move(positions);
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
    return parent.isValid() ? 0 : static_cast<int>(m_positions.size());
}

QVariant MenuProductGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_positions.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return productAt(index.row()).localizedName(AppLanguage::current());
    return {};
}
