#pragma once

#include "presentation/order/menu_state.h"
#include "presentation/order/order_layout.h"

#include <QList>
#include <QWidget>

#include <optional>

class AppButton;
class AuthSessionHolder;
class CartActionButton;
class CartLineTile;
class CartProductSearchField;
class CartTotalsBlock;
class MenuCubit;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
struct AddProductSearchOutcome;

// The end-side column of the order workspace: the cart with its search and scanner field, the lines,
// the totals, the order actions and the place button. It keeps no order data: lines, prices and
// totals come from the state it is given; cart edits go to the controller, and everything that needs
// a dialog goes to the workspace through the signals.
class OrderCartPanel : public QWidget
{
    Q_OBJECT
public:
    OrderCartPanel(MenuCubit &cubit, AuthSessionHolder &session, QWidget *parent = nullptr);
    ~OrderCartPanel() override;

    void setOrderLayout(const OrderLayout &layout);
    // Cheap when the cart is unchanged; leaves the search field's text and focus alone.
    void setState(const MenuState &state);
    void setBusyForPlacing(bool busy);
    // The daily number the next placed order will get, shown in the header; none while it is unknown.
    void setNextOrderNumber(std::optional<int> number);
    std::optional<int> nextOrderNumber() const { return m_nextOrderNumber; }
    // True while the state says an order is being placed: the cart is frozen. Every control that
    // edits it, parks it or places it is disabled, and the scanner field keeps what arrives meanwhile
    // and submits it once placing ends.
    bool isCartLocked() const { return m_cartLocked; }

    // The focus target of F2.
    QLineEdit *searchField() const;
    CartProductSearchField *searchBox() const { return m_search; }

signals:
    void addProductRequested(const MenuProductEntity &product);
    void configureProductRequested(const MenuProductEntity &product, const std::optional<ProductVariantEntity> &variant);
    void miscItemRequested();
    void editLineRequested(const CartLineEntity &line);
    void overridePriceRequested(const CartLineEntity &line);
    void holdRequested();
    void saveRequested();
    void discountRequested();
    void placeOrderRequested();

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeArrow();
    void submitSearch(const QString &text);
    void applyOutcome(const AddProductSearchOutcome &outcome);
    void rebuildLines();
    void refreshTotals();
    void refreshPermissions();
    void setCartLocked(bool locked);
    int thumbnailSide() const;
    void retranslate();

    MenuCubit &m_cubit;
    AuthSessionHolder &m_session;
    OrderLayout m_layout;
    MenuState m_state;
    bool m_hasState = false;
    bool m_canOverridePrice = false;
    bool m_canDiscount = false;
    bool m_cartLocked = false;
    std::optional<int> m_nextOrderNumber;

    QLabel *m_title;
    QLabel *m_subtitle;
    QToolButton *m_clear;
    CartProductSearchField *m_search;
    QScrollArea *m_linesArea;
    QVBoxLayout *m_linesLayout;
    QList<CartLineTile *> m_tiles;
    CartTotalsBlock *m_totals;
    CartActionButton *m_hold;
    CartActionButton *m_save;
    CartActionButton *m_discount;
    CartActionButton *m_drawer;
    AppButton *m_place;
    QLabel *m_placeArrow;
};
