/*
 * Shows the products as a wrapping list view whose cells are sized from the viewport width, and
 * turns taps on tiles into an activation signal. A new width or order layout leads to fresh cell
 * and tile sizes, which painting, hit testing and the delegate then share. Hover and press are
 * kept as row numbers, so they hold just for the current model content and are dropped on a reset.
 * Tiles with pictures on the way register themselves while being painted, and a timer repaints
 * them until none registers again.
 */
#include "presentation/order/menu_panel/menu_product_grid.h"

#include "core/theme/app_colors.h"
#include "presentation/order/menu_panel/menu_panel_style.h"
#include "presentation/order/menu_panel/menu_product_grid_delegate.h"
#include "presentation/order/menu_panel/menu_product_grid_model.h"
#include "presentation/order/menu_panel/order_image_cache.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

MenuProductGrid::MenuProductGrid(QWidget *parent) : QListView(parent), m_model(new MenuProductGridModel(this))
{
    setObjectName(QStringLiteral("menuProductGrid"));
    setModel(m_model);
    setItemDelegate(new MenuProductGridDelegate(*this));
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    // 20,000 tiles are laid out a few thousand at a time between paints, so a new result shows at once.
    setLayoutMode(QListView::Batched);
    setBatchSize(2000);
    setMovement(QListView::Static);
    setSpacing(0);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Taps must not take the focus from the search field the cashier types in.
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Always on, so the width the tiles are computed for never changes with the content.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(40);

    m_spinnerTimer.setInterval(60);
    connect(&m_spinnerTimer, &QTimer::timeout, this, [this] {
        // The set is emptied before the repaints are asked for. A tile that is still loading
        // enters itself again when painted, while one that has finished or scrolled out of view
        // does not, so the timer stops by itself on a later tick with an empty set.
        const QSet<int> rows = std::exchange(m_loadingRows, {});
        if (rows.isEmpty()) {
            m_spinnerTimer.stop();
            return;
        }
        for (int row : rows)
            updateRow(row);
    });
    OrderImageCache &cache = OrderImageCache::shared();
    // A picture that arrives changes at most the tiles on screen.
    connect(&cache, &OrderImageCache::imageReady, viewport(), qOverload<>(&QWidget::update));
    connect(&cache, &OrderImageCache::imageFailed, viewport(), qOverload<>(&QWidget::update));
    connect(&cache, &OrderImageCache::coverReady, viewport(), qOverload<>(&QWidget::update));
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // Row numbers from the old content would point at other products. Clearing the pressed row
        // also means that a press begun before the reset cannot activate a product of the new
        // result.
        m_hoveredRow = -1;
        m_pressedRow = -1;
        m_loadingRows.clear();
    });
}

void MenuProductGrid::setOrderLayout(const OrderLayout &layout)
{
    if (layout == m_layout)
        return;
    m_layout = layout;
    recomputeGeometry();
}

void MenuProductGrid::setCardContext(const MenuProductCard::Context &context)
{
    if (context.channelId == m_context.channelId && context.pricesIncludeTax == m_context.pricesIncludeTax
        && context.imageHeight == m_context.imageHeight)
        return;
    m_context = context;
    viewport()->update();
}

void MenuProductGrid::setEmptyText(const QString &text)
{
    if (text == m_emptyText)
        return;
    m_emptyText = text;
    viewport()->update();
}

double MenuProductGrid::availableWidth() const
{
    return viewport()->width();
}

void MenuProductGrid::recomputeGeometry()
{
    const double x = availableWidth();
    m_columns = m_layout.gridColumns(x);
    // Whole-pixel cells; the tiles share what is left after the gaps. The view wraps a cell that ends
    // exactly at the edge, so the row keeps one pixel spare.
    m_cellWidth = std::max(1, static_cast<int>(std::floor(std::max(x - 1, 1.0) / m_columns)));
    const double rowWidth = static_cast<double>(m_cellWidth) * m_columns;
    // A viewport of 1000 with 4 columns and a gap of 14 gives cells of floor(999 / 4) = 249 and a
    // row of 996. The three gaps take 42, which leaves tiles of 954 / 4 = 238.5.
    m_tileWidth = std::max(1.0, (rowWidth - (m_columns - 1) * OrderLayout::gridGap) / m_columns);
    m_tileHeight = m_tileWidth / m_layout.gridChildAspectRatio(x);
    m_cellHeight = std::max(1, static_cast<int>(std::ceil(m_tileHeight + OrderLayout::gridGap)));
    MenuProductCard::Context context = m_context;
    context.imageHeight = m_layout.productImageHeight();
    // Goes through the setter so that the viewport is repainted if the picture height changed, and
    // left alone if not.
    setCardContext(context);
    const QSize cell(m_cellWidth, m_cellHeight);
    // Setting the grid size makes the view lay out its items again, so an unchanged cell is
    // skipped.
    if (gridSize() != cell)
        setGridSize(cell);
}

QRectF MenuProductGrid::tileInCell(const QRect &cell, int row) const
{
    // In the example of 249-wide cells and 238.5-wide tiles, column 1 is shifted by 3.5 and starts
    // at 252.5, exactly 14 after the first tile ends. Column 3 is shifted by 10.5 and ends flush
    // with its cell. Right to left, the same shift is taken from the cell's right edge.
    const int column = m_columns > 0 ? row % m_columns : 0;
    // Cells are equal; the gap between two tiles is taken from both, column by column.
    const double shift = column * OrderLayout::gridGap / m_columns;
    const double left = layoutDirection() == Qt::RightToLeft ? cell.left() + m_cellWidth - m_tileWidth - shift
                                                             : cell.left() + shift;
    return {left, static_cast<double>(cell.top()), m_tileWidth, m_tileHeight};
}

QRectF MenuProductGrid::tileRect(int row) const
{
    return tileInCell(visualRect(m_model->index(row)), row);
}

int MenuProductGrid::rowAtTile(const QPoint &point) const
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return -1;
    // indexAt answers for the whole cell, gap included, so the point is tested against the tile
    // itself.
    return tileRect(index.row()).contains(QPointF(point)) ? index.row() : -1;
}

void MenuProductGrid::updateRow(int row)
{
    // Accepts -1 and rows beyond the end, so callers can pass a former hovered or pressed row
    // without checking it.
    if (row >= 0 && row < m_model->rowCount())
        viewport()->update(visualRect(m_model->index(row)));
}

void MenuProductGrid::setHoveredRow(int row)
{
    if (row == m_hoveredRow)
        return;
    const int old = std::exchange(m_hoveredRow, row);
    updateRow(old);
    updateRow(row);
    viewport()->setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void MenuProductGrid::resizeEvent(QResizeEvent *event)
{
    // The cell size must be settled before the base class handles the resize, so that it works
    // with the new columns.
    recomputeGeometry();
    QListView::resizeEvent(event);
}

void MenuProductGrid::updateGeometries()
{
    // The base class sets the scroll range from the content alone, so the extra room has to be
    // added after it. With a layout narrower than 1600 the extra is 16 - 14 = 2: content of 1000
    // in a viewport of 600 scrolls to 402 instead of 400.
    QListView::updateGeometries();
    // Room below the last row: the bottom padding, of which the last row's own gap is a part.
    const int extra = static_cast<int>(m_layout.width >= 1600 ? 20 : 16) - static_cast<int>(OrderLayout::gridGap);
    if (m_model->rowCount() > 0 && extra > 0) {
        QScrollBar *bar = verticalScrollBar();
        const int contentHeight = contentsSize().height();
        if (contentHeight + extra > viewport()->height())
            bar->setRange(0, contentHeight + extra - viewport()->height());
    }
}

void MenuProductGrid::paintEvent(QPaintEvent *event)
{
    if (m_model->rowCount() == 0) {
        QPainter painter(viewport());
        painter.setFont(MenuPanelStyle::font(15, QFont::Medium));
        painter.setPen(AppColors::color(AppColors::textSecondary));
        painter.drawText(viewport()->rect(), Qt::AlignCenter | Qt::TextWordWrap, m_emptyText);
        return;
    }
    // This runs the delegate, which fills the set of loading rows, so the timer can be started
    // only afterwards.
    QListView::paintEvent(event);
    if (!m_loadingRows.isEmpty() && !m_spinnerTimer.isActive())
        m_spinnerTimer.start();
}

void MenuProductGrid::mouseMoveEvent(QMouseEvent *event)
{
    setHoveredRow(rowAtTile(event->position().toPoint()));
    QListView::mouseMoveEvent(event);
}

void MenuProductGrid::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressedRow = rowAtTile(event->position().toPoint());
        updateRow(m_pressedRow);
    }
    QListView::mousePressEvent(event);
}

void MenuProductGrid::mouseReleaseEvent(QMouseEvent *event)
{
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // The pressed row is cleared before the signal goes out, so a slot already sees the grid at
    // rest. Activation needs press and release on the same tile; sliding to another tile or into a
    // gap cancels it.
    const int pressed = std::exchange(m_pressedRow, -1);
    updateRow(pressed);
    if (pressed >= 0 && pressed == rowAtTile(event->position().toPoint()))
        emit productActivated(pressed);
}

void MenuProductGrid::leaveEvent(QEvent *event)
{
    setHoveredRow(-1);
    QListView::leaveEvent(event);
}
