/*
 * Turns a flat list of orders into grouped rows and brings the displayed rows to that state in
 * small steps. `setOrders` first builds the complete target list, then removes rows that are gone,
 * then walks the target from top to bottom, inserting, moving or refreshing rows until both lists
 * match. The read methods answer from `m_rows` alone, so each change to it is paired with the
 * model signal that tells views about it.
 */
#include "presentation/call_center/call_center_orders_model.h"

#include "core/localization/s.h"

#include <QSet>

CallCenterOrdersModel::CallCenterOrdersModel(QObject *parent) : QAbstractListModel(parent) {}

void CallCenterOrdersModel::setOrders(const QList<CallCenterOrderEntity> &given)
{
    // A row per id: the moves below assume every key appears once.
    QList<CallCenterOrderEntity> orders;
    orders.reserve(given.size());
    QSet<QString> ids;
    for (const CallCenterOrderEntity &order : given) {
        // Orders without an id are dropped, and of several with the same id the first one wins.
        if (!order.id.isEmpty() && !ids.contains(order.id)) {
            ids.insert(order.id);
            orders.append(order);
        }
    }
    QList<Row> next;
    // Two extra places for the group headers.
    next.reserve(orders.size() + 2);
    for (const CallCenterView::Group group : {CallCenterView::Group::now, CallCenterView::Group::later}) {
        bool headed = false;
        for (const CallCenterOrderEntity &order : orders) {
            if (CallCenterView::groupOf(order) != group)
                continue;
            // The header is added with the group's first order, so an empty group shows no header.
            if (!headed) {
                // Ids come from the backend; the control characters keep a group key apart from any id.
                next.append(Row{QChar(u'\u0001') + (group == CallCenterView::Group::now ? QStringLiteral("now")
                                                                                     : QStringLiteral("later")),
                                true, group, {}});
                headed = true;
            }
            next.append(Row{order.id, false, group, order});
        }
    }

    // Rows that go: removed from the bottom, in contiguous runs.
    QSet<QString> nextKeys;
    nextKeys.reserve(next.size());
    for (const Row &row : next)
        nextKeys.insert(row.key);
    // Working upwards leaves the indexes still to be checked unchanged. With rows now, A, B,
    // later, C and only now and A staying, one run 2 to 4 is removed and the scan resumes at row
    // 1.
    for (int last = static_cast<int>(m_rows.size()) - 1; last >= 0;) {
        if (nextKeys.contains(m_rows.at(last).key)) {
            --last;
            continue;
        }
        int first = last;
        while (first > 0 && !nextKeys.contains(m_rows.at(first - 1).key))
            --first;
        beginRemoveRows(QModelIndex(), first, last);
        m_rows.remove(first, last - first + 1);
        endRemoveRows();
        last = first - 1;
    }

    // Then the rows in their new order: moved, inserted in runs, or changed in place.
    QSet<QString> currentKeys;
    currentKeys.reserve(m_rows.size());
    for (const Row &row : m_rows)
        currentKeys.insert(row.key);
    // Before each step, rows 0 to i - 1 already match `next`, and every remaining row has a key
    // that occurs in `next`. Once the loop ends, both lists therefore have the same length and
    // order.
    for (int i = 0; i < next.size(); ++i) {
        const Row &wanted = next.at(i);
        if (i < m_rows.size() && m_rows.at(i).key == wanted.key) {
            if (!m_rows.at(i).sameContent(wanted)) {
                m_rows[i] = wanted;
                emit dataChanged(index(i), index(i));
            }
            continue;
        }
        // A key not shown yet starts an insertion; the run extends over directly following new
        // keys so that views get one signal for all of them.
        if (!currentKeys.contains(wanted.key)) {
            int end = i + 1;
            while (end < next.size() && !currentKeys.contains(next.at(end).key))
                ++end;
            beginInsertRows(QModelIndex(), i, end - 1);
            for (int k = i; k < end; ++k) {
                m_rows.insert(k, next.at(k));
                currentKeys.insert(next.at(k).key);
            }
            endInsertRows();
            // The loop's own increment then continues at `end`, the first row after the run.
            i = end - 1;
            continue;
        }
        // The search needs no bounds check: the key is in `m_rows`, and it can't be above i, where
        // the rows match other keys.
        int from = i + 1;
        while (m_rows.at(from).key != wanted.key)
            ++from;
        // `from` is always greater than i, so this is a move upwards, for which the destination is
        // simply i. Going from A, B, C to C, A, B takes a single move from 2 to 0, after which A
        // and B match in place.
        beginMoveRows(QModelIndex(), from, from, QModelIndex(), i);
        m_rows.move(from, i);
        endMoveRows();
        // A moved order may have changed too, for example its group, and a move alone doesn't make
        // views read the data again.
        if (!m_rows.at(i).sameContent(wanted)) {
            m_rows[i] = wanted;
            emit dataChanged(index(i), index(i));
        }
    }
}

int CallCenterOrdersModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant CallCenterOrdersModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        if (row.header)
            return row.group == CallCenterView::Group::now ? S::callCenterNow() : S::callCenterLater();
        return row.order.reference;
    case OrderIdRole: return row.header ? QVariant() : QVariant(row.order.id);
    case IsHeaderRole: return row.header;
    case GroupRole: return static_cast<int>(row.group);
    case UpdatedRole: return !row.header && row.order.updatedByCallCenter;
    default: return {};
    }
}

Qt::ItemFlags CallCenterOrdersModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (m_rows.at(index.row()).header)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

const CallCenterOrderEntity *CallCenterOrdersModel::orderAt(int row) const
{
    if (row < 0 || row >= m_rows.size() || m_rows.at(row).header)
        return nullptr;
    // Points into `m_rows`, so it must not be kept across a call to `setOrders`.
    return &m_rows.at(row).order;
}

bool CallCenterOrdersModel::isHeader(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows.at(row).header;
}

int CallCenterOrdersModel::rowOf(const QString &id) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (!m_rows.at(i).header && m_rows.at(i).key == id)
            return i;
    }
    return -1;
}
