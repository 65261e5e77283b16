/*
 * Draws one cart line and reports what the cashier does with it, without changing the line itself.
 * setLine stores the line and refresh derives every visible part from it, so a new quantity or
 * price appears only when the owner passes in a changed line. The buttons emit their own requests,
 * while a tap elsewhere on the tile asks for editing if the line allows it. A language change runs
 * refresh again on the stored line.
 */
#include "presentation/order/cart_panel/cart_line_tile.h"

#include "core/localization/app_language.h"
#include "core/localization/s.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icon.h"
#include "presentation/order/cart_panel/cart_totals_block.h"
#include "presentation/order/menu_panel/order_network_image.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int defaultThumbnailSide = 42;

// The border and background are tied to the class name, so the child labels do not inherit them.
// The hover rule depends on the dynamic property "editable", which refresh keeps up to date.
QString tileStyleSheet()
{
    return QString(QStringLiteral("CartLineTile { background: white; border: 1px solid %1; border-radius: 12px; }"
                                  "CartLineTile[editable=\"true\"]:hover { border-color: %2; background: %3; }"))
        .arg(AppColors::css(AppColors::border), AppColors::css(AppColors::orderHoverBorder()),
             AppColors::css(AppColors::inkOverlay(AppColors::Ink::hover)));
}

// The icon is a glyph set as the button's text in the icon font. A side of 28 gives a font size of
// 18 and a radius of 14, which makes the button round.
QToolButton *iconButton(const QString &objectName, const QString &icon, int side, bool outlined, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(icon);
    button->setFont(AppIcons::font(side - 10));
    button->setFixedSize(side, side);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    // Each arg call fills the lowest placeholders still open: first %1 and %2, then the radius as
    // %3, then the two overlay colors as %4 and %5. Changing the order of the calls would mix them
    // up.
    button->setStyleSheet(
        QString(QStringLiteral("QToolButton { background: white; color: %1; border: %2; border-radius: %3px; }"
                               "QToolButton:hover { background: %4; }"
                               "QToolButton:pressed { background: %5; }"))
            .arg(AppColors::css(outlined ? AppColors::textMain : AppColors::textSecondary),
                 outlined ? QString(QStringLiteral("1px solid ") + AppColors::css(AppColors::border))
                          : QStringLiteral("none"))
            .arg(side / 2)
            .arg(AppColors::css(AppColors::inkOverlay(AppColors::Ink::hover)),
                 AppColors::css(AppColors::inkOverlay(AppColors::Ink::pressed))));
    return button;
}

QLabel *textLabel(const QString &objectName, int pixelSize, QFont::Weight weight, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setFont(AppTheme::font(pixelSize, weight));
    label->setWordWrap(true);
    // Long names wrap inside the column instead of widening it.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// Size and weight go into the style sheet along with the color, so callers pass the same values
// the label's font was created with.
void setLabelColor(QLabel *label, QRgb color, int pixelSize, QFont::Weight weight)
{
    label->setStyleSheet(AppTheme::labelStyleSheet(color, pixelSize, static_cast<int>(weight)));
}
} // namespace

// m_priceButtonText is created as a child of m_priceButton, so the button must stay declared
// before it in the class.
CartLineTile::CartLineTile(QWidget *parent)
    : QFrame(parent),
      m_thumbnail(new OrderNetworkImage(this)),
      m_name(textLabel(QStringLiteral("cartLineName"), 14, QFont::DemiBold, this)),
      m_editIcon(new AppIcon(QStringLiteral("edit"), 16, AppColors::color(AppColors::textSecondary), this)),
      m_remove(iconButton(QStringLiteral("cartLineRemove"), AppIcons::close, 24, false, this)),
      m_details(textLabel(QStringLiteral("cartLineDetails"), 12, QFont::Normal, this)),
      m_channel(textLabel(QStringLiteral("cartLineChannel"), 11, QFont::Normal, this)),
      m_priceButton(new QPushButton(this)),
      m_priceButtonText(new QLabel(m_priceButton)),
      m_priceLabel(textLabel(QStringLiteral("cartLinePriceLabel"), 14, QFont::DemiBold, this)),
      m_decrement(iconButton(QStringLiteral("cartLineDecrement"), QStringLiteral("remove"), 28, true, this)),
      m_quantity(new QLabel(this)),
      m_increment(iconButton(QStringLiteral("cartLineIncrement"), QStringLiteral("add"), 28, true, this))
{
    setObjectName(QStringLiteral("cartLineTile"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(tileStyleSheet());
    m_thumbnail->setObjectName(QStringLiteral("cartLineThumbnail"));
    m_thumbnail->setCornerRadius(8);
    setThumbnailSide(defaultThumbnailSide);
    m_editIcon->setObjectName(QStringLiteral("cartLineEditIcon"));
    // Undoes two settings of textLabel: an amount must stay on one line and keep its natural width
    // beside the stretch in the bottom row.
    m_priceLabel->setWordWrap(false);
    m_priceLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    // The price button: the amount followed by an edit icon.
    m_priceButton->setObjectName(QStringLiteral("cartLinePriceButton"));
    m_priceButton->setCursor(Qt::PointingHandCursor);
    m_priceButton->setFocusPolicy(Qt::NoFocus);
    m_priceButton->setFixedHeight(30);
    m_priceButton->setStyleSheet(
        QString(QStringLiteral("QPushButton { background: transparent; border: none; border-radius: 8px; }"
                               "QPushButton:hover { background: %1; }"
                               "QPushButton:pressed { background: %2; }"))
            .arg(AppColors::css(AppColors::inkOverlay(AppColors::Ink::hover)),
                 AppColors::css(AppColors::inkOverlay(AppColors::Ink::pressed))));
    m_priceButtonText->setObjectName(QStringLiteral("cartLinePriceButtonText"));
    m_priceButtonText->setFont(AppTheme::font(14, QFont::DemiBold));
    auto *priceEdit = new AppIcon(QStringLiteral("edit"), 14, AppColors::color(AppColors::primary), m_priceButton);
    auto *priceLayout = new QHBoxLayout(m_priceButton);
    priceLayout->setContentsMargins(6, 0, 6, 0);
    priceLayout->setSpacing(4);
    priceLayout->addWidget(m_priceButtonText);
    priceLayout->addWidget(priceEdit);
    // Clicks on the amount or its icon must reach the price button that contains them.
    m_priceButtonText->setAttribute(Qt::WA_TransparentForMouseEvents);
    priceEdit->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_quantity->setObjectName(QStringLiteral("cartLineQuantity"));
    m_quantity->setFont(AppTheme::font(14, QFont::DemiBold));
    m_quantity->setAlignment(Qt::AlignCenter);
    // Keeps the stepper buttons in place when the quantity goes from 9 to 10.
    m_quantity->setMinimumWidth(28);
    // Set once, as the channel's color does not depend on the line; refresh recolors the details
    // and the price.
    setLabelColor(m_channel, AppColors::primary, 11, QFont::Normal);

    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(m_name, 1);
    top->addWidget(m_editIcon, 0, Qt::AlignTop);
    top->addWidget(m_remove, 0, Qt::AlignTop);

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(6);
    // Both price widgets sit in the row, and refresh shows exactly one of them.
    bottom->addWidget(m_priceButton);
    bottom->addWidget(m_priceLabel);
    bottom->addStretch(1);
    bottom->addWidget(m_decrement);
    bottom->addWidget(m_quantity);
    bottom->addWidget(m_increment);

    auto *body = new QVBoxLayout;
    body->setSpacing(3);
    body->addLayout(top);
    body->addWidget(m_details);
    body->addWidget(m_channel);
    body->addLayout(bottom);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    layout->addWidget(m_thumbnail, 0, Qt::AlignTop);
    layout->addLayout(body, 1);

    // The handlers read m_line at the moment of the click, so they report the line shown then and
    // need no reconnecting after setLine.
    connect(m_remove, &QToolButton::clicked, this, [this] { emit removeRequested(m_line); });
    connect(m_decrement, &QToolButton::clicked, this, [this] { emit decrementRequested(m_line); });
    connect(m_increment, &QToolButton::clicked, this, [this] { emit incrementRequested(m_line); });
    connect(m_priceButton, &QPushButton::clicked, this, [this] {
        if (m_canOverridePrice)
            emit overridePriceRequested(m_line);
    });
    refresh();
}

void CartLineTile::setLine(const CartLineEntity &line, bool canOverridePrice)
{
    // m_hasLine lets the first call through even if its line equals the default one held since
    // construction.
    if (m_hasLine && line == m_line && canOverridePrice == m_canOverridePrice)
        return;
    m_line = line;
    m_canOverridePrice = canOverridePrice;
    m_hasLine = true;
    refresh();
}

void CartLineTile::setThumbnailSide(int side)
{
    m_thumbnail->setFixedSize(side, side);
}

void CartLineTile::refresh()
{
    const bool editable = m_line.canEditConfiguration();
    // A property not yet set reads as false, so a tile that starts out not editable skips the
    // restyling.
    if (property("editable").toBool() != editable) {
        setProperty("editable", editable);
        // Qt does not evaluate property selectors again when a property changes; without unpolish
        // and polish the hover rule would keep its old state.
        style()->unpolish(this);
        style()->polish(this);
    }
    setCursor(editable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    m_thumbnail->setUrl(m_line.imageUrl());
    m_name->setText(m_line.orderName(AppLanguage::current()));
    m_editIcon->setVisible(editable);

    const int lineSpacing = m_details->fontMetrics().lineSpacing();
    // Toppings take the place of the description and may fill two lines, while a description gets
    // one. With a line spacing of 15 the limits are 30 and 15 pixels, and text beyond them is cut
    // off.
    if (const std::optional<QString> toppings = m_line.toppingsLabel(AppLanguage::current())) {
        m_details->setText(*toppings);
        setLabelColor(m_details, AppColors::primary, 12, QFont::Normal);
        m_details->setMaximumHeight(lineSpacing * 2);
        m_details->show();
    } else {
        const QString description = m_line.product.localizedDescription(AppLanguage::current());
        m_details->setText(description);
        setLabelColor(m_details, AppColors::textSecondary, 12, QFont::Normal);
        m_details->setMaximumHeight(lineSpacing);
        // A hidden label takes no room in the layout, so a line without a description leaves no
        // gap.
        m_details->setVisible(!description.isEmpty());
    }
    // A line without a channel and one with an empty slug are treated alike: the label is hidden.
    const QString slug = m_line.channelSlug.value_or(QString());
    m_channel->setText(slug);
    m_channel->setVisible(!slug.isEmpty());

    // The unit price, not multiplied by the quantity; an overridden price stands out.
    const QString price = cartMoneyText(m_line.unitPrice);
    const QRgb priceColor = m_line.priceOverridden ? AppColors::primary : AppColors::textMain;
    m_priceButtonText->setText(price);
    // A push button sizes itself by its own (empty) text, not by the layout inside it.
    m_priceButton->setMinimumWidth(m_priceButton->layout()->sizeHint().width());
    setLabelColor(m_priceButtonText, priceColor, 14, QFont::DemiBold);
    m_priceLabel->setText(price);
    setLabelColor(m_priceLabel, priceColor, 14, QFont::DemiBold);
    m_priceButton->setVisible(m_canOverridePrice);
    m_priceLabel->setVisible(!m_canOverridePrice);
    m_priceButton->setToolTip(S::overridePriceAction());
    m_priceButton->setAccessibleName(S::overridePriceAction());
    m_quantity->setText(QString::number(m_line.quantity));
}

void CartLineTile::changeEvent(QEvent *event)
{
    // Calls refresh directly, because setLine would return early for a line that has not changed.
    // Name, toppings, description and the price button's tooltip all depend on the language.
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QFrame::changeEvent(event);
}

void CartLineTile::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press makes this tile receive the matching release. The base class would
    // ignore the press and pass it on to the parent, and the tap would be lost.
    if (event->button() == Qt::LeftButton && m_line.canEditConfiguration()) {
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void CartLineTile::mouseReleaseEvent(QMouseEvent *event)
{
    // The tap counts on release and only inside the tile, so pressing and sliding off cancels it.
    // Whether the line is editable is asked again, since setLine may have replaced it since the
    // press.
    if (event->button() == Qt::LeftButton && m_line.canEditConfiguration() && rect().contains(event->position().toPoint())) {
        event->accept();
        emit editRequested(m_line);
        return;
    }
    QFrame::mouseReleaseEvent(event);
}
