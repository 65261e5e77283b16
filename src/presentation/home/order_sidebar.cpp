/*
 * Draws the navigation sidebar: destination tiles, a footer about the user and a collapse toggle
 * on the edge. Data flows one way: setModel stores a model and picks a target width, applyWidth
 * moves the sidebar towards it, and refresh derives what is visible from the stored model and the
 * current width. Clicks don't change the sidebar; they leave as signals, and the owner answers
 * with a new model. refresh runs on every animation step, so it must stay repeatable. Tile labels
 * are set apart from it, in retranslate, because they depend on the language and not on the model.
 */
#include "presentation/home/order_sidebar.h"

#include "core/localization/s.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "domain/barcode/pos_shortcut.h"
#include "presentation/order/menu_panel/order_network_image.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr QRgb selectedInk = 0xFF1D3948;
constexpr QRgb idleInk = 0xFF64748B;

// The icon is a name that gets drawn as text in the AppIcons font, not a file.
struct TileEntry
{
    HomeDestination destination;
    const char *icon;
};

// The tiles appear in this order. A destination can be left out, as commands is; it then has a
// shortcut and a title but no tile.
const TileEntry tileEntries[] = {
    {HomeDestination::order, "receipt_long"},  {HomeDestination::callCenter, "headset_mic"},
    {HomeDestination::held, "bookmark"},       {HomeDestination::onHold, "pause_circle"},
    {HomeDestination::reports, "bar_chart"},   {HomeDestination::history, "history"},
    {HomeDestination::support, "support_agent"},
};

// A round icon button; `mirrored` flips the glyph in right-to-left layouts.
class SidebarIconButton : public QAbstractButton
{
public:
    SidebarIconButton(QString icon, int side, bool round, QWidget *parent)
        : QAbstractButton(parent), m_icon(std::move(icon)), m_side(side), m_round(round)
    {
        setCursor(Qt::PointingHandCursor);
        setFixedSize(side, side);
    }

    void setIcon(const QString &icon)
    {
        m_icon = icon;
        update();
    }
    void setMirrored(bool mirrored)
    {
        m_mirrored = mirrored;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset keeps the one-pixel outline inside the widget and sharp.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (m_round) {
            painter.setPen(AppColors::color(AppColors::border));
            painter.setBrush(AppColors::color(AppColors::white));
            painter.drawEllipse(box);
        }
        // Pressed wins over hover when both hold, as isDown() is asked again for the colour.
        if (isDown() || underMouse()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppColors::inkOverlay(isDown() ? AppColors::Ink::pressed : AppColors::Ink::hover));
            painter.drawEllipse(box);
        }
        painter.setPen(AppColors::color(idleInk));
        // The glyph takes 0.55 of the side, cut to a whole number: a side of 36 gives 19, one of
        // 24 gives 13.
        painter.setFont(AppIcons::font(static_cast<int>(m_side * 0.55)));
        if (m_mirrored) {
            // Together these two map x to width() - x, which flips the glyph about the button's
            // middle. The circles are symmetrical and already drawn.
            painter.translate(width(), 0);
            painter.scale(-1, 1);
        }
        painter.drawText(rect(), Qt::AlignCenter, m_icon);
    }

private:
    QString m_icon;
    int m_side;
    bool m_round;
    bool m_mirrored = false;
};

QLabel *footerLabel(QWidget *parent, const QString &name, int size, QFont::Weight weight, QRgb color)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setFont(AppTheme::font(size, weight));
    label->setStyleSheet(AppTheme::labelStyleSheet(color, size, weight));
    label->setMinimumWidth(0);
    // Ignored makes the layout disregard the text's own width, so a long name can't push the
    // footer wider than the sidebar; refresh cuts the text to the room there is.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// The label's own tooltip stays empty because Qt then passes the hover on to the parent, where
// refresh puts the footer's summary. The width is clamped since a collapsed sidebar leaves a
// negative text width.
void setElided(QLabel *label, const QString &text, int width)
{
    label->setToolTip(QString());
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, std::max(0, width)));
}

} // namespace

// The switch has no default, so a compiler can warn about a destination added without a title. The
// final return serves values outside the enum.
QString homeDestinationTitle(HomeDestination destination)
{
    switch (destination) {
    case HomeDestination::order: return S::orderNavOrder();
    case HomeDestination::callCenter: return S::orderNavCallCenter();
    case HomeDestination::held: return S::orderNavSaved();
    case HomeDestination::onHold: return S::orderNavHeld();
    case HomeDestination::reports: return S::orderNavReports();
    case HomeDestination::history: return S::orderNavHistory();
    case HomeDestination::commands: return S::orderNavCmd();
    case HomeDestination::support: return S::orderNavSupport();
    }
    return {};
}

// ---- NavTile ----

NavTile::NavTile(HomeDestination destination, QString icon, QWidget *parent)
    : QAbstractButton(parent), m_destination(destination), m_icon(std::move(icon))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

// The label is kept as the button's text, which paintEvent reads and may cut short; the tooltip
// holds it in full along with the shortcut.
void NavTile::setLabel(const QString &label)
{
    setText(label);
    setToolTip(posShortcutTip(label, homeDestinationKeys(m_destination)));
    update();
}

// refresh calls this on every animation step, so a repaint is requested only for a real change.
// setCompact and setMarker work the same way.
void NavTile::setSelected(bool selected)
{
    if (m_selected != selected) {
        m_selected = selected;
        update();
    }
}

void NavTile::setCompact(bool compact)
{
    if (m_compact != compact) {
        m_compact = compact;
        update();
    }
}

// Both values are kept, but paintEvent gives a positive count precedence and draws the dot only
// when there is no pill.
void NavTile::setMarker(bool dot, int count)
{
    if (m_dot != dot || m_count != count) {
        m_dot = dot;
        m_count = count;
        update();
    }
}

void NavTile::setTileHeight(int height, int iconSize)
{
    m_height = height;
    m_iconSize = iconSize;
    setFixedHeight(height);
    // sizeHint is computed from m_height, so the layout is told to ask again.
    updateGeometry();
}

// Zero or less gives no pill, 9 gives "9", and 10 or more gives "9+", so the text has two
// characters at most.
QString NavTile::pillText() const
{
    if (m_count <= 0)
        return {};
    return m_count >= 10 ? QStringLiteral("9+") : QString::number(m_count);
}

QSize NavTile::sizeHint() const
{
    // A compact tile asks for a square, just enough for the centred icon.
    return {m_compact ? m_height : 160, m_height};
}

void NavTile::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void NavTile::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// Paints from the bottom up: selection tint, hover or press overlay, icon, label, then the marker,
// which has to come last because the pill overlaps the icon's corner.
void NavTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    if (m_selected) {
        painter.setBrush(AppColors::withOpacity(AppColors::primary, 0.12));
        painter.drawRoundedRect(box, 10, 10);
    }
    if (isDown() || m_hovered) {
        painter.setBrush(AppColors::inkOverlay(isDown() ? AppColors::Ink::pressed : AppColors::Ink::hover));
        painter.drawRoundedRect(box, 10, 10);
    }
    const QColor ink = AppColors::color(m_selected ? selectedInk : idleInk);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int side = m_iconSize;
    // In a 160-pixel tile with an 18-pixel icon, the icon starts at 12, or at 160 - 12 - 18 = 130
    // right to left. A compact tile 48 wide centres it at 15.
    const int iconX = m_compact ? (width() - side) / 2 : (rtl ? width() - 12 - side : 12);
    const QRect iconRect(iconX, (height() - side) / 2, side, side);
    painter.setPen(ink);
    painter.setFont(AppIcons::font(side));
    painter.drawText(iconRect, Qt::AlignCenter, m_icon);

    if (!m_compact) {
        painter.setFont(AppTheme::font(14, QFont::Medium));
        // With the same 160 and 18, textStart is 42 and the label gets 160 - 42 - 12 = 106 pixels,
        // starting at 42, or at 12 right to left. Either way 12 pixels separate it from the icon
        // and from the tile's edge.
        const int textStart = 12 + side + 12;
        QRect textRect = rtl ? QRect(12, 0, width() - textStart - 12, height())
                             : QRect(textStart, 0, width() - textStart - 12, height());
        const QString label = painter.fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width());
        // The rectangle is already placed for the direction; a right-to-left painter must not mirror it again.
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft), label);
    }

    const QString pill = pillText();
    if (!pill.isEmpty()) {
        QFont font = AppTheme::font(10, QFont::Bold);
        painter.setFont(font);
        // The minimum equals the pill's height of 16, so one digit sits in a circle; longer text
        // gets 4 pixels on either side.
        const int w = std::max(16, painter.fontMetrics().horizontalAdvance(pill) + 8);
        // The pill is centred on the icon's upper corner at the end side, which is the left one in
        // right-to-left layouts.
        const QPoint corner = rtl ? iconRect.topLeft() : iconRect.topRight();
        const QRect pillRect(corner.x() - w / 2, corner.y() - 8, w, 16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::color(selectedInk));
        painter.drawRoundedRect(pillRect, 8, 8);
        painter.setPen(Qt::white);
        painter.drawText(pillRect, Qt::AlignCenter, pill);
    } else if (m_dot) {
        // The dot goes on the icon's start side, opposite the pill. For an icon at 12 it starts at
        // 3 and is 6 wide, leaving a gap of 3.
        const int x = rtl ? iconRect.right() + 3 : iconRect.left() - 9;
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::color(AppColors::error));
        painter.drawEllipse(QRectF(x, iconRect.top(), 6, 6));
    }
}

// ---- OrderSidebar ----

OrderSidebar::OrderSidebar(QWidget *parent)
    : QWidget(parent), m_animation(new QVariantAnimation(this)), m_scroll(new QScrollArea(this)),
      m_tileList(new QWidget), m_tileLayout(new QVBoxLayout(m_tileList)), m_footer(new QWidget(this))
{
    setObjectName(QStringLiteral("orderSidebar"));
    setAttribute(Qt::WA_StyledBackground, false);

    m_animation->setDuration(animationMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    // Every animation step goes through applyWidth, so the width, the labels and the toggle's
    // place change together.
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { applyWidth(value.toDouble()); });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_topSpace = new QWidget(this);
    column->addWidget(m_topSpace);

    m_scroll->setObjectName(QStringLiteral("orderSidebarTiles"));
    // A click on a tile must not pull the focus out of the field the cashier is typing in.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    m_tileLayout->setSpacing(4);
    for (const TileEntry &entry : tileEntries) {
        // The divider goes in just before support and sets it apart from the other tiles. It isn't
        // added to m_tiles, so refresh and retranslate pass it by.
        if (entry.destination == HomeDestination::support) {
            m_tileLayout->addSpacing(14);
            auto *divider = new QFrame(m_tileList);
            divider->setObjectName(QStringLiteral("orderSidebarDivider"));
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::border)));
            m_tileLayout->addWidget(divider);
            m_tileLayout->addSpacing(14);
        }
        auto *tile = new NavTile(entry.destination, QString::fromLatin1(entry.icon), m_tileList);
        tile->setObjectName(QStringLiteral("navTile%1").arg(static_cast<int>(entry.destination)));
        connect(tile, &QAbstractButton::clicked, this, [this, tile] { emit destinationSelected(tile->destination()); });
        m_tileLayout->addWidget(tile);
        m_tiles.append(tile);
    }
    m_tileLayout->addStretch(1);
    // The scroll area takes ownership of m_tileList, which was made without a parent. Its layout
    // has to be in place before this call, or Qt wouldn't show the widget.
    m_scroll->setWidget(m_tileList);
    column->addWidget(m_scroll, 1);

    // Footer: avatar, greeting, name, branch, version, logout.
    m_footer->setObjectName(QStringLiteral("orderSidebarFooter"));
    auto *footerLayout = new QVBoxLayout(m_footer);
    footerLayout->setContentsMargins(12, 12, 12, 16);
    footerLayout->setSpacing(8);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    m_avatar = new OrderNetworkImage(m_footer);
    m_avatar->setObjectName(QStringLiteral("orderSidebarAvatar"));
    row->addWidget(m_avatar, 0, Qt::AlignTop);
    m_footerText = new QWidget(m_footer);
    auto *textColumn = new QVBoxLayout(m_footerText);
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(1);
    m_welcome = footerLabel(m_footerText, QStringLiteral("orderSidebarWelcome"), 12, QFont::Normal, AppColors::textSecondary);
    m_user = footerLabel(m_footerText, QStringLiteral("orderSidebarUser"), 14, QFont::DemiBold, AppColors::textMain);
    m_branch = footerLabel(m_footerText, QStringLiteral("orderSidebarBranch"), 12, QFont::Normal, AppColors::textSecondary);
    m_version = footerLabel(m_footerText, QStringLiteral("orderSidebarVersion"), 11, QFont::Normal, AppColors::textSecondary);
    textColumn->addWidget(m_welcome);
    textColumn->addWidget(m_user);
    textColumn->addWidget(m_branch);
    // The version starts out in the text column, as in the labelled form; refresh moves it into
    // the row when the labels go.
    textColumn->addWidget(m_version);
    row->addWidget(m_footerText, 1);
    auto *logout = new SidebarIconButton(QStringLiteral("logout"), 36, false, m_footer);
    logout->setObjectName(QStringLiteral("orderSidebarLogout"));
    m_logout = logout;
    connect(m_logout, &QAbstractButton::clicked, this, &OrderSidebar::logoutRequested);
    row->addWidget(m_logout, 0, Qt::AlignVCenter);
    footerLayout->addLayout(row);
    column->addWidget(m_footer);

    // The toggle straddles the sidebar's end edge, so it lives in the parent.
    auto *toggle = new SidebarIconButton(QStringLiteral("chevron_left"), 24, true, parent ? parent : this);
    toggle->setObjectName(QStringLiteral("orderSidebarToggle"));
    m_toggle = toggle;
    connect(m_toggle, &QAbstractButton::clicked, this, &OrderSidebar::collapseToggleRequested);
    // Stays hidden until a model asks for it with showCollapseToggle.
    m_toggle->hide();

    // There is no model yet, so this gives the tiles their labels and skips refresh.
    retranslate();
}

// With an avatar of 36 the limit is 2 * 36 + 86.5 = 158.5, so a width of 158 hides the labels and
// 159 shows them. While the sidebar expands they appear once the width passes the limit; on
// collapsing they vanish at once, as collapsed is already true. A width that isn't finite counts
// as no room.
bool OrderSidebar::showsLabels(bool collapsed, double width, const OrderLayout &layout)
{
    const double avatar = layout.scaled(36, 32, 40);
    return !collapsed && std::isfinite(width) && width >= 2 * avatar + 86.5;
}

bool OrderSidebar::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

bool OrderSidebar::showsLabels() const
{
    return showsLabels(m_model.collapsed, m_currentWidth, m_model.layout);
}

// Returns nullptr for a destination without a tile, so callers must check the result.
NavTile *OrderSidebar::tile(HomeDestination destination) const
{
    for (NavTile *tile : m_tiles) {
        if (tile->destination() == destination)
            return tile;
    }
    return nullptr;
}

void OrderSidebar::setModel(const OrderSidebarModel &model)
{
    // m_hasModel lets the first model through even if it equals the default one; without it the
    // width would not be set.
    if (m_hasModel && model == m_model)
        return;
    const double target = model.layout.sidebarWidth(model.collapsed);
    const bool first = !m_hasModel;
    // Stored before the width is touched, because applyWidth and the animation lead to refresh,
    // which reads m_model.
    m_model = model;
    m_hasModel = true;
    // The last URL is remembered as a property on the avatar, so setUrl is called just when it
    // changes and not for every new count or selection. An unset property reads as empty, so an
    // empty first URL is skipped too.
    if (model.avatarUrl != m_avatar->property("vantroUrl").toString()) {
        m_avatar->setProperty("vantroUrl", model.avatarUrl);
        m_avatar->setUrl(model.avatarUrl);
    }
    if (first || qFuzzyCompare(target, m_currentWidth)) {
        // Nothing to animate (an animation between equal values reports no value at all).
        m_animation->stop();
        m_targetWidth = target;
        applyWidth(target);
    } else if (!qFuzzyCompare(target, m_targetWidth)) {
        // A new target in mid-animation starts from the current width: at 150 on the way from 72
        // to 220, a collapse runs from 150 back to 72 without a jump. A model with an unchanged
        // target takes neither branch and lets the running animation go on.
        m_targetWidth = target;
        m_animation->stop();
        m_animation->setStartValue(m_currentWidth);
        m_animation->setEndValue(target);
        m_animation->start();
    }
    // Needed even when the width stays as it is, since the selection, markers or footer texts may
    // have changed.
    refresh();
}

void OrderSidebar::applyWidth(double width)
{
    // The exact value is kept beside the rounded pixel width: 158.4 is laid out as 158, while
    // showsLabels and the next animation use 158.4.
    m_currentWidth = width;
    setFixedWidth(static_cast<int>(std::lround(width)));
    refresh();
}

// Lays out the tiles, footer and toggle for the current model and width. It runs again and again
// during an animation, so each step sets a full value instead of adjusting the previous one.
void OrderSidebar::refresh()
{
    const OrderLayout &layout = m_model.layout;
    const bool labels = showsLabels();
    m_topSpace->setFixedHeight(static_cast<int>(layout.scaled(48, 40, 56)));
    const int inset = labels ? 14 : (layout.width >= 1600 ? 20 : 16);
    m_tileLayout->setContentsMargins(inset, 0, inset, 8);
    const int tileHeight = static_cast<int>(layout.scaled(40, 36, 44));
    const int iconSize = static_cast<int>(layout.scaled(18, 16, 20));
    for (NavTile *tile : std::as_const(m_tiles)) {
        tile->setTileHeight(tileHeight, iconSize);
        tile->setCompact(!labels);
        tile->setSelected(tile->destination() == m_model.destination);
        // Each tile gets both marker values on every pass, so a dot or count that no longer
        // applies is cleared.
        switch (tile->destination()) {
        case HomeDestination::callCenter: tile->setMarker(false, m_model.callCenterCount); break;
        case HomeDestination::held: tile->setMarker(m_model.savedDot, 0); break;
        case HomeDestination::onHold: tile->setMarker(m_model.heldDot, 0); break;
        default: tile->setMarker(false, 0); break;
        }
    }

    const int avatar = static_cast<int>(layout.scaled(36, 32, 40));
    m_avatar->setFixedSize(avatar, avatar);
    m_avatar->setCornerRadius(avatar / 2.0);
    m_footerText->setVisible(labels);
    m_welcome->setVisible(labels);
    // Takes off the footer's side margins (24), the avatar, the logout button (36) and the two
    // gaps of 10. A width of 220 with an avatar of 36 leaves 104 pixels.
    const int textWidth = static_cast<int>(m_currentWidth) - 24 - avatar - 10 - 36 - 10;
    setElided(m_welcome, S::orderWelcomeBack(), textWidth);
    setElided(m_user, m_model.userName, textWidth);
    m_branch->setVisible(labels && !m_model.branchName.isEmpty());
    setElided(m_branch, m_model.branchName, textWidth);
    // Without labels the version has a line to itself, so only the footer's margins come off.
    setElided(m_version, m_model.versionText, labels ? textWidth : static_cast<int>(m_currentWidth) - 24);

    // With labels the version closes the text column, before the logout button; without them the
    // avatar, version and logout stack in that order, and hovering tells who is signed in.
    auto *footerLayout = static_cast<QVBoxLayout *>(m_footer->layout());
    // The unchecked casts rely on the constructor's structure: the row must stay the footer
    // layout's first item, and both layouts must keep their types.
    auto *row = static_cast<QHBoxLayout *>(footerLayout->itemAt(0)->layout());
    auto *textColumn = static_cast<QVBoxLayout *>(m_footerText->layout());
    // indexOf is negative when a layout doesn't hold the widget, so the version moves once when
    // the form changes and not on every animation step.
    if (labels && textColumn->indexOf(m_version) < 0) {
        row->removeWidget(m_version);
        textColumn->addWidget(m_version);
    } else if (!labels && row->indexOf(m_version) < 0) {
        textColumn->removeWidget(m_version);
        // Inserting at the logout button's index puts the version right before it, which is above
        // it in the stacked form.
        row->insertWidget(row->indexOf(m_logout), m_version);
    }
    m_version->show();
    // Qt mirrors LeftToRight itself in right-to-left layouts, so the row needs no case of its own
    // for them.
    row->setDirection(labels ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_version->setAlignment(labels ? Qt::AlignLeading | Qt::AlignVCenter : Qt::AlignCenter);
    QStringList summary{m_model.userName};
    if (!m_model.branchName.isEmpty())
        summary.append(m_model.branchName);
    summary.append(m_model.versionText);
    m_footer->setToolTip(labels ? QString() : summary.join(QLatin1Char('\n')));

    // The logout glyph is flipped when painted; the toggle isn't, because its chevron is chosen by
    // direction below.
    static_cast<SidebarIconButton *>(m_logout)->setMirrored(layoutDirection() == Qt::RightToLeft);
    m_logout->setToolTip(posShortcutTip(S::logout(), QStringLiteral("Ctrl+Shift+F12")));

    auto *toggle = static_cast<SidebarIconButton *>(m_toggle);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The chevron points where the edge will move.
    const bool pointsStart = !m_model.collapsed;
    // Expanded, the chevron points left, or right in a right-to-left layout; collapsed, it is the
    // other way round. Flipping either input flips the glyph.
    toggle->setIcon(pointsStart != rtl ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"));
    toggle->setToolTip(posShortcutTip(m_model.collapsed ? S::orderSidebarExpand() : S::orderSidebarCollapse(),
                                      QStringLiteral("Ctrl+0")));
    m_toggle->setVisible(m_model.showCollapseToggle);
    // Called here too because a new scale or direction can move the toggle without any resize or
    // move event.
    placeToggle();
    update();
}

// Works in the parent's coordinates: a sidebar at x 16 and 220 wide ends at 236, so a 24-pixel
// toggle goes to 224 and sticks out by half. Without a parent the toggle is the sidebar's own
// child, where these coordinates don't apply, and it is left alone.
void OrderSidebar::placeToggle()
{
    if (!m_toggle || m_toggle->parentWidget() == this)
        return;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int top = static_cast<int>(m_model.layout.scaled(24, 18, 28));
    const int edgeX = rtl ? x() : x() + width();
    m_toggle->move(edgeX - m_toggle->width() / 2, y() + top);
    // Keeps the outer half above sibling widgets, which could otherwise cover it.
    m_toggle->raise();
}

// The labels are set here and not in refresh, so a language change has to come through this
// method; the refresh that follows renews the translated footer text and tooltips.
void OrderSidebar::retranslate()
{
    for (NavTile *tile : std::as_const(m_tiles))
        tile->setLabel(homeDestinationTitle(tile->destination()));
    if (m_hasModel)
        refresh();
}

void OrderSidebar::changeEvent(QEvent *event)
{
    // A change of direction matters as well, since the chevron, the logout glyph and the toggle's
    // edge depend on it.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange)
        retranslate();
    QWidget::changeEvent(event);
}

void OrderSidebar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The toggle normally belongs to the parent and doesn't follow by itself, so both resizing and
    // moving the sidebar must place it again.
    placeToggle();
}

void OrderSidebar::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    placeToggle();
}

void OrderSidebar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(AppColors::color(AppColors::border));
    painter.setBrush(AppColors::color(AppColors::white));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    // The footer's separator.
    const int y = m_footer->geometry().top();
    // The line is taken from the footer's position at paint time, so it follows when the footer
    // grows; the half pixel keeps it one pixel sharp.
    painter.drawLine(QPointF(12, y + 0.5), QPointF(width() - 12, y + 0.5));
}
