#pragma once

#include "presentation/order/menu_panel/menu_product_card.h"
#include "presentation/order/order_layout.h"

#include <QListView>
#include <QSet>
#include <QTimer>

class MenuProductGridModel;

// The product grid: a list view laid out in rows of equal tiles (columns and tile shape from the
// order layout for the width it has), 14 between tiles, each tile painted by MenuProductCard.
class MenuProductGrid : public QListView
{
    Q_OBJECT
public:
    explicit MenuProductGrid(QWidget *parent = nullptr);

    MenuProductGridModel *productModel() const { return m_model; }

    void setOrderLayout(const OrderLayout &layout);
    void setCardContext(const MenuProductCard::Context &context);
    const MenuProductCard::Context &cardContext() const { return m_context; }
    void setEmptyText(const QString &text);
    QString emptyText() const { return m_emptyText; }

    // Geometry for the width the grid has now.
    int columns() const { return m_columns; }
    double tileWidth() const { return m_tileWidth; }
    double tileHeight() const { return m_tileHeight; }
    double availableWidth() const;
    // Where the tile of `row` is painted, in viewport coordinates.
    QRectF tileRect(int row) const;
    // The tile of `row` within its cell (the cell holds the tile and its share of the gaps).
    QRectF tileInCell(const QRect &cell, int row) const;
    // The row whose tile (not the gap around it) holds `point`, or -1.
    int rowAtTile(const QPoint &point) const;

    int hoveredRow() const { return m_hoveredRow; }
    int pressedRow() const { return m_pressedRow; }
    // Called by the delegate for tiles whose picture is still on its way.
    void noteLoadingTile(int row) { m_loadingRows.insert(row); }

signals:
    void productActivated(int row);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void updateGeometries() override;

private:
    void recomputeGeometry();
    void setHoveredRow(int row);
    void updateRow(int row);

    MenuProductGridModel *m_model = nullptr;
    OrderLayout m_layout = OrderLayout::fromSize(1440, 900);
    MenuProductCard::Context m_context;
    QString m_emptyText;
    int m_columns = 1;
    int m_cellWidth = 1;
    int m_cellHeight = 1;
    double m_tileWidth = 0;
    double m_tileHeight = 0;
    int m_hoveredRow = -1;
    int m_pressedRow = -1;
    QSet<int> m_loadingRows;
    QTimer m_spinnerTimer;
};
