/*
 * Presents one page of orders to a tree view. The internal id of an index tells the levels apart:
 * index() writes it, and parent(), rowCount(), data() and flags() decide by it. The unfolded order
 * is remembered by its number, not its row, and rowOf() finds the row when a change must be
 * signalled. Texts and badge tones come from ReportFormat at each request, so nothing translated
 * is stored.
 */
#include "presentation/reports/report_orders_model.h"

#include "core/localization/s.h"
#include "core/theme/app_colors.h"
#include "presentation/reports/report_formats.h"

#include <QColor>
#include <QSize>

namespace {
// Child rows carry their order's row + 1 as internal id; order rows carry 0.
constexpr quintptr topLevel = 0;
// Background of the unfolded order's row, returned by data().
constexpr QRgb unfoldedTint = 0xFFEAF2FB;
QString displayText(const OrderHistoryOrderEntity &order, int column)
{
    switch (column) {
    case ReportOrdersModel::orderColumn:
        return ReportFormat::shortOrderNumber(order.orderNumber);
    case ReportOrdersModel::statusColumn:
        return ReportFormat::statusBadge(order.status, order.refundStatus).text;
    case ReportOrdersModel::itemsColumn:
        return QString::number(order.totalItems);
    case ReportOrdersModel::quantityColumn:
        return ReportFormat::quantity(order.totalQuantity);
    case ReportOrdersModel::totalColumn:
        return ReportFormat::money(order.totalPrice);
    default:
        return {};
    }
}

} // namespace

ReportOrdersModel::ReportOrdersModel(QObject *parent) : QAbstractItemModel(parent) {}

void ReportOrdersModel::setOrders(const QList<OrderHistoryOrderEntity> &orders)
{
    // The last row passed to Qt is inclusive, so an empty list would give -1; both halves are
    // skipped in that case. m_unfolded is left alone, so an order that is also on the new page
    // keeps its tint.
    if (!m_orders.isEmpty()) {
        beginRemoveRows({}, 0, static_cast<int>(m_orders.size()) - 1);
        m_orders.clear();
        endRemoveRows();
    }
    if (!orders.isEmpty()) {
        beginInsertRows({}, 0, static_cast<int>(orders.size()) - 1);
        m_orders = orders;
        endInsertRows();
    }
}

std::optional<int> ReportOrdersModel::rowOf(const QString &orderNumber) const
{
    // A linear search; the first row wins if a number occurs twice.
    for (int row = 0; row < m_orders.size(); ++row) {
        if (m_orders[row].orderNumber == orderNumber)
            return row;
    }
    return std::nullopt;
}

void ReportOrdersModel::emitRowChanged(int row)
{
    emit dataChanged(index(row, 0), index(row, columnCount_ - 1));
}

void ReportOrdersModel::setUnfolded(const std::optional<QString> &orderNumber)
{
    if (orderNumber == m_unfolded)
        return;
    const std::optional<int> before = m_unfolded ? rowOf(*m_unfolded) : std::nullopt;
    // Set before the signals, because a view may call data() while it handles them. A number that
    // is not on this page sends no signal, but its row is tinted once setOrders() brings it.
    m_unfolded = orderNumber;
    if (before)
        emitRowChanged(*before);
    if (const std::optional<int> after = orderNumber ? rowOf(*orderNumber) : std::nullopt)
        emitRowChanged(*after);
}

void ReportOrdersModel::setDetailHeight(int height)
{
    if (height == m_detailHeight)
        return;
    m_detailHeight = height;
    if (const std::optional<int> row = m_unfolded ? rowOf(*m_unfolded) : std::nullopt) {
        // The panel row hangs under column 0 of its order. Only the size hint is reported, so the
        // view needs to ask for nothing else again.
        const QModelIndex detail = index(0, 0, index(*row, 0));
        emit dataChanged(detail, detail, {Qt::SizeHintRole});
    }
}

QModelIndex ReportOrdersModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= columnCount_)
        return {};
    if (!parent.isValid())
        return row < m_orders.size() ? createIndex(row, column, topLevel) : QModelIndex();
    // Only column 0 of an order row has a child, and only one; panel rows have none.
    if (parent.internalId() != topLevel || row != 0 || parent.column() != 0)
        return {};
    // The + 1 keeps the child of row 0 apart from topLevel: the child of row 3 carries 4, and
    // parent() turns that back into row 3.
    return createIndex(0, column, static_cast<quintptr>(parent.row()) + 1);
}

QModelIndex ReportOrdersModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == topLevel)
        return {};
    // The parent is in column 0, matching the only column for which index() gives out children.
    return createIndex(static_cast<int>(child.internalId() - 1), 0, topLevel);
}

int ReportOrdersModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return static_cast<int>(m_orders.size());
    // Every order reports its panel row, folded or not; hiding it is up to the view.
    if (parent.internalId() == topLevel && parent.column() == 0)
        return 1;
    return 0;
}

int ReportOrdersModel::columnCount(const QModelIndex &) const
{
    return columnCount_;
}

QVariant ReportOrdersModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // A panel row has no text of its own; it answers only these two roles.
    if (index.internalId() != topLevel) {
        if (role == DetailRowRole)
            return true;
        if (role == Qt::SizeHintRole)
            return QSize(0, m_detailHeight);
        return {};
    }
    // An index kept from a longer page may point past the end of the current one.
    if (index.row() >= m_orders.size())
        return {};
    const OrderHistoryOrderEntity &order = m_orders[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return displayText(order, index.column());
    case Qt::ToolTipRole:
        // The cell shows a shortened number, so the tooltip gives the full one.
        return index.column() == orderColumn ? QVariant(order.orderNumber) : QVariant();
    case Qt::TextAlignmentRole:
        if (index.column() == itemsColumn || index.column() == quantityColumn)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        // Qt's delegates mirror leading and trailing alignment in a right-to-left layout, so the
        // totals stay at the far edge of their column.
        if (index.column() == totalColumn)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignTrailing | Qt::AlignVCenter));
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeading | Qt::AlignVCenter));
    case Qt::BackgroundRole:
        if (m_unfolded && *m_unfolded == order.orderNumber)
            return AppColors::color(unfoldedTint);
        return {};
    case OrderNumberRole:
        return order.orderNumber;
    case BadgeToneRole:
        if (index.column() == statusColumn)
            return static_cast<int>(ReportFormat::statusBadge(order.status, order.refundStatus).tone);
        return {};
    case DetailRowRole:
        return false;
    default:
        return {};
    }
}

QVariant ReportOrdersModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    // The same alignments as in data(), so that each title stands over its values; change both
    // together.
    if (role == Qt::TextAlignmentRole) {
        if (section == itemsColumn || section == quantityColumn)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        if (section == totalColumn)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignTrailing | Qt::AlignVCenter));
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeading | Qt::AlignVCenter));
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case orderColumn:
        return S::reportsColOrder();
    case statusColumn:
        return S::reportsColStatus();
    case itemsColumn:
        return S::reportsColItems();
    case quantityColumn:
        return S::reportsColQty();
    case totalColumn:
        return S::reportsColTotal();
    default:
        return {};
    }
}

Qt::ItemFlags ReportOrdersModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The panel row is enabled but can't be selected, so a selection holds only orders.
    if (index.internalId() != topLevel)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void ReportOrdersModel::retranslate()
{
    emit headerDataChanged(Qt::Horizontal, 0, columnCount_ - 1);
    // The status texts are translated too, so the order rows are reported along with the header.
    // An empty page has no last row to name.
    if (!m_orders.isEmpty())
        emit dataChanged(index(0, 0), index(static_cast<int>(m_orders.size()) - 1, columnCount_ - 1));
}
