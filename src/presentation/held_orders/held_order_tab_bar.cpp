/*
 * Lays out one tab per order for as many orders as fit and gathers the others in a drop-down menu
 * behind a last tab. setFit and setTabs store their input and call rebuild, which discards the
 * buttons and creates new ones; placeButtons then only sets their geometry. A resize repeats the
 * full rebuild just when HeldOrderTabFit::visibleCount gives another number. Clicking a tab or a
 * menu entry leaves m_selectedId alone: it emits tabSelected, and the owner is expected to answer
 * with setTabs.
 */
#include "presentation/held_orders/held_order_tab_bar.h"

#include "core/localization/s.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icon.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>

#include <cmath>

namespace {

constexpr int rowPadding = 4; // above and below the tabs: the row is t + 8 high
constexpr int textInset = 14;

// Both states have a 1px border, transparent when unselected, so the text keeps its place when the
// selection moves. Chained arg calls fill the lowest markers still left, so their order must
// follow the numbering.
QString tabStyleSheet(bool selected)
{
    if (selected) {
        return QString(QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %2;"
                                      " border-radius: 10px; padding: 0 %3px; }"))
            .arg(AppColors::css(AppColors::textMain), AppColors::css(AppColors::border))
            .arg(textInset);
    }
    return QString(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid transparent;"
                                  " border-radius: 10px; padding: 0 %2px; }"
                                  "QPushButton:hover { background: %3; }"
                                  "QPushButton:pressed { background: %4; }"))
        .arg(AppColors::css(AppColors::textSecondary))
        .arg(textInset)
        .arg(AppColors::css(AppColors::inkOverlay(AppColors::Ink::hover)),
             AppColors::css(AppColors::inkOverlay(AppColors::Ink::pressed)));
}

void styleTab(QPushButton *button, bool selected)
{
    button->setStyleSheet(tabStyleSheet(selected));
    button->setFont(AppTheme::font(14, selected ? QFont::Bold : QFont::Normal));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    if (selected) {
        // Raised: the selected tab lifts off the row.
        auto *shadow = new QGraphicsDropShadowEffect(button);
        shadow->setBlurRadius(12);
        shadow->setOffset(0, 2);
        shadow->setColor(AppColors::withOpacity(0xFF000000, 0.12));
        // The button takes ownership of the effect. No code here removes a shadow again; rebuild
        // only styles newly created buttons.
        button->setGraphicsEffect(shadow);
    }
}

} // namespace

HeldOrderTabBar::HeldOrderTabBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("heldOrderTabs"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The default tab height gives 52 + 2 * 4 = 60.
    setFixedHeight(static_cast<int>(std::lround(m_fit.tabHeight)) + 2 * rowPadding);
}

void HeldOrderTabBar::setFit(const HeldOrderTabFit &fit)
{
    // The gap is a constant, so these three sizes are the whole fit; equal ones keep the present
    // buttons and menu.
    if (fit.tabHeight == m_fit.tabHeight && fit.tabWidth == m_fit.tabWidth && fit.moreWidth == m_fit.moreWidth)
        return;
    m_fit = fit;
    setFixedHeight(static_cast<int>(std::lround(m_fit.tabHeight)) + 2 * rowPadding);
    rebuild();
}

void HeldOrderTabBar::setTabs(const QList<Tab> &tabs, const QString &selectedId)
{
    if (tabs == m_tabs && selectedId == m_selectedId)
        return;
    m_tabs = tabs;
    m_selectedId = selectedId;
    rebuild();
}

QSize HeldOrderTabBar::sizeHint() const
{
    // A width of 0 leaves the width to the layout, so a long list of orders cannot ask for a wider
    // panel.
    return {0, height()};
}

QSize HeldOrderTabBar::minimumSizeHint() const
{
    return {0, height()};
}

void HeldOrderTabBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // m_visible starts at -1, which visibleCount never returns, so a first resize before any
    // rebuild builds the row too.
    if (m_fit.visibleCount(static_cast<int>(m_tabs.size()), width()) != m_visible)
        rebuild();
    else
        placeButtons();
}

void HeldOrderTabBar::changeEvent(QEvent *event)
{
    // A new language needs new text on the "More" tab, while a new direction only mirrors
    // positions.
    if (event->type() == QEvent::LanguageChange)
        rebuild();
    else if (event->type() == QEvent::LayoutDirectionChange)
        placeButtons();
    QWidget::changeEvent(event);
}

void HeldOrderTabBar::rebuild()
{
    // The old tabs go later: the one being clicked may be what asked for this rebuild.
    QList<QWidget *> old(m_buttons.cbegin(), m_buttons.cend());
    old << m_more.data() << m_menu.data();
    for (QWidget *widget : std::as_const(old)) {
        if (!widget)
            continue;
        widget->hide();
        // Widgets waiting for deletion are still children, so with the name kept a lookup by
        // object name could find an old tab.
        widget->setObjectName(QString());
        widget->deleteLater();
    }
    m_buttons.clear();
    m_more = nullptr;
    m_menu = nullptr;

    const int count = static_cast<int>(m_tabs.size());
    // Five orders at the default sizes need 5 * 140 + 4 * 4.9 = 719.6. In a width of 600,
    // floor((600 - 108) / 144.9) = 3 of them get a tab and two go to the menu.
    m_visible = m_fit.visibleCount(count, width());
    // Takes off the padding and the 1px border on both sides: 140 - 28 - 2 = 110 for the text.
    const int tabTextWidth = static_cast<int>(m_fit.tabWidth) - 2 * textInset - 2;
    for (int i = 0; i < m_visible; ++i) {
        const Tab &tab = m_tabs.at(i);
        auto *button = new QPushButton(this);
        button->setObjectName(QStringLiteral("heldOrderTab"));
        button->setProperty("orderId", tab.id);
        const bool selected = tab.id == m_selectedId;
        styleTab(button, selected);
        // Measured after styleTab has set the font, because bold text is wider and is cut sooner.
        button->setText(button->fontMetrics().elidedText(tab.name, Qt::ElideRight, tabTextWidth));
        button->setToolTip(tab.name);
        button->setAccessibleName(tab.name);
        connect(button, &QPushButton::clicked, this, [this, id = tab.id] { emit tabSelected(id); });
        m_buttons.append(button);
    }

    // An unusable width gives 0 tabs and no menu either. A single order never gets a menu, even
    // when its tab is too wide for the row.
    if (m_visible > 0 && m_visible < count) {
        bool remainingSelected = false;
        auto *menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("heldOrdersMoreMenu"));
        for (int i = m_visible; i < count; ++i) {
            const Tab &tab = m_tabs.at(i);
            QAction *action = menu->addAction(tab.name);
            action->setCheckable(true);
            action->setChecked(tab.id == m_selectedId);
            action->setData(tab.id);
            remainingSelected = remainingSelected || tab.id == m_selectedId;
            connect(action, &QAction::triggered, this, [this, id = tab.id] { emit tabSelected(id); });
        }
        m_menu = menu;

        auto *more = new QPushButton(this);
        more->setObjectName(QStringLiteral("heldOrdersMore"));
        // The "More" tab takes the selected look when the selected order is in its menu, so the
        // row still shows a selection.
        styleTab(more, remainingSelected);
        more->setProperty("selected", remainingSelected);
        more->setAccessibleName(S::orderCategoryMore());
        auto *row = new QHBoxLayout(more);
        row->setContentsMargins(textInset, 0, textInset - 4, 0);
        row->setSpacing(2);
        auto *label = new QLabel(S::orderCategoryMore(), more);
        label->setObjectName(QStringLiteral("heldOrdersMoreLabel"));
        label->setStyleSheet(AppTheme::labelStyleSheet(remainingSelected ? AppColors::textMain : AppColors::textSecondary,
                                                       14, remainingSelected ? 700 : 400));
        // The label and the arrow lie on top of the button; clicks have to pass through them to
        // reach it.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *arrow = new AppIcon(QStringLiteral("arrow_drop_down"), 20,
                                  AppColors::color(remainingSelected ? AppColors::textMain : AppColors::textSecondary), more);
        arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addStretch(1);
        row->addWidget(label);
        row->addWidget(arrow);
        row->addStretch(1);
        connect(more, &QPushButton::clicked, this, &HeldOrderTabBar::toggleMenu);
        m_more = more;
    }
    placeButtons();
    // Children added to a parent that is already visible stay hidden until they are shown.
    for (QPushButton *button : std::as_const(m_buttons))
        button->show();
    if (m_more)
        m_more->show();
}

void HeldOrderTabBar::placeButtons()
{
    const int top = rowPadding;
    const int tabHeight = static_cast<int>(std::lround(m_fit.tabHeight));
    const auto place = [&](QWidget *widget, double start, double width) {
        // Each edge is rounded from its exact offset, so rounding errors do not add up: tab 1
        // starts at 144.9, drawn at 145, and tab 2 at 289.8, drawn at 290.
        const QRect logical(static_cast<int>(std::lround(start)), top, static_cast<int>(std::lround(width)), tabHeight);
        // Mirrors the rectangle for right-to-left: in a row 600 wide, a tab 140 wide at logical x
        // 0 lands at x 460.
        widget->setGeometry(QStyle::visualRect(layoutDirection(), rect(), logical));
    };
    for (int i = 0; i < m_buttons.size(); ++i)
        place(m_buttons.at(i), m_fit.tabOffset(i), m_fit.tabWidth);
    // Uses the slot after the last tab; with three tabs that is 3 * 144.9 = 434.7, drawn at 435.
    if (m_more)
        place(m_more, m_fit.tabOffset(static_cast<int>(m_buttons.size())), m_fit.moreWidth);
}

void HeldOrderTabBar::toggleMenu()
{
    if (!m_menu || !m_more)
        return;
    if (m_menu->isVisible()) {
        m_menu->hide();
        return;
    }
    // Anchors the menu to the lower corner on the button's start side.
    const QPoint below = layoutDirection() == Qt::RightToLeft ? m_more->rect().bottomRight() : m_more->rect().bottomLeft();
    m_menu->popup(m_more->mapToGlobal(below));
}
