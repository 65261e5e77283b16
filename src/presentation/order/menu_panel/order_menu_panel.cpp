/*
 * Builds the toolbar, breadcrumb, category row and product grid, and keeps them in step with a
 * MenuState. User actions go to the cubit or out as signals; the widgets change when setState() is
 * called with the resulting state, and nothing here subscribes to the cubit. setState() compares
 * the new state with the last one applied and refreshes the costly parts only where something they
 * show has changed. fitToolbar() decides which chips stay visible and must run after anything that
 * alters the panel's width, the channel dropdown's width or a chip's label.
 */
#include "presentation/order/menu_panel/order_menu_panel.h"

#include "core/localization/app_language.h"
#include "core/localization/locale_cubit.h"
#include "core/localization/s.h"
#include "core/session/auth_session_holder.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "domain/barcode/pos_shortcut.h"
#include "presentation/order/menu_cubit.h"
#include "presentation/order/menu_panel/category_breadcrumb_bar.h"
#include "presentation/order/menu_panel/category_chip_row.h"
#include "presentation/order/menu_panel/menu_chip.h"
#include "presentation/order/menu_panel/menu_panel_style.h"
#include "presentation/order/menu_panel/menu_product_grid.h"
#include "presentation/order/menu_panel/menu_product_grid_model.h"
#include "presentation/order/menu_panel/payment_dropdown.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Lists handed from one state to the next are shared, so "unchanged" is a pointer comparison.
template<typename T>
bool sameList(const QList<T> &a, const QList<T> &b)
{
    // Equal lists that were built separately count as changed, which costs a refresh but never
    // leaves old content on screen. Two empty lists need not share storage, hence the second test.
    return a.isSharedWith(b) || (a.isEmpty() && b.isEmpty());
}

// Two missing catalogs are the same; one missing is a change. A catalog field the panel comes to
// depend on has to be added here, or a change to it alone goes unnoticed.
bool sameCatalog(const std::optional<MenuCatalogEntity> &a, const std::optional<MenuCatalogEntity> &b)
{
    if (!a || !b)
        return !a && !b;
    return sameList(a->categories, b->categories) && sameList(a->products, b->products)
        && a->taxPricingMode == b->taxPricingMode && a->miscItemEnabled == b->miscItemEnabled
        && a->miscItemProductId == b->miscItemProductId;
}

constexpr int menuSearchHeight = 44;
// Compared with the width of the order layout, not with the panel's own width.
constexpr int compactBreakpoint = 1240;

} // namespace

// The order matters: the later calls all use widgets made by buildUi(), and setState() comes last
// so the first state is applied to a panel that already has its texts and layout.
OrderMenuPanel::OrderMenuPanel(MenuCubit &cubit, AuthSessionHolder &session, LocaleCubit *locale, QWidget *parent)
    : QWidget(parent), m_cubit(cubit), m_session(session), m_locale(locale)
{
    setObjectName(QStringLiteral("orderMenuPanel"));
    buildUi();
    retranslate();
    setOrderLayout(m_layout);
    setState(m_cubit.state());
}

OrderMenuPanel::~OrderMenuPanel() = default;

void OrderMenuPanel::buildUi()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *toolbar = new QHBoxLayout;
    // The gaps differ, so each is added by hand. fitToolbar() sums the same gaps to work out what
    // fits, so a change here must be made there too.
    toolbar->setSpacing(0);
    m_channels = new PaymentDropdown(this);
    toolbar->addWidget(m_channels);
    toolbar->addSpacing(static_cast<int>(MenuPanelStyle::toolbarGap));

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("menuSearchField"));
    m_search->setFixedHeight(menuSearchHeight);
    m_search->setFont(MenuPanelStyle::font(14));
    m_search->setStyleSheet(MenuPanelStyle::searchFieldStyleSheet());
    m_search->setClearButtonEnabled(true);
    m_search->addAction(MenuPanelStyle::glyphIcon(QStringLiteral("search"), 20,
                                                  AppColors::color(AppColors::textSecondary)),
                        QLineEdit::LeadingPosition);
    m_search->setMinimumWidth(searchMinWidth);
    toolbar->addWidget(m_search, 1);
    toolbar->addSpacing(qRound(MenuPanelStyle::sectionGap));

    // Hidden chips take no gap in a box layout; the last shown one is followed by its own gap. The
    // box asks for no more than the "More" chip as its minimum: which chips it holds follows the
    // width the panel is given (fitToolbar), so their widths must not hold the panel wide.
    auto *chipBox = new QWidget(this);
    chipBox->setMinimumWidth(MenuChip::chipHeight);
    auto *chips = new QHBoxLayout(chipBox);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(static_cast<int>(MenuPanelStyle::chipGap));
    // Chips appear in the order they are added. It matches wantedToolbarChips(), with "More" at
    // the end, so the ones moved into the menu are always those next to it.
    const auto addChip = [&](const QString &objectName, const QString &icon) {
        auto *chip = new MenuChip(chipBox);
        chip->setObjectName(objectName);
        chip->setIconName(icon);
        chip->setLabelFont(MenuPanelStyle::font(13.5, QFont::DemiBold));
        chips->addWidget(chip);
        return chip;
    };
    m_miscChip = addChip(QStringLiteral("menuMiscItemChip"), QStringLiteral("sticky_note_2"));
    // Stays hidden until a state supplies a miscellaneous product with a name.
    m_miscChip->hide();
    m_favoritesChip = addChip(QStringLiteral("menuFavoritesChip"), QStringLiteral("favorite_border"));
    m_languageChip = addChip(QStringLiteral("menuLanguageChip"), QStringLiteral("language"));
    m_toolbarMore = addChip(QStringLiteral("menuToolbarMoreChip"), QStringLiteral("more_horiz"));
    m_toolbarMore->hide();
    toolbar->addWidget(chipBox);
    toolbar->addSpacing(static_cast<int>(MenuPanelStyle::chipGap));
    root->addLayout(toolbar);
    root->addSpacing(12);

    // The gap under the breadcrumb is a margin inside this box, so hiding the box removes the gap
    // as well.
    m_breadcrumbBox = new QWidget(this);
    auto *breadcrumbLayout = new QVBoxLayout(m_breadcrumbBox);
    breadcrumbLayout->setContentsMargins(0, 0, 0, static_cast<int>(MenuPanelStyle::chipGap));
    breadcrumbLayout->setSpacing(0);
    m_breadcrumbs = new CategoryBreadcrumbBar(m_breadcrumbBox);
    breadcrumbLayout->addWidget(m_breadcrumbs);
    m_breadcrumbBox->hide();
    root->addWidget(m_breadcrumbBox);

    auto *categories = new QHBoxLayout;
    categories->setSpacing(0);
    m_chipRow = new CategoryChipRow(this);
    categories->addWidget(m_chipRow, 1);
    categories->addSpacing(qRound(MenuPanelStyle::sectionGap));
    m_editFavorites = new QPushButton(this);
    m_editFavorites->setObjectName(QStringLiteral("menuEditFavoritesButton"));
    AppTheme::styleButton(m_editFavorites, AppTheme::ButtonKind::outlined, AppColors::primary, MenuChip::chipHeight);
    // A click leaves the keyboard focus where it was, in the search field for instance.
    m_editFavorites->setFocusPolicy(Qt::NoFocus);
    categories->addWidget(m_editFavorites);
    root->addLayout(categories);
    root->addSpacing(12);

    m_grid = new MenuProductGrid(this);
    root->addWidget(m_grid, 1);

    connect(m_channels, &PaymentDropdown::channelChosen, this, [this](int id) {
        // The handlers test the lock at the moment of the tap, whatever the widget itself lets
        // through.
        if (!m_cartLocked)
            m_cubit.selectChannel(id);
    });
    // textChanged also fires when code sets the text, which is why setState() blocks signals while
    // it does so.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) { m_cubit.setMenuQuery(text); });
    connect(m_miscChip, &MenuChip::clicked, this, [this] {
        if (!m_cartLocked)
            emit miscItemRequested();
    });
    connect(m_favoritesChip, &MenuChip::clicked, this, [this] { m_cubit.toggleFavoritesOnly(); });
    connect(m_languageChip, &MenuChip::clicked, this, [this] {
        // The locale controller is optional, and the QPointer also turns null if it is deleted
        // before the panel.
        if (m_locale)
            m_locale->toggle();
    });
    connect(m_toolbarMore, &MenuChip::clicked, this, [this] {
        QMenu *menu = buildToolbarMoreMenu();
        // popup() returns at once; the menu deletes itself when it closes, so no pointer to it is
        // kept.
        menu->popup(m_toolbarMore->mapToGlobal(QPoint(0, m_toolbarMore->height() + 4)));
    });
    connect(m_breadcrumbs, &CategoryBreadcrumbBar::rootTapped, this, [this] { m_cubit.navigateToRoot(); });
    connect(m_breadcrumbs, &CategoryBreadcrumbBar::entryTapped, this,
            [this](int index) { m_cubit.navigateToBreadcrumb(index); });
    connect(m_chipRow, &CategoryChipRow::categoryTapped, this,
            [this](const MenuCategoryEntity &category) { m_cubit.onCategoryTap(category); });
    connect(m_editFavorites, &QPushButton::clicked, this, &OrderMenuPanel::editFavoritesRequested);
    connect(m_grid, &MenuProductGrid::productActivated, this, [this](int row) {
        if (m_cartLocked)
            return;
        // A copy: the handler may change the state and with it the grid's list.
        const MenuProductEntity product = m_grid->productModel()->productAt(row);
        emit productTapped(product);
    });
}

QLineEdit *OrderMenuPanel::searchField() const
{
    return m_search;
}

QWidget *OrderMenuPanel::channelDropdown() const
{
    return m_channels;
}

// The dropdown's width is set before fitToolbar() because the fit counts it as space already
// taken. The layout is stored first for the same reason: the fit reads its width to choose compact
// chips.
void OrderMenuPanel::setOrderLayout(const OrderLayout &layout)
{
    m_layout = layout;
    m_channels->setFixedWidth(layout.width >= 1280 ? 220 : 176);
    fitToolbar();
    m_chipRow->setMinChipWidth(layout.scaled(96, 84, 120));
    m_grid->setOrderLayout(layout);
}

void OrderMenuPanel::setState(const MenuState &state)
{
    // This points into m_shown, so m_shown must not be assigned until every comparison below is
    // done.
    const MenuState *shown = m_shown ? &*m_shown : nullptr;
    const QString language = AppLanguage::current();
    // Product and category names are localized, so a language change needs a refresh even when the
    // state is the same.
    const bool languageChanged = language != m_shownLanguage;
    const bool catalogChanged = !shown || !sameCatalog(shown->catalog, state.catalog);
    // With nothing shown yet, catalogChanged is true. The short circuit then keeps the null
    // pointer from being read, here and in the later conditions that start with catalogChanged or
    // productsChanged; keep those terms first.
    const bool productsChanged = catalogChanged || !sameList(shown->products, state.products);

    // Whatever can alter the list of visible products belongs in this test; a field left out would
    // keep the old rows on screen until something else changed.
    const bool gridChanged = productsChanged || languageChanged || shown->selectedChannelId != state.selectedChannelId
        || shown->categoryPath != state.categoryPath || shown->selectedCategoryId != state.selectedCategoryId
        || shown->menuQuery != state.menuQuery || shown->favoritesOnly != state.favoritesOnly;
    const bool channelChanged = !shown || shown->selectedChannelId != state.selectedChannelId;
    if (gridChanged) {
        // The positions are indexes into state.products, so both must come from the same state.
        m_grid->productModel()->setProducts(state.products, state.filteredPositions());
        ++m_gridRebuilds;
        if (channelChanged)
            m_grid->scrollToTop();
    }
    // The context is read, changed in two fields and written back, so its other settings survive.
    MenuProductCard::Context context = m_grid->cardContext();
    context.channelId = state.selectedChannelId;
    context.pricesIncludeTax = state.taxPricingMode() == TaxPricingMode::inclusive;
    m_grid->setCardContext(context);

    // Chips and breadcrumb depend on the catalog, the language and the place in the category tree,
    // not on the search text or the favourites filter.
    if (catalogChanged || languageChanged || shown->categoryPath != state.categoryPath
        || shown->selectedCategoryId != state.selectedCategoryId) {
        m_chipRow->setCategories(state.visibleCategories(), state.selectedCategoryId);
        const QList<MenuCategoryEntity> trail = state.breadcrumbCategories();
        m_breadcrumbs->setTrail(trail);
        m_breadcrumbBox->setVisible(!trail.isEmpty());
    }

    if (productsChanged || languageChanged) {
        // An empty name means there is no such product, and wantedToolbarChips() then leaves the
        // chip out. The name also sets the chip's width, so the toolbar is fitted again.
        const std::optional<MenuProductEntity> misc = state.miscItemProduct();
        m_miscName = misc ? misc->localizedName(AppLanguage::current()) : QString();
        m_miscChip->setText(m_miscName);
        m_miscChip->setToolTip(posShortcutTip(m_miscName, QStringLiteral("F5")));
        fitToolbar();
    }
    m_favoritesChip->setSelected(state.favoritesOnly);
    m_favoritesChip->setIconName(state.favoritesOnly ? QStringLiteral("favorite") : QStringLiteral("favorite_border"));

    // The channels come from the session, which the comparisons above do not cover, so they are
    // handed over on every call.
    m_channels->setChannels(m_session.activeChannels(), state.selectedChannelId);
    // The click handlers read this flag, so a lock takes effect with the state that brings it and
    // ends with the first one that is not busy.
    m_cartLocked = state.isCartBusy();
    m_channels->setLocked(m_cartLocked);
    m_miscChip->setEnabled(!m_cartLocked);
    // The field keeps what the cashier typed, spaces included; the query is its trimmed form. Only a
    // query that is not this text's (one set from elsewhere) replaces the text.
    if (m_search->text().trimmed() != state.menuQuery.trimmed()) {
        // Without the blocker, setText() would send the query straight back to the cubit through
        // textChanged.
        const QSignalBlocker blocker(m_search);
        m_search->setText(state.menuQuery);
    }

    // Stored only now that the comparisons are finished, and before refreshEmptyText(), which
    // reads it.
    m_shown = state;
    m_shownLanguage = language;
    refreshEmptyText();
}

void OrderMenuPanel::refreshEmptyText()
{
    // While a query is typed, an empty grid means nothing matched, so the favourites text is used
    // only without one. Before the first state the search hint is used.
    const bool favoritesView = m_shown && m_shown->favoritesOnly && m_shown->menuQuery.trimmed().isEmpty();
    m_grid->setEmptyText(favoritesView ? S::orderFavoritesEmpty() : S::orderSearchMenuHint());
}

// Sets only texts that do not depend on the state; the miscellaneous chip takes its label from a
// product in setState(). New labels have new widths, so the toolbar is fitted at the end.
void OrderMenuPanel::retranslate()
{
    m_search->setPlaceholderText(S::orderSearchMenuHint());
    m_search->setToolTip(posShortcutTip(S::orderSearchMenuHint(), QStringLiteral("F3")));
    m_favoritesChip->setText(S::orderFavorite());
    m_favoritesChip->setToolTip(posShortcutTip(S::orderFavorite(), QStringLiteral("F9")));
    // The chip names the language a tap switches to: while Arabic is shown it offers English.
    const QString languageLabel =
        AppLanguage::current() == u"ar" ? S::orderLanguageEnglish() : S::orderLanguageArabic();
    m_languageChip->setText(languageLabel);
    m_languageChip->setToolTip(posShortcutTip(languageLabel, QStringLiteral("F1")));
    m_editFavorites->setText(S::orderEditFavorites());
    m_toolbarMore->setText(S::orderCategoryMore());
    m_toolbarMore->setToolTip(S::orderCategoryMore());
    refreshEmptyText();
    fitToolbar();
}

// The order is also the priority: when space runs out, chips leave from the end, so the language
// chip goes first.
QList<MenuChip *> OrderMenuPanel::wantedToolbarChips() const
{
    QList<MenuChip *> chips;
    if (!m_miscName.isEmpty())
        chips.append(m_miscChip);
    chips.append(m_favoritesChip);
    chips.append(m_languageChip);
    return chips;
}

QList<MenuChip *> OrderMenuPanel::toolbarChipsInMore() const
{
    // Relies on the count from the last fitToolbar() call: with three chips wanted and two shown,
    // only the language chip is returned. A change to the wanted chips must be followed by a new
    // fit.
    return wantedToolbarChips().mid(m_toolbarShown);
}

void OrderMenuPanel::fitToolbar()
{
    // The search field keeps a usable width; the chips give way: first their labels (always below
    // the compact breakpoint), then chips from the end move behind "More".
    const QList<MenuChip *> chips = wantedToolbarChips();
    const double gap = MenuPanelStyle::chipGap;
    // The space taken whatever the chips do, with the search field counted at its minimum rather
    // than its current width.
    const double fixed = m_channels->width() + MenuPanelStyle::toolbarGap + searchMinWidth
        + qRound(MenuPanelStyle::sectionGap) + gap;
    // Width needed for the first `count` chips, with or without labels and "More". Gaps lie only
    // between items: two chips and "More" have two gaps, a single item none.
    const auto needed = [&](qsizetype count, bool compact, bool more) {
        double sum = more ? MenuChip::chipHeight : 0;
        for (qsizetype i = 0; i < count; ++i)
            sum += chips.at(i)->sizeHintFor(compact).width();
        const qsizetype items = count + (more ? 1 : 0);
        return fixed + sum + (items > 1 ? (items - 1) * gap : 0);
    };
    const int available = width();
    bool compact = m_layout.width < compactBreakpoint || needed(chips.size(), false, false) > available;
    qsizetype shown = chips.size();
    // Once one chip has to go, "More" needs room too. With three chips and space for two items,
    // shown drops to 2 and then to 1, because "More" takes the second place. At 0 only "More" is
    // left.
    if (compact && needed(shown, true, false) > available) {
        --shown;
        while (shown > 0 && needed(shown, true, true) > available)
            --shown;
    }
    m_toolbarShown = static_cast<int>(shown);
    for (MenuChip *chip : {m_miscChip, m_favoritesChip, m_languageChip, m_toolbarMore})
        chip->setCompact(compact);
    for (MenuChip *chip : {m_miscChip, m_favoritesChip, m_languageChip}) {
        // A chip that is not wanted is not found (-1) and is hidden like one that does not fit.
        const qsizetype at = chips.indexOf(chip);
        chip->setVisible(at >= 0 && at < shown);
    }
    m_toolbarMore->setVisible(shown < chips.size());
}

// Labels, tooltips and enabled states are copied when the menu is built, so an open menu does not
// follow later states. The panel is the parent and deletes a menu that was never opened.
QMenu *OrderMenuPanel::buildToolbarMoreMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("menuToolbarMoreMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (MenuChip *chip : toolbarChipsInMore()) {
        QAction *action = menu->addAction(chip->text());
        action->setObjectName(chip->objectName() + QStringLiteral("Action"));
        action->setToolTip(chip->toolTip());
        action->setEnabled(chip->isEnabled());
        // The favourites chip is a toggle, so its entry carries a check mark in place of the
        // chip's selected look.
        if (chip == m_favoritesChip) {
            action->setCheckable(true);
            action->setChecked(chip->isSelected());
        }
        // The chip's own handler, as if it had been tapped.
        connect(action, &QAction::triggered, chip, [chip] { chip->click(); });
    }
    return menu;
}

// width() already returns the new size here, so the chips are fitted to the space the panel has
// now.
void OrderMenuPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitToolbar();
}

void OrderMenuPanel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The state is applied again as a copy because setState() overwrites m_shown while its
    // argument is still in use. It notices the new language by comparing it with m_shownLanguage,
    // so an unchanged state still refreshes the names.
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // Names, chips and the search itself follow the language.
        if (m_shown)
            setState(MenuState(*m_shown));
    }
}
