// Dialogs are drawn inside the window they cover: the dim layer and the card are children of it, and
// the layer keeps keys, shortcuts and clicks from the screen under it while letting status popups
// and alerts show above it.
#include "core/theme/app_colors.h"
#include "core/widgets/app_alert.h"
#include "core/widgets/modal_layers.h"
#include "core/widgets/pos_key_scope.h"
#include "core/widgets/status_popup.h"
#include "presentation/order/dialogs/hold_order_name_dialog.h"
#include "presentation/order/dialogs/misc_item_dialog.h"
#include "presentation/order/dialogs/place_order_result_dialog.h"
#include "presentation/order/dialogs/select_payment_method_dialog.h"

#include "support/api_test_env.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

constexpr QRgb pageColour = 0xFF3C8CC8;

// A screen with a button, a field and two window shortcuts (F9, Ctrl+N), in a shown window of a
// plain colour.
struct Screen
{
    explicit Screen(QSize size = QSize(1366, 768))
    {
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("layersPage"));
        page->setAttribute(Qt::WA_StyledBackground);
        page->setStyleSheet(QStringLiteral("#layersPage { background: #3c8cc8; }"));
        auto *layout = new QVBoxLayout(page);
        button = new QPushButton(QStringLiteral("Under"), page);
        field = new QLineEdit(page);
        layout->addWidget(button);
        layout->addWidget(field);
        layout->addStretch(1);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        keys = new PosKeyScope(page);
        keys->setBindings({{PosShortcut::key(Qt::Key_F9, QStringLiteral("F9")), [this] { fired.append(QStringLiteral("F9")); }},
                           {PosShortcut::key(Qt::Key_N, QStringLiteral("Ctrl+N"), true),
                            [this] { fired.append(QStringLiteral("Ctrl+N")); }}});
        window = uitest::shownWindow(page, size);
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        field->setFocus();
    }

    ~Screen()
    {
        delete StatusPopup::current();
        for (AppAlert *alert : uitest::visibleAlerts())
            delete alert;
    }

    // As a keyboard does: to whatever has the focus now.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(target, key, modifiers);
    }

    // A click where the window system puts it: on whatever is on top at that point.
    void clickAt(QPoint point) const { QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, point); }

    QPoint buttonCentre() const { return button->mapTo(window.get(), button->rect().center()); }

    QPushButton *button = nullptr;
    QLineEdit *field = nullptr;
    PosKeyScope *keys = nullptr;
    std::unique_ptr<QWidget> window;
    QStringList fired;
    int clicks = 0;
};

template<typename D>
D *shownDialog(const QWidget *window)
{
    D *found = nullptr;
    test::waitUntil([&] {
        for (D *dialog : window->findChildren<D *>()) {
            if (dialog->isVisible())
                found = dialog;
        }
        return found != nullptr;
    });
    return found;
}

bool isInside(const QWidget *outer, const QWidget *widget)
{
    return widget && (outer == widget || outer->isAncestorOf(widget));
}

// Each channel of `dimmed` is `under` behind black at 45 %.
bool isDimmed(QRgb dimmed, QRgb under)
{
    const auto expect = [](int channel) { return qRound(channel * 0.55); };
    return std::abs(qRed(dimmed) - expect(qRed(under))) <= 3 && std::abs(qGreen(dimmed) - expect(qGreen(under))) <= 3
           && std::abs(qBlue(dimmed) - expect(qBlue(under))) <= 3;
}

TEST(DialogLayersTest, DimLayerAndCardAreChildrenOfTheWindowAndFollowItsSize)
{
    ASSERT_EQ(AppColors::barrier().rgba(), qRgba(0, 0, 0, qRound(0.45 * 255)));
    for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
        SCOPED_TRACE(size.width());
        Screen screen(size);
        auto task = HoldOrderNameDialog::show(screen.field, true);
        auto *dialog = shownDialog<HoldOrderNameDialog>(screen.window.get());
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(dialog->isWindow());
        EXPECT_EQ(dialog->parentWidget(), screen.window.get());
        EXPECT_EQ(dialog->geometry(), screen.window->rect());
        EXPECT_EQ(ModalLayers::top(screen.window.get()), dialog);
        EXPECT_TRUE(dialog->card()->geometry().center().x() - size.width() / 2 <= 1);
        EXPECT_LE(dialog->card()->width(), 420);

        // The page shows through, darkened; the card is opaque white.
        const QImage shot = screen.window->grab().toImage();
        const QRgb corner = shot.pixel(size.width() - 5, size.height() - 5);
        EXPECT_TRUE(isDimmed(corner, pageColour)) << std::hex << corner;
        EXPECT_EQ(shot.pixel(dialog->card()->geometry().center()), 0xFFFFFFFFu);

        // It follows the window's size, card centred.
        screen.window->resize(size.width() - 200, size.height() - 100);
        ASSERT_TRUE(test::waitUntil([&] { return dialog->geometry() == screen.window->rect(); }));
        EXPECT_LE(std::abs(dialog->card()->geometry().center().x() - screen.window->width() / 2), 1);
        EXPECT_LE(std::abs(dialog->card()->geometry().center().y() - screen.window->height() / 2), 1);

        dialog->reject();
        EXPECT_EQ(test::await(std::move(task)), std::nullopt);
        EXPECT_EQ(ModalLayers::top(), nullptr);
    }
}

// Keys, window shortcuts and clicks stay with the dialog while it is open, and work again after.
TEST(DialogLayersTest, DialogKeepsKeysShortcutsAndClicksFromTheScreenUnderIt)
{
    Screen screen;
    screen.press(Qt::Key_F9);
    screen.clickAt(screen.buttonCentre());
    ASSERT_EQ(screen.fired, QStringList{QStringLiteral("F9")});
    ASSERT_EQ(screen.clicks, 1);
    screen.fired.clear();
    screen.clicks = 0;
    screen.field->setFocus();

    for (const bool dismissible : {true, false}) {
        SCOPED_TRACE(dismissible ? "payment (dismissible)" : "result (not dismissible)");
        // The payment choice may be dismissed; the order result may not.
        auto payment = dismissible ? SelectPaymentMethodDialog::show(screen.field, {{3, QStringLiteral("Cash"), 1, true}})
                                   : QCoro::Task<std::optional<PaymentMethodEntity>>();
        auto result = dismissible ? QCoro::Task<void>()
                                  : PlaceOrderResultDialog::show(screen.field, true, false, std::nullopt, std::nullopt);
        OrderDialog *dialog = dismissible ? static_cast<OrderDialog *>(shownDialog<SelectPaymentMethodDialog>(screen.window.get()))
                                          : shownDialog<PlaceOrderResultDialog>(screen.window.get());
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(test::waitUntil([&] { return isInside(dialog, QApplication::focusWidget()); }));

        screen.press(Qt::Key_F9);
        screen.press(Qt::Key_N, Qt::ControlModifier);
        // Delivered straight to what is under the dialog, keys and a click are dropped too.
        QTest::keyClick(screen.field, Qt::Key_A);
        QTest::keyClick(screen.window.get(), Qt::Key_F9);
        QTest::mouseClick(screen.button, Qt::LeftButton);
        EXPECT_TRUE(screen.fired.isEmpty());
        EXPECT_EQ(screen.clicks, 0);
        EXPECT_TRUE(screen.field->text().isEmpty());
        EXPECT_TRUE(dialog->isVisible());

        // A press on the dim area over the button: the button never hears of it; it closes the
        // dialog only when that may be dismissed.
        screen.clickAt(screen.buttonCentre());
        EXPECT_EQ(screen.clicks, 0);
        EXPECT_EQ(dialog->isVisible(), !dismissible);
        if (dismissible) {
            EXPECT_EQ(test::await(std::move(payment)), std::nullopt);
        } else {
            screen.press(Qt::Key_Return); // its OK
            test::await(std::move(result));
        }
        EXPECT_EQ(ModalLayers::top(), nullptr);

        // The focus is back in the field it was in, and the screen has its keys and clicks again.
        EXPECT_EQ(QApplication::focusWidget(), screen.field);
        screen.press(Qt::Key_F9);
        screen.press(Qt::Key_N, Qt::ControlModifier);
        screen.clickAt(screen.buttonCentre());
        EXPECT_EQ(screen.fired, (QStringList{QStringLiteral("F9"), QStringLiteral("Ctrl+N")}));
        EXPECT_EQ(screen.clicks, 1);
        screen.fired.clear();
        screen.clicks = 0;
        screen.field->setFocus();
    }
}

// A dialog opened from a dialog goes over it; Tab stays in the top one; closing each gives the focus
// back to where it was.
TEST(DialogLayersTest, NestedDialogsStackAndGiveTheFocusBack)
{
    Screen screen;
    ASSERT_EQ(QApplication::focusWidget(), screen.field);
    auto misc = MiscItemDialog::show(screen.field, QStringLiteral("Open item"), false);
    auto *lower = shownDialog<MiscItemDialog>(screen.window.get());
    ASSERT_NE(lower, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return isInside(lower, QApplication::focusWidget()); }));
    QWidget *lowerField = QApplication::focusWidget();

    auto name = HoldOrderNameDialog::show(lowerField, true);
    auto *upper = shownDialog<HoldOrderNameDialog>(screen.window.get());
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(upper->parentWidget(), screen.window.get());
    EXPECT_EQ(ModalLayers::layers(screen.window.get()), (QList<QWidget *>{lower, upper}));
    const QPoint upperCard = upper->card()->geometry().center();
    EXPECT_TRUE(isInside(upper, screen.window->childAt(upperCard)));
    ASSERT_TRUE(test::waitUntil([&] { return isInside(upper, QApplication::focusWidget()); }));

    // Tab and Backtab go round the top dialog's own controls only.
    for (int i = 0; i < 8; ++i) {
        screen.press(i % 3 == 2 ? Qt::Key_Backtab : Qt::Key_Tab);
        ASSERT_TRUE(isInside(upper, QApplication::focusWidget())) << i;
    }
    // Something under it taking the focus (a screen's timer) does not keep it.
    lowerField->setFocus();
    EXPECT_TRUE(isInside(upper, QApplication::focusWidget()));
    screen.field->setFocus();
    EXPECT_TRUE(isInside(upper, QApplication::focusWidget()));
    // A press on the dim area closes only the upper one.
    screen.clickAt(QPoint(5, 5));
    EXPECT_EQ(test::await(std::move(name)), std::nullopt);
    EXPECT_TRUE(lower->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), lowerField);

    screen.press(Qt::Key_Escape);
    EXPECT_EQ(test::await(std::move(misc)), std::nullopt);
    EXPECT_EQ(QApplication::focusWidget(), screen.field);
    EXPECT_TRUE(ModalLayers::layers().isEmpty());
}

// Status popups and alerts show above an open dialog and take their clicks; the dialog under an alert
// takes none.
TEST(DialogLayersTest, PopupsAndAlertsShowAboveAnOpenDialog)
{
    uitest::RootNavigatorScope root;
    root.window->activateWindow();
    QApplication::setActiveWindow(root.window.get());
    QWidget *page = root.navigator->overlayHost();

    // A popup up before the dialog comes up above it when it opens.
    StatusPopup::show(QStringLiteral("Before"), page);
    QPointer<StatusPopupView> before = StatusPopup::current();
    ASSERT_TRUE(before);
    EXPECT_EQ(before->parentWidget(), page);
    auto task = HoldOrderNameDialog::show(page, false);
    auto *dialog = shownDialog<HoldOrderNameDialog>(root.window.get());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(before);
    EXPECT_EQ(before->parentWidget(), root.window.get());
    ASSERT_TRUE(test::waitUntil([&] { return before->geometry() == before->restingGeometry(); }, 2s));
    EXPECT_TRUE(isInside(before, root.window->childAt(before->geometry().center())));

    // One raised while the dialog is open shows above it at its usual place, and a tap closes it.
    StatusPopup::show(QStringLiteral("During"), page);
    QPointer<StatusPopupView> during = StatusPopup::current();
    ASSERT_TRUE(during);
    EXPECT_EQ(during->parentWidget(), root.window.get());
    ASSERT_TRUE(test::waitUntil([&] { return during->geometry() == during->restingGeometry(); }, 2s));
    EXPECT_EQ(during->restingGeometry().top(), page->mapTo(root.window.get(), QPoint(0, 0)).y() + StatusPopupView::margin);
    EXPECT_TRUE(isInside(during, root.window->childAt(during->geometry().center())));
    QTest::mouseClick(root.window->windowHandle(), Qt::LeftButton, {}, during->geometry().center());
    EXPECT_TRUE(during->isClosing());
    EXPECT_TRUE(dialog->isVisible());

    // An alert over the dialog: on top, with the keys; the dialog's buttons do nothing meanwhile.
    auto field = dialog->findChild<QLineEdit *>();
    ASSERT_NE(field, nullptr);
    auto alert = AppAlert::show(field, QStringLiteral("Printer"), QStringLiteral("Out of paper"), AppAlertType::warning, {});
    ASSERT_EQ(uitest::visibleAlerts().size(), 1);
    AppAlert *shown = uitest::visibleAlerts().constFirst();
    EXPECT_EQ(shown->parentWidget(), root.window.get());
    EXPECT_EQ(ModalLayers::top(), shown);
    EXPECT_TRUE(isInside(shown, root.window->childAt(shown->geometry().center())));
    ASSERT_TRUE(test::waitUntil([&] { return isInside(shown, QApplication::focusWidget()); }));
    auto *cancel = dialog->findChild<QPushButton *>(QStringLiteral("holdOrderNameCancel"));
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    QTest::mouseClick(root.window->windowHandle(), Qt::LeftButton, {}, cancel->mapTo(root.window.get(), cancel->rect().center()));
    QTest::keyClick(field, Qt::Key_X);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(field->text().isEmpty());
    // A popup raised now goes above the alert too.
    StatusPopup::show(QStringLiteral("Over the alert"), page);
    QPointer<StatusPopupView> overAlert = StatusPopup::current();
    ASSERT_TRUE(test::waitUntil([&] { return overAlert && overAlert->geometry() == overAlert->restingGeometry(); }, 2s));
    EXPECT_TRUE(isInside(overAlert, root.window->childAt(overAlert->geometry().center())));

    QTest::mouseClick(shown->buttons().constLast(), Qt::LeftButton);
    EXPECT_EQ(test::await(std::move(alert)), std::nullopt);
    EXPECT_EQ(QApplication::focusWidget(), field);
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(test::await(std::move(task)), std::nullopt);
}

// A dialog whose window goes away answers nothing, and so does an alert.
TEST(DialogLayersTest, ADialogWhoseWindowGoesAwayAnswersNone)
{
    auto screen = std::make_unique<Screen>();
    auto name = HoldOrderNameDialog::show(screen->field, false);
    auto alert = AppAlert::show(screen->field, QStringLiteral("T"), QStringLiteral("M"), AppAlertType::error, {});
    ASSERT_NE(shownDialog<HoldOrderNameDialog>(screen->window.get()), nullptr);
    screen.reset();
    EXPECT_EQ(test::await(std::move(name)), std::nullopt);
    EXPECT_EQ(test::await(std::move(alert)), std::nullopt);
    EXPECT_TRUE(ModalLayers::layers().isEmpty());
}

} // namespace
