#pragma once

#include "presentation/order/menu_state.h"
#include "presentation/order/order_layout.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class AuthSessionHolder;
class CategoryBreadcrumbBar;
class CategoryChipRow;
class LocaleCubit;
class MenuChip;
class MenuCubit;
class MenuProductGrid;
class PaymentDropdown;
class QLineEdit;
class QMenu;
class QPushButton;

// The start side of the order workspace: channel dropdown, menu search and chips; the breadcrumb and
// category chips; the product grid. It talks to the controller directly for navigation, channel,
// favourites and the search text, and hands taps that need a flow to its owner through signals.
class OrderMenuPanel : public QWidget
{
    Q_OBJECT
public:
    OrderMenuPanel(MenuCubit &cubit, AuthSessionHolder &session, LocaleCubit *locale, QWidget *parent = nullptr);
    ~OrderMenuPanel() override;

    void setOrderLayout(const OrderLayout &layout);
    // Cheap for states that change nothing the panel shows (a cart edit, say).
    void setState(const MenuState &state);

    // Focus targets for F3 and F4.
    QLineEdit *searchField() const;
    QWidget *channelDropdown() const;

    // For tests and the workspace.
    MenuProductGrid *productGrid() const { return m_grid; }
    CategoryChipRow *categoryChipRow() const { return m_chipRow; }
    CategoryBreadcrumbBar *breadcrumbBar() const { return m_breadcrumbs; }
    // How many times the grid's products were replaced.
    int gridRebuildCount() const { return m_gridRebuilds; }
    // True while the state says an order is being placed: product taps, the miscellaneous item chip
    // and the channel choice (each an edit of the cart being placed) do nothing; browsing, searching,
    // favourites and the language stay.
    bool isCartLocked() const { return m_cartLocked; }
    // The toolbar chips that did not fit beside a usable search field, in order; they sit behind the
    // toolbar's "More" chip, whose menu this builds as it would open now.
    QList<MenuChip *> toolbarChipsInMore() const;
    QMenu *buildToolbarMoreMenu();

    // Narrowest the search field gets: chips lose their labels, then move behind "More", first.
    static constexpr int searchMinWidth = 220;

signals:
    void productTapped(const MenuProductEntity &product);
    void miscItemRequested();
    void editFavoritesRequested();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildUi();
    void retranslate();
    void refreshGrid(const MenuState &state, bool force);
    void refreshChips(const MenuState &state);
    void refreshEmptyText();
    void fitToolbar();
    QList<MenuChip *> wantedToolbarChips() const;

    MenuCubit &m_cubit;
    AuthSessionHolder &m_session;
    QPointer<LocaleCubit> m_locale;

    PaymentDropdown *m_channels = nullptr;
    QLineEdit *m_search = nullptr;
    MenuChip *m_miscChip = nullptr;
    MenuChip *m_favoritesChip = nullptr;
    MenuChip *m_languageChip = nullptr;
    MenuChip *m_toolbarMore = nullptr;
    int m_toolbarShown = 0; // wanted chips left in the toolbar; the rest are behind "More"
    QWidget *m_breadcrumbBox = nullptr;
    CategoryBreadcrumbBar *m_breadcrumbs = nullptr;
    CategoryChipRow *m_chipRow = nullptr;
    QPushButton *m_editFavorites = nullptr;
    MenuProductGrid *m_grid = nullptr;

    std::optional<MenuState> m_shown; // the last state applied
    OrderLayout m_layout = OrderLayout::fromSize(1440, 900);
    QString m_shownLanguage;
    QString m_miscName;
    int m_gridRebuilds = 0;
    bool m_cartLocked = false;
};
