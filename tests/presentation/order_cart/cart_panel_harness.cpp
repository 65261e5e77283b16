/*
 * Puts the cart panel in an active window and feeds it synthesized key events, so a test can
 * replay a scanner burst with exact timing. The constructor sets permissions and catalog before
 * the panel is built, then passes each later cubit state on to it. scan() advances `now`, the
 * value the field's clock reads, and hands each character to press(), which picks the receiver
 * from the current focus.
 */
#include "presentation/order_cart/cart_panel_harness.h"

#include "core/localization/app_language.h"
#include "core/ui/ui_test_support.h"
#include "core/widgets/status_popup.h"
#include "presentation/order/cart_panel/cart_product_search_field.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTest>

namespace test {

QByteArray cartCatalogJson()
{
    QByteArray json = menuCatalogJson();
    // A pattern that is not found leaves the JSON unchanged without any error, so this text has to
    // match the fixture's spacing exactly.
    json.replace(R"("barcode": "MISC")", R"("barcode": "0")");
    return json;
}

CartPanelHarness::CartPanelHarness(const QSet<QString> &permissions, const QByteArray &catalog, bool withKeyScope)
{
    fx.session.setPermissions(permissions);
    fx.loadCatalog(catalog);
    workspace = new QWidget;
    auto *row = new QHBoxLayout(workspace);
    otherField = new QLineEdit(workspace);
    otherField->setObjectName(QStringLiteral("menuSearch"));
    if (withKeyScope)
        keyScope = new PosKeyScope(workspace);
    panel = new OrderCartPanel(fx.cubit, fx.session, workspace);
    row->addWidget(otherField, 1);
    row->addWidget(panel);
    QObject::connect(&fx.cubit, &MenuCubit::stateChanged, panel, &OrderCartPanel::setState);
    // The connection above reports only later changes, so the first state is handed over directly.
    panel->setState(fx.cubit.state());
    field()->setClock([this] { return now; });
    window = uitest::shownWindow(workspace, QSize(1200, 800));
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Activation focuses the first field; the tests decide where the focus is.
    if (QWidget *focus = QApplication::focusWidget())
        focus->clearFocus();
}

CartPanelHarness::~CartPanelHarness()
{
    dismissPopup();
}

CartProductSearchField *CartPanelHarness::field() const
{
    return panel->searchBox();
}

QStringList CartPanelHarness::cartNames() const
{
    QStringList names;
    for (const CartLineEntity &line : fx.cubit.state().cart)
        names.append(QStringLiteral("%1x%2").arg(line.orderName(AppLanguage::current())).arg(line.quantity));
    return names;
}

QString CartPanelHarness::popupMessage()
{
    StatusPopupView *popup = StatusPopup::current();
    return popup ? popup->message() : QString();
}

void CartPanelHarness::dismissPopup()
{
    delete StatusPopup::current();
}

void CartPanelHarness::press(int key, const QString &text, Qt::KeyboardModifiers modifiers)
{
    QWidget *receiver = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    if (!receiver)
        receiver = window.get();
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(receiver, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(receiver, &up);
}

void CartPanelHarness::scan(const QString &characters, int gapMs, bool enter)
{
    for (const QChar c : characters) {
        // Time moves before the key: with a gap of 20, "12" on a new harness arrives at 1020 and
        // 1040.
        now += gapMs;
        // 'c' becomes Key_A + 2, which is Key_C; digits and '-' already equal their Qt key codes.
        // A letter outside A to Z would give an unrelated key.
        const int key = c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - u'A') : c.unicode();
        press(key, QString(c));
    }
    if (enter) {
        now += gapMs;
        press(Qt::Key_Return, QStringLiteral("\r"));
    }
}

} // namespace test
