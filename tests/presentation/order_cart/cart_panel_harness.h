#pragma once

#include "presentation/order/cart_panel/order_cart_panel.h"
#include "core/widgets/pos_key_scope.h"
#include "presentation/order/menu_cubit_fixture.h"

#include <QLineEdit>
#include <QSet>
#include <QString>
#include <QWidget>

#include <memory>

class CartProductSearchField;

namespace test {

// The fixture's catalog with the miscellaneous item's barcode set to "0", as a scanner sends it.
QByteArray cartCatalogJson();

// A cart panel over a real controller and store, in a shown, active window beside another text field
// (standing in for the menu search). The scanner field runs on a hand-driven clock.
struct CartPanelHarness
{
    explicit CartPanelHarness(const QSet<QString> &permissions = {Permissions::overridePrice},
                              const QByteArray &catalog = cartCatalogJson(), bool withKeyScope = false);
    ~CartPanelHarness();

    CartProductSearchField *field() const;
    QLineEdit *input() const { return panel->searchField(); }
    QStringList cartNames() const;
    // The popup's message, or "" when none is shown.
    static QString popupMessage();
    static void dismissPopup();

    // Keys as the toolkit delivers them: to the focus widget, or to the window when nothing has focus.
    void press(int key, const QString &text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Characters `gapMs` apart on the field's clock, optionally followed by Enter.
    void scan(const QString &characters, int gapMs = 20, bool enter = true);

    MenuCubitFixture fx;
    qint64 now = 1000;
    std::unique_ptr<QWidget> window;
    QWidget *workspace = nullptr; // hidden when another home destination is shown
    QLineEdit *otherField = nullptr;
    OrderCartPanel *panel = nullptr;
    // Made before the panel (when asked), so its filter is asked after the field's.
    PosKeyScope *keyScope = nullptr;
};

} // namespace test
