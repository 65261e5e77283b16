/*
 * Lays category chips on one line and moves those that do not fit into the menu of a "More" chip.
 * The chips are children placed by hand, without a layout: relayout measures the names, asks
 * fittingCategoryCount how many fit and sets each geometry, so whatever changes names, width,
 * minimum chip width or direction has to end there. The chip list runs parallel to the category
 * list, index by index. A tap on a chip or a menu entry only emits categoryTapped; the selection
 * changes through setCategories.
 */
#include "presentation/order/menu_panel/category_chip_row.h"

#include "core/localization/app_language.h"
#include "core/localization/s.h"
#include "presentation/order/menu_panel/menu_chip.h"
#include "presentation/order/menu_panel/menu_panel_style.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace {
constexpr double chipGap = 10;
// Equals the padding MenuChip puts on both sides of its label, 2 × 14. With less, a chip sized
// here would cut its own name.
constexpr double chipPadding = 28;
constexpr double maxChipWidth = 280;

QFont chipFont()
{
    return MenuPanelStyle::font(13.5, QFont::DemiBold);
}

// A name's width as the widest of its two looks: semibold, and bold once its chip is selected.
double nameWidth(const QString &name)
{
    const QFontMetricsF semibold(chipFont());
    const QFontMetricsF bold(MenuPanelStyle::font(13.5, QFont::Bold));
    return std::max(semibold.horizontalAdvance(name), bold.horizontalAdvance(name));
}
} // namespace

// With a minimum of 96, a name 40 wide gives 68 and is raised to 96, one of 100 gives 128, and one
// of 300 is held at 280. The inner max keeps the upper bound from falling below the lower one,
// which std::clamp does not allow; a minimum above 280 then sets every chip's width.
double categoryChipWidth(double nameWidth, double minChipWidth)
{
    return std::clamp(nameWidth + chipPadding, minChipWidth, std::max(minChipWidth, maxChipWidth));
}

// Three names 60 wide at a minimum of 96 make chips of 96. In 310 all three fit, as they need 308.
// In 300 the second would need 202 plus 106 for "More", so the result is 1. An empty list gives 0.
int fittingCategoryCount(const QList<double> &nameWidths, double availableWidth, double minChipWidth)
{
    const qsizetype count = nameWidths.size();
    double sum = 0;
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0)
            sum += chipGap;
        sum += categoryChipWidth(nameWidths.at(i), minChipWidth);
        // The last category reserves nothing for "More", since no category is left for it to hold.
        const double needed = sum + (i + 1 < count ? minChipWidth + chipGap : 0);
        if (needed > availableWidth && i > 0)
            return static_cast<int>(i);
    }
    return static_cast<int>(count);
}

CategoryChipRow::CategoryChipRow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("categoryChipRow"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_more = new MenuChip(this);
    m_more->setObjectName(QStringLiteral("categoryMoreChip"));
    m_more->setTrailingIconName(QStringLiteral("expand_more"));
    m_more->setText(S::orderCategoryMore());
    m_more->hide();
    connect(m_more, &MenuChip::clicked, this, &CategoryChipRow::openMoreMenu);
}

void CategoryChipRow::setCategories(const QList<MenuCategoryEntity> &categories, std::optional<int> selectedId)
{
    const bool sameCategories = categories == m_categories;
    m_selectedId = selectedId;
    if (!sameCategories) {
        m_categories = categories;
        rebuildChips();
    }
    // Runs after any rebuild, so both lists match again. No relayout is needed: nameWidth already
    // allows for the bold look. Without a selected id every chip is deselected.
    for (qsizetype i = 0; i < m_chips.size(); ++i)
        m_chips.at(i)->setSelected(selectedId && m_categories.at(i).id == *selectedId);
}

void CategoryChipRow::setMinChipWidth(double width)
{
    if (qFuzzyCompare(width, m_minChipWidth))
        return;
    m_minChipWidth = width;
    relayout();
}

void CategoryChipRow::rebuildChips()
{
    qDeleteAll(m_chips);
    m_chips.clear();
    for (const MenuCategoryEntity &category : std::as_const(m_categories)) {
        auto *chip = new MenuChip(this);
        chip->setObjectName(QStringLiteral("categoryChip_") + QString::number(category.id));
        chip->setText(category.localizedName(AppLanguage::current()));
        chip->setLabelFont(chipFont());
        // The chip remembers only the id, and a click looks the category up in the current list.
        // If two share an id, the first is reported.
        const int id = category.id;
        connect(chip, &MenuChip::clicked, this, [this, id] {
            for (const MenuCategoryEntity &candidate : std::as_const(m_categories)) {
                if (candidate.id == id) {
                    emit categoryTapped(candidate);
                    return;
                }
            }
        });
        m_chips.append(chip);
    }
    // Chips added to a row already on screen stay hidden and unplaced until this call.
    relayout();
}

void CategoryChipRow::relayout()
{
    QList<double> widths;
    widths.reserve(m_categories.size());
    for (const MenuCategoryEntity &category : std::as_const(m_categories))
        widths.append(nameWidth(category.localizedName(AppLanguage::current())));
    m_shownCount = fittingCategoryCount(widths, width(), m_minChipWidth);

    double x = 0;
    const int top = (height() - MenuChip::chipHeight) / 2;
    for (qsizetype i = 0; i < m_chips.size(); ++i) {
        MenuChip *chip = m_chips.at(i);
        if (i >= m_shownCount) {
            chip->hide();
            continue;
        }
        // Rounded up, so that a fraction of a pixel does not cut the name.
        const int w = static_cast<int>(std::ceil(categoryChipWidth(widths.at(i), m_minChipWidth)));
        // Positions are reckoned from the start side and mirrored for right-to-left: in a row 400
        // wide, a chip of 96 at 0 lands at 304.
        chip->setGeometry(QStyle::visualRect(layoutDirection(), rect(), QRect(qRound(x), top, w, MenuChip::chipHeight)));
        chip->show();
        x += w + chipGap;
    }
    const bool needsMore = m_shownCount < m_categories.size();
    m_more->setVisible(needsMore);
    if (needsMore) {
        // At least the minimum chip width; wider when its label needs it and the row has the room.
        const int room = std::max(0, width() - qRound(x));
        // With a minimum of 96 and a label needing 110, room for 120 gives 110, room for 100 gives
        // 100, and room for 60 still gives 96.
        const int moreWidth = std::max(qRound(m_minChipWidth), std::min(m_more->sizeHint().width(), room));
        m_more->setGeometry(QStyle::visualRect(layoutDirection(), rect(),
                                               QRect(qRound(x), top, moreWidth, MenuChip::chipHeight)));
    }
}

QMenu *CategoryChipRow::buildMoreMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("categoryMoreMenu"));
    // The menu deletes itself on closing, so its pointer must not be kept beyond that. One that is
    // never opened lives until its parent row goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const MenuCategoryEntity &category : hiddenCategories()) {
        QAction *action = menu->addAction(category.localizedName(AppLanguage::current()));
        action->setCheckable(true);
        action->setChecked(m_selectedId && category.id == *m_selectedId);
        // Captures a copy of the category, so the entry does not depend on the list staying the
        // same while the menu is open.
        connect(action, &QAction::triggered, this, [this, category] { emit categoryTapped(category); });
    }
    return menu;
}

void CategoryChipRow::openMoreMenu()
{
    QMenu *menu = buildMoreMenu();
    menu->popup(m_more->mapToGlobal(QPoint(0, m_more->height() + 4)));
}

QSize CategoryChipRow::sizeHint() const
{
    return {400, MenuChip::chipHeight};
}

// Zero width lets a parent squeeze the row below its chips' total; they then move into the menu.
QSize CategoryChipRow::minimumSizeHint() const
{
    return {0, MenuChip::chipHeight};
}

void CategoryChipRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void CategoryChipRow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Only the texts are replaced, so the chips keep their selection; the new names have other
    // widths and may change how many fit.
    if (event->type() == QEvent::LanguageChange) {
        m_more->setText(S::orderCategoryMore());
        for (qsizetype i = 0; i < m_chips.size(); ++i)
            m_chips.at(i)->setText(m_categories.at(i).localizedName(AppLanguage::current()));
        relayout();
    } else if (event->type() == QEvent::LayoutDirectionChange) {
        relayout();
    }
}
