/*
 * Shows the lines of a held order as a read-only table that fills its width. setRows() supplies
 * the content and setOrderLayout() the sizes; the two are independent, so either can change
 * without the other. Column widths are worked out by hand in fitColumns(), which runs after each
 * layout change and each resize.
 */
#include "presentation/held_orders/held_order_items_table.h"

#include "core/localization/s.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"

#include <QHeaderView>

#include <array>
#include <cmath>

namespace {
// One fixed-width column plus one for each entry in shares. The cells in setRows() and the labels
// in retranslate() follow the same count and order, so a new column means changing all of them.
constexpr int columns = 5;
// Shares of the width left after the first column.
constexpr std::array<int, 4> shares{4, 2, 1, 2};
} // namespace

HeldOrderItemsTable::HeldOrderItemsTable(QWidget *parent) : QTableWidget(0, columns, parent)
{
    setObjectName(QStringLiteral("heldOrderItems"));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    // Together with eliding this keeps a long item name on one line, cut with an ellipsis; its
    // tooltip holds the whole name.
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setShowGrid(false);
    setFrameShape(QFrame::NoFrame);
    // No sideways scrolling is needed, as fitColumns() makes the widths add up to the visible
    // width.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    // Fixed stops the user from dragging column borders, while setColumnWidth() still works.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    horizontalHeader()->setFont(AppTheme::font(13, QFont::DemiBold));
    setFont(AppTheme::font(14));
    // Rows are separated by thin lines; the header sits on a pale band.
    setStyleSheet(QString(QStringLiteral(
                              "QTableWidget { background: white; border: none; color: %1; }"
                              "QTableWidget::item { border: none; border-bottom: 1px solid %2; padding: 0 8px; }"
                              "QHeaderView::section { background: %3; color: %4; border: none;"
                              " border-bottom: 1px solid %2; padding: 0 8px; }"))
                      .arg(AppColors::css(AppColors::textMain), AppColors::css(AppColors::border),
                           AppColors::css(AppColors::inkOverlay(AppColors::Ink::hover)),
                           AppColors::css(AppColors::textSecondary)));
    retranslate();
    // Applies the default layout, so the table has usable sizes before a caller sets one.
    setOrderLayout(m_layout);
}

void HeldOrderItemsTable::setOrderLayout(const OrderLayout &layout)
{
    m_layout = layout;
    const int rowHeight = static_cast<int>(std::lround(m_layout.scaled(48, 42, 54)));
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    horizontalHeader()->setFixedHeight(static_cast<int>(std::lround(m_layout.scaled(44, 40, 48))));
    // The first column's width depends on the layout, so the others must be shared out again.
    fitColumns();
}

void HeldOrderItemsTable::setRows(const QList<HeldOrderRow> &rows)
{
    // An unchanged list is not rebuilt, which spares creating five new items for each row.
    if (rows == m_rows && rowCount() == rows.size())
        return;
    m_rows = rows;
    // Shrinking the count deletes the surplus rows with their items; in the rows that stay,
    // setItem() takes ownership and deletes the item it replaces.
    setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const HeldOrderRow &row = rows.at(r);
        const std::array<QString, columns> cells{row.number, row.item, row.price, row.quantity, row.subtotal};
        for (int c = 0; c < columns; ++c) {
            auto *item = new QTableWidgetItem(cells.at(static_cast<size_t>(c)));
            item->setTextAlignment(Qt::AlignLeading | Qt::AlignVCenter);
            // Enabled alone: the cell is drawn normally but can be neither selected nor edited.
            item->setFlags(Qt::ItemIsEnabled);
            if (c == 1)
                item->setToolTip(row.item);
            setItem(r, c, item);
        }
    }
}

void HeldOrderItemsTable::retranslate()
{
    setHorizontalHeaderLabels({S::savedOrdersColNo(), S::savedOrdersColItem(), S::savedOrdersColPrice(),
                               S::savedOrdersColQty(), S::savedOrdersColSubtotal()});
}

// A scroll area gets this event for its viewport, so the columns are also refitted when the
// vertical scroll bar appears or goes away.
void HeldOrderItemsTable::resizeEvent(QResizeEvent *event)
{
    QTableWidget::resizeEvent(event);
    fitColumns();
}

// With a viewport of 556 and a first column of 56, 500 is left for 9 shares: 222, 111 and 55 after
// rounding down, and the last column takes the remaining 112 instead of 111.
void HeldOrderItemsTable::fitColumns()
{
    const int first = static_cast<int>(std::lround(m_layout.scaled(56, 48, 64)));
    // A viewport narrower than the first column leaves zero for the others, not a negative width.
    const int rest = std::max(0, viewport()->width() - first);
    int total = 0;
    for (int share : shares)
        total += share;
    setColumnWidth(0, first);
    int used = 0;
    for (int i = 0; i < static_cast<int>(shares.size()); ++i) {
        // The last column takes what rounding left over, so the row always fills the width.
        const int width = i + 1 == static_cast<int>(shares.size()) ? rest - used : rest * shares.at(static_cast<size_t>(i)) / total;
        setColumnWidth(i + 1, width);
        used += width;
    }
}
