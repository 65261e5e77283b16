/*
 * Shows the path of entered categories as a row of underlined links ending in a bold label, inside
 * a scroll area one line high. setTrail stores the path and rebuild makes the whole row anew from
 * it; a change of language or layout direction runs the same rebuild, since names and chevrons are
 * fixed when the widgets are made. Clicks only emit signals: the stored trail changes when
 * setTrail is called.
 */
#include "presentation/order/menu_panel/category_breadcrumb_bar.h"

#include "core/localization/app_language.h"
#include "core/localization/s.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icon.h"
#include "presentation/order/menu_panel/menu_panel_style.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

namespace {

QPushButton *linkButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    QFont font = MenuPanelStyle::font(13, QFont::Medium);
    font.setUnderline(true);
    button->setFont(font);
    button->setStyleSheet(MenuPanelStyle::breadcrumbLinkStyleSheet());
    return button;
}

} // namespace

CategoryBreadcrumbBar::CategoryBreadcrumbBar(QWidget *parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("categoryBreadcrumbBar"));
    setFrameShape(QFrame::NoFrame);
    // Hidden scroll bars still keep their range and value, which the code below uses to move the
    // row.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setFixedHeight(barHeight);
    viewport()->setAutoFillBackground(false);
    // Made without a parent: setWidget takes ownership. The layout goes on first, because a widget
    // whose layout is added after setWidget would not show.
    m_content = new QWidget;
    m_content->setAutoFillBackground(false);
    m_row = new QHBoxLayout(m_content);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(6);
    setWidget(m_content);
    setVisible(false);
    // The deepest entry stays in view as the row or the bar changes size. The scroll value counts from
    // the start side in either direction, so the end of the trail is the maximum in both.
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            [this](int, int maximum) { horizontalScrollBar()->setValue(maximum); });
}

void CategoryBreadcrumbBar::setTrail(const QList<MenuCategoryEntity> &trail)
{
    // An equal trail keeps the present widgets and with them the current scroll position.
    if (trail == m_trail)
        return;
    m_trail = trail;
    rebuild();
}

void CategoryBreadcrumbBar::rebuild()
{
    // takeAt hands the item over, and deleting a layout item leaves its widget alive, so both are
    // deleted. The stretch at the end has no widget; deleting its null pointer does nothing.
    while (QLayoutItem *item = m_row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    setVisible(!m_trail.isEmpty());
    if (m_trail.isEmpty())
        return;

    QPushButton *root = linkButton(S::orderCategoryRoot(), m_content);
    root->setObjectName(QStringLiteral("breadcrumbRoot"));
    connect(root, &QPushButton::clicked, this, &CategoryBreadcrumbBar::rootTapped);
    m_row->addWidget(root);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (qsizetype i = 0; i < m_trail.size(); ++i) {
        m_row->addWidget(new AppIcon(rtl ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"), 18,
                                     AppColors::color(AppColors::textSecondary), m_content));
        const QString name = m_trail.at(i).localizedName(AppLanguage::current());
        const QString objectName = QStringLiteral("breadcrumbEntry_") + QString::number(i);
        // With three entries, 0 and 1 become links and 2 the plain label, so a click on the middle
        // one emits entryTapped(1) and the deepest category cannot be tapped.
        if (i + 1 < m_trail.size()) {
            QPushButton *link = linkButton(name, m_content);
            link->setObjectName(objectName);
            const int index = static_cast<int>(i);
            connect(link, &QPushButton::clicked, this, [this, index] { emit entryTapped(index); });
            m_row->addWidget(link);
        } else {
            auto *last = new QLabel(name, m_content);
            last->setObjectName(objectName);
            last->setFont(MenuPanelStyle::font(13, QFont::Bold));
            last->setStyleSheet(AppTheme::labelStyleSheet(AppColors::textMain, 13, 700));
            m_row->addWidget(last);
        }
    }
    // Takes the spare width, so a short trail stays packed at the start side.
    m_row->addStretch(1);
    // A new row of the same width changes no range: scroll to its end here too.
    QTimer::singleShot(0, this, [this] { horizontalScrollBar()->setValue(horizontalScrollBar()->maximum()); });
}

void CategoryBreadcrumbBar::changeEvent(QEvent *event)
{
    QScrollArea::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange)
        rebuild();
}
