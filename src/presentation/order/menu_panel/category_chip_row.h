#pragma once

#include "domain/catalog/menu_category_entity.h"

#include <QList>
#include <QWidget>

#include <optional>

class MenuChip;
class QMenu;

// Width of one category chip: its name's width plus padding, between the minimum chip width and 280.
double categoryChipWidth(double nameWidth, double minChipWidth);

// How many categories fit on one line before a "More" chip (minChipWidth + 10 wide) that holds the rest,
// given the widths of their names. The first category is always shown, however wide.
int fittingCategoryCount(const QList<double> &nameWidths, double availableWidth, double minChipWidth);

// One line of category chips; the categories that do not fit sit behind a "More" chip's menu.
class CategoryChipRow : public QWidget
{
    Q_OBJECT
public:
    explicit CategoryChipRow(QWidget *parent = nullptr);

    void setCategories(const QList<MenuCategoryEntity> &categories, std::optional<int> selectedId);
    // clamp(scale × 96, 84, 120)
    void setMinChipWidth(double width);

    int shownCount() const { return m_shownCount; }
    QList<MenuCategoryEntity> hiddenCategories() const { return m_categories.mid(m_shownCount); }
    // The "More" chip's menu as it would open now.
    QMenu *buildMoreMenu();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void categoryTapped(const MenuCategoryEntity &category);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void rebuildChips();
    void relayout();
    void openMoreMenu();

    QList<MenuCategoryEntity> m_categories;
    std::optional<int> m_selectedId;
    double m_minChipWidth = 96;
    QList<MenuChip *> m_chips;
    MenuChip *m_more = nullptr;
    int m_shownCount = 0;
};
