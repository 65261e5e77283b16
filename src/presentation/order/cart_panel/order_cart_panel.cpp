/*
 * Lays out the cart side of the order screen and keeps it in step with the menu state. Cart edits
 * and searched codes go to the cubit, while hold, save, discount, placing and the line dialogs
 * leave as signals for the owner. Results come back through setState, which rebuilds line tiles
 * and totals when their inputs changed and then applies the cart lock. The lock is shared by the
 * buttons, the line tiles and the search field, and handlers that change the cart check it as
 * well.
 */
#include "presentation/order/cart_panel/order_cart_panel.h"

#include "core/localization/s.h"
#include "core/session/auth_session_holder.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/status_popup.h"
#include "domain/barcode/pos_shortcut.h"
#include "domain/pricing/order_tax_calculator.h"
#include "presentation/order/cart_panel/cart_action_button.h"
#include "presentation/order/cart_panel/cart_line_tile.h"
#include "presentation/order/cart_panel/cart_product_search_field.h"
#include "presentation/order/cart_panel/cart_totals_block.h"
#include "presentation/order/menu_cubit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {
constexpr int lineGap = 10; // 10.5 in the design, on whole pixels
} // namespace

// The arrow is a child of the place button, so the button has to be constructed first. It is then
// positioned in the button's own coordinates by placeArrow.
OrderCartPanel::OrderCartPanel(MenuCubit &cubit, AuthSessionHolder &session, QWidget *parent)
    : QWidget(parent),
      m_cubit(cubit),
      m_session(session),
      m_title(new QLabel(this)),
      m_subtitle(new QLabel(this)),
      m_clear(new QToolButton(this)),
      m_search(new CartProductSearchField(this)),
      m_linesArea(new QScrollArea(this)),
      m_linesLayout(nullptr),
      m_totals(new CartTotalsBlock(this)),
      m_hold(new CartActionButton(QStringLiteral("cartHoldButton"), QStringLiteral("pause_circle_outline"), this)),
      m_save(new CartActionButton(QStringLiteral("cartSaveButton"), QStringLiteral("bookmark_border"), this)),
      m_discount(new CartActionButton(QStringLiteral("cartDiscountButton"), QStringLiteral("local_offer"), this)),
      m_drawer(new CartActionButton(QStringLiteral("cartDrawerButton"), QStringLiteral("point_of_sale"), this)),
      m_place(new AppButton({}, [this] { emit placeOrderRequested(); }, AppButtonVariant::primary, 48, this)),
      m_placeArrow(new QLabel(m_place))
{
    setObjectName(QStringLiteral("orderCartPanel"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute. The
    // object name is set before the style sheet because the sheet is built from it.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(AppTheme::cardStyleSheet(objectName()));

    m_title->setObjectName(QStringLiteral("cartTitle"));
    m_title->setFont(AppTheme::font(18, QFont::Bold));
    m_title->setStyleSheet(AppTheme::labelStyleSheet(AppColors::textMain, 18, 700));
    m_subtitle->setObjectName(QStringLiteral("cartSubtitle"));
    m_subtitle->setFont(AppTheme::font(13));
    m_subtitle->setStyleSheet(AppTheme::labelStyleSheet(AppColors::textSecondary, 13));
    // The header keeps its height while the number is not known yet.
    m_subtitle->setMinimumHeight(m_subtitle->fontMetrics().height());

    m_clear->setObjectName(QStringLiteral("cartClearButton"));
    m_clear->setText(QStringLiteral("delete_outline"));
    m_clear->setFont(AppIcons::font(20));
    m_clear->setFixedSize(40, 40);
    m_clear->setCursor(Qt::PointingHandCursor);
    // Clicking the button leaves the keyboard focus where it was, for example in the search field.
    m_clear->setFocusPolicy(Qt::NoFocus);
    m_clear->setStyleSheet(QString(QStringLiteral("QToolButton { background: %1; color: white; border: none; border-radius: 20px; }"
                                                  "QToolButton:hover { background: %2; }"
                                                  "QToolButton:disabled { background: %3; }"))
                               .arg(AppColors::css(AppColors::error), AppColors::css(AppColors::errorStrong),
                                    AppColors::css(AppColors::withOpacity(AppColors::error, 0.45))));
    connect(m_clear, &QToolButton::clicked, this, [this] {
        // The button is disabled while locked too; the check in the handler keeps the rule even if
        // a click arrives another way.
        if (!m_cartLocked)
            m_cubit.clearCart();
    });

    auto *headerText = new QVBoxLayout;
    headerText->setSpacing(2);
    headerText->addWidget(m_title);
    headerText->addWidget(m_subtitle);
    auto *header = new QHBoxLayout;
    header->addLayout(headerText, 1);
    header->addWidget(m_clear, 0, Qt::AlignVCenter);

    connect(m_search, &CartProductSearchField::submitted, this, &OrderCartPanel::submitSearch);
    connect(m_search, &CartProductSearchField::suggestionChosen, this, [this](const MenuProductEntity &product) {
        if (m_cartLocked)
            return;
        emit addProductRequested(product);
        m_search->clearAndFocus();
    });

    auto *linesContent = new QWidget;
    linesContent->setObjectName(QStringLiteral("cartLines"));
    linesContent->setStyleSheet(QStringLiteral("#cartLines { background: transparent; }"));
    m_linesLayout = new QVBoxLayout(linesContent);
    m_linesLayout->setContentsMargins(0, 0, 0, 0);
    m_linesLayout->setSpacing(lineGap);
    // The stretch stays the last item of the layout and takes the free height, so a short cart
    // sits at the top. rebuildLines inserts the tiles before it.
    m_linesLayout->addStretch(1);
    m_linesArea->setObjectName(QStringLiteral("cartLinesArea"));
    // The scroll area takes ownership of the content widget. The content's layout is set before
    // this call, as QScrollArea needs it to show the content.
    m_linesArea->setWidget(linesContent);
    m_linesArea->setWidgetResizable(true);
    m_linesArea->setFrameShape(QFrame::NoFrame);
    m_linesArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_linesArea->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_linesArea->viewport()->setAutoFillBackground(false);

    connect(m_hold, &QPushButton::clicked, this, [this] {
        if (!m_cartLocked)
            emit holdRequested();
    });
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (!m_cartLocked)
            emit saveRequested();
    });
    connect(m_discount, &QPushButton::clicked, this, [this] {
        if (m_canDiscount && !m_cartLocked)
            emit discountRequested();
    });
    // The drawer has no action yet; the button looks and feels like the others.
    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    for (CartActionButton *button : {m_hold, m_save, m_discount, m_drawer})
        actions->addWidget(button, 1);

    m_place->setObjectName(QStringLiteral("cartPlaceOrderButton"));
    m_placeArrow->setObjectName(QStringLiteral("cartPlaceOrderArrow"));
    m_placeArrow->setFont(AppIcons::font(20));
    m_placeArrow->setFixedSize(20, 20);
    m_placeArrow->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    // Clicks on the arrow pass through to the button beneath it.
    m_placeArrow->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addLayout(header);
    layout->addWidget(m_search);
    layout->addWidget(m_linesArea, 1);
    layout->addWidget(m_totals);
    layout->addLayout(actions);
    layout->addWidget(m_place);

    // The arrow is not in a layout, so the panel watches the button and moves the arrow when the
    // button is resized. The calls below then fill the panel from default values, so it is
    // complete before the first setState.
    m_place->installEventFilter(this);
    setOrderLayout(OrderLayout{});
    refreshPermissions();
    refreshTotals();
    retranslate();
}

OrderCartPanel::~OrderCartPanel() = default;

QLineEdit *OrderCartPanel::searchField() const
{
    return m_search->lineEdit();
}

// Applies the sizes of a new layout to the panel and to the tiles that exist; tiles created later
// get their thumbnail side in rebuildLines.
void OrderCartPanel::setOrderLayout(const OrderLayout &layout)
{
    m_layout = layout;
    setFixedWidth(static_cast<int>(layout.cartPanelWidth()));
    const int side = thumbnailSide();
    for (CartLineTile *tile : std::as_const(m_tiles))
        tile->setThumbnailSide(side);
}

int OrderCartPanel::thumbnailSide() const
{
    // Rounds to the nearest pixel instead of cutting off: 41.6 gives 42, where a plain cast would
    // give 41.
    return static_cast<int>(std::lround(m_layout.scaled(42, 36, 48)));
}

// Compares the new state with the kept one before replacing it, then refreshes just what differs.
// Permissions are read again on each call, so a changed price permission rebuilds the tiles even
// when the cart is the same.
void OrderCartPanel::setState(const MenuState &state)
{
    // Lists that still share their data are equal without looking at the lines; the full
    // comparison runs when they do not. The first call counts as a change, even if the state
    // equals the default one.
    const bool cartChanged = !m_hasState || (!state.cart.isSharedWith(m_state.cart) && state.cart != m_state.cart);
    const bool totalsChanged = cartChanged || state.appliedDiscount != m_state.appliedDiscount
                               || state.taxPricingMode() != m_state.taxPricingMode();
    m_state = state;
    m_hasState = true;
    const bool couldOverride = m_canOverridePrice;
    refreshPermissions();
    if (cartChanged || couldOverride != m_canOverridePrice)
        rebuildLines();
    if (totalsChanged)
        refreshTotals();
    m_search->setSuggestionSource(state);
    // Comes last because unlocking releases the codes the search field kept, and by then the panel
    // and the suggestions show the new state.
    setCartLocked(state.isCartBusy());
}

// Turns the cart controls off while the cart is busy and on again afterwards. The place button is
// not touched here; its busy look is set by setBusyForPlacing. Scans made meanwhile are not lost:
// the held search field keeps them in order.
void OrderCartPanel::setCartLocked(bool locked)
{
    m_cartLocked = locked;
    m_clear->setEnabled(!locked);
    // The lines stay readable and scroll; their buttons and taps are off.
    m_linesArea->widget()->setEnabled(!locked);
    m_hold->setEnabled(!locked);
    m_save->setEnabled(!locked);
    // The same condition as in refreshPermissions, so unlocking does not enable the button for a
    // user who may not discount, and a permission refresh does not enable it during a lock.
    m_discount->setEnabled(m_canDiscount && !locked);
    m_search->setHeld(locked);
}

void OrderCartPanel::setBusyForPlacing(bool busy)
{
    m_place->setLoading(busy);
    // placeArrow reads the loading state to hide or show the arrow, so it runs after setLoading.
    placeArrow();
}

void OrderCartPanel::refreshPermissions()
{
    m_canOverridePrice = m_session.hasPermission(Permissions::overridePrice);
    m_canDiscount = m_session.hasAnyPermission();
    m_discount->setEnabled(m_canDiscount && !m_cartLocked);
}

// Matches the number of tiles to the number of lines, then gives every tile its line by position.
// Tiles are reused: removing the first of three lines deletes the third tile, and the two left are
// filled with the remaining lines. A tile is therefore not tied to one product, which is why its
// signals carry the line they concern.
void OrderCartPanel::rebuildLines()
{
    const QList<CartLineEntity> &cart = m_state.cart;
    const int side = thumbnailSide();
    while (m_tiles.size() < cart.size()) {
        auto *tile = new CartLineTile;
        tile->setThumbnailSide(side);
        connect(tile, &CartLineTile::incrementRequested, this, [this](const CartLineEntity &line) {
            if (!m_cartLocked)
                m_cubit.increment(line);
        });
        connect(tile, &CartLineTile::decrementRequested, this, [this](const CartLineEntity &line) {
            if (!m_cartLocked)
                m_cubit.decrement(line);
        });
        connect(tile, &CartLineTile::removeRequested, this, [this](const CartLineEntity &line) {
            if (!m_cartLocked)
                m_cubit.remove(line);
        });
        connect(tile, &CartLineTile::editRequested, this, [this](const CartLineEntity &line) {
            if (!m_cartLocked)
                emit editLineRequested(line);
        });
        connect(tile, &CartLineTile::overridePriceRequested, this, [this](const CartLineEntity &line) {
            if (!m_cartLocked)
                emit overridePriceRequested(line);
        });
        // Before the stretch that keeps the lines at the top.
        m_linesLayout->insertWidget(static_cast<int>(m_tiles.size()), tile);
        tile->show(); // a layout shows new widgets only later, from the event loop
        m_tiles.append(tile);
    }
    while (m_tiles.size() > cart.size()) {
        // The tile may be the sender of the signal that led here (its remove button): delete it later.
        CartLineTile *tile = m_tiles.takeLast();
        m_linesLayout->removeWidget(tile);
        tile->hide();
        tile->deleteLater();
    }
    // Runs for old and new tiles alike, as a line may have changed its quantity, price or
    // position, and the override permission may have changed.
    for (qsizetype i = 0; i < cart.size(); ++i)
        m_tiles.at(i)->setLine(cart.at(i), m_canOverridePrice);
}

// Works out the totals from the kept state, so m_state must be current. An empty cart passes an
// empty list through the same path.
void OrderCartPanel::refreshTotals()
{
    QList<OrderTaxLine> lines;
    lines.reserve(m_state.cart.size());
    // Reading through as_const keeps the list from detaching. A detached copy would no longer
    // share its data with the next state, and setState would have to compare line by line.
    for (const CartLineEntity &line : std::as_const(m_state.cart))
        lines.append(OrderTaxLine{line.quantity, line.unitPrice, line.product.taxRatePercentage});
    const TaxPricingMode mode = m_state.taxPricingMode();
    // The calculation and the display get the same mode and discount, so the tax caption matches
    // how the tax was worked out.
    m_totals->setTotals(OrderTaxCalculator::calculate(m_state.appliedDiscount, lines, mode), mode,
                        m_state.appliedDiscount);
}

void OrderCartPanel::submitSearch(const QString &text)
{
    applyOutcome(m_cubit.addProductBySearch(text));
}

// Decides what happens to the typed or scanned text. It is cleared when the product was added or
// another step takes over; after a failed or ambiguous search it stays, so the cashier can correct
// it or pick a suggestion.
void OrderCartPanel::applyOutcome(const AddProductSearchOutcome &outcome)
{
    switch (outcome.result) {
    case AddProductSearchResult::added:
        m_search->clearAndFocus();
        return;
    case AddProductSearchResult::notFound:
        StatusPopup::show(S::orderCartProductNotFound(), this);
        return;
    case AddProductSearchResult::noChannel:
        StatusPopup::show(S::orderCartSelectChannelToAdd(), this);
        return;
    case AddProductSearchResult::empty:
    case AddProductSearchResult::ambiguous:
        // The suggestions under the field let the cashier pick.
        return;
    case AddProductSearchResult::needsMiscDetails:
        // The field is emptied before the signal, since directly connected slots run inside the
        // emit and may take the focus for their own input.
        m_search->clearAndFocus();
        emit miscItemRequested();
        return;
    case AddProductSearchResult::needsOptions:
        // The product is optional in the outcome and is dereferenced below, so a result without
        // one is reported as not found.
        if (!outcome.product) {
            StatusPopup::show(S::orderCartProductNotFound(), this);
            return;
        }
        m_search->clearAndFocus();
        emit configureProductRequested(*outcome.product, outcome.variant);
        return;
    }
}

// An empty number blanks the subtitle. The number is kept so that retranslate can write the text
// again in another language.
void OrderCartPanel::setNextOrderNumber(std::optional<int> number)
{
    if (m_nextOrderNumber == number)
        return;
    m_nextOrderNumber = number;
    m_subtitle->setText(number ? S::orderOrderMeta(QString::number(*number)) : QString());
}

void OrderCartPanel::changeEvent(QEvent *event)
{
    // The direction matters as well as the language, because the arrow on the place button points
    // the other way in a right-to-left layout.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange)
        retranslate();
    QWidget::changeEvent(event);
}

void OrderCartPanel::retranslate()
{
    m_title->setText(S::orderCurrentOrder());
    m_subtitle->setText(m_nextOrderNumber ? S::orderOrderMeta(QString::number(*m_nextOrderNumber)) : QString());
    m_clear->setToolTip(posShortcutTip(S::orderClearOrder(), QStringLiteral("Ctrl+Delete")));
    m_clear->setAccessibleName(S::orderClearOrder());

    m_hold->setLabel(S::orderHold());
    m_hold->setTip(posShortcutTip(S::orderHold(), QStringLiteral("F7")));
    m_save->setLabel(S::orderSave());
    m_save->setTip(posShortcutTip(S::orderSave(), QStringLiteral("F8")));
    m_discount->setLabel(S::orderDiscountAction());
    m_discount->setTip(posShortcutTip(S::orderDiscountAction(), QStringLiteral("F6")));
    m_drawer->setLabel(S::orderDrawer());

    m_place->setLabel(S::orderPlaceOrder());
    m_place->setToolTip(posShortcutTip(S::orderPlaceOrder(), QStringLiteral("F10")));
    m_placeArrow->setText(layoutDirection() == Qt::RightToLeft ? QStringLiteral("arrow_back")
                                                               : QStringLiteral("arrow_forward"));
    // Runs after setLabel, as the arrow's position depends on the width of the new label.
    placeArrow();
}

bool OrderCartPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The button already has its new size or direction when the event arrives, so the arrow can be
    // placed at once. The event is not consumed and still reaches the button.
    if (watched == m_place && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange))
        placeArrow();
    return QWidget::eventFilter(watched, event);
}

// Finds the end of the centred label by measuring its text, then leaves a gap of 8. In a button
// 300 wide with a label of 80, the label spans 110 to 190: the arrow starts at 198, or at 82 in a
// right-to-left layout, where its own width of 20 is taken off too so that it ends at 102.
void OrderCartPanel::placeArrow()
{
    // Right after the centred label, on the end side.
    m_placeArrow->setVisible(!m_place->isLoading());
    const int textWidth = m_place->fontMetrics().horizontalAdvance(m_place->label());
    const int centre = m_place->width() / 2;
    const int x = m_place->layoutDirection() == Qt::RightToLeft ? centre - textWidth / 2 - 8 - m_placeArrow->width()
                                                                : centre + textWidth / 2 + 8;
    m_placeArrow->move(x, (m_place->height() - m_placeArrow->height()) / 2);
}
