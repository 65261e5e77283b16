#pragma once

#include <QAbstractItemDelegate>

class MenuProductGrid;

// Paints one product tile of the grid inside its cell; the cell's share of the gaps stays empty.
class MenuProductGridDelegate : public QAbstractItemDelegate
{
    Q_OBJECT
public:
    explicit MenuProductGridDelegate(MenuProductGrid &grid);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    MenuProductGrid &m_grid;
};
