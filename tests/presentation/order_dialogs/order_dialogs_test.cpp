/*
 * Drives the order dialogs as a cashier would, through real Qt widgets with mouse clicks and keys.
 * A test calls a dialog's static show() with the fixture's window as parent, finds the open dialog
 * by type and its parts by object name, and finally awaits the task that show() returned to
 * compare the answer. In the dialogs that can be cancelled, an empty optional stands for no
 * answer. The discount and favourites tests add a scripted loopback HTTP backend, so they wait for
 * loading or saving to end before they look at the result. Awaiting comes after the input that
 * closes the dialog, because that input is what completes the task.
 */
#include "core/app_shell/app_locale_scope.h"
#include "core/localization/locale_cubit.h"
#include "core/localization/s.h"
#include "core/session/auth_session_holder.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_loading.h"
#include "core/widgets/status_popup.h"
#include "data/datasources/api_discounts_remote_data_source.h"
#include "data/repositories/discounts_repository_impl.h"
#include "presentation/order/dialogs/apply_discount_dialog.h"
#include "presentation/order/dialogs/hold_order_name_dialog.h"
#include "presentation/order/dialogs/misc_item_dialog.h"
#include "presentation/order/dialogs/override_price_dialog.h"
#include "presentation/order/dialogs/place_order_result_dialog.h"
#include "presentation/order/dialogs/product_options_dialog.h"
#include "presentation/order/dialogs/select_favorites_dialog.h"
#include "presentation/order/dialogs/select_payment_method_dialog.h"
#include "presentation/order/menu_cubit_fixture.h"

#include "support/api_test_env.h"
#include "ui_test_support.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QGuiApplication>
#include <QWindow>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace std::chrono_literals;

namespace {

// Searches the whole tree below the parent by object name and type. The result is null when
// nothing matches, which some tests use to prove that a part was not built; a caller that
// dereferences it relies on the name being there.
template<typename W>
W *child(const QObject *parent, const char *name)
{
    return parent->findChild<W *>(QString::fromLatin1(name));
}

// A missing label gives a marker with its name instead of a null access, so a renamed label shows
// up as a readable mismatch in the failed comparison.
QString text(const QObject *parent, const char *name)
{
    const auto *label = child<QLabel>(parent, name);
    return label ? label->text() : QStringLiteral("<missing %1>").arg(QString::fromLatin1(name));
}

// A visible error label under a field, or an empty text.
QString shownError(const QObject *parent, const char *name)
{
    // isVisibleTo asks whether the label would show if its window did, so a hidden container
    // between them counts as hidden. A missing label gives the same empty text as a hidden one.
    const auto *label = child<QLabel>(parent, name);
    return label && label->isVisibleTo(label->window()) ? label->text() : QString();
}

// The point is in the dialog's own coordinates. It works because the dialog is larger than the
// card it draws, which leaves the top left corner free of the card.
void clickOutsideCard(OrderDialog *dialog)
{
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(4, 4));
}

// Gives each test a window of its own that parents the dialogs, so they can be found from it and
// removed with it.
class OrderDialogsTest : public ::testing::Test
{
protected:
    // Runs after a failed ASSERT too, when a dialog may still be open with its task unanswered.
    void TearDown() override
    {
        // findChildren returns a list of its own, so deleting dialogs while walking it does not
        // disturb the loop.
        for (OrderDialog *dialog : window->findChildren<OrderDialog *>())
            delete dialog;
        // The popup is reached through a static accessor, so one left up would be seen by the next
        // test. With no popup this deletes null, which does nothing.
        delete StatusPopup::current();
    }

    // Called straight after show(), so it relies on show() putting the dialog on screen before it
    // returns its task. The result is null when no dialog of that type is visible, and callers
    // assert on that before they use it.
    template<typename D>
    D *openDialog() const
    {
        // A dialog closed just before may still be waiting for its deferred delete.
        for (D *dialog : window->findChildren<D *>()) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    // Created with the fixture, before the test body, and destroyed after TearDown has removed the
    // dialogs.
    std::unique_ptr<QWidget> window = uitest::shownWindow();
};

// The price 3.5 appears as "3.50", focused and fully selected, so the first key typed replaces it.
// The false here goes with the tax-exclusive helper text; the next test passes true and gets the
// inclusive one.
TEST_F(OrderDialogsTest, OverridePriceStartsSelectedAndRefusesInvalidPrices)
{
    auto task = OverridePriceDialog::show(window.get(), QStringLiteral("Tea"), false, 3.5);
    auto *dialog = openDialog<OverridePriceDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isModal());
    auto *edit = child<QLineEdit>(dialog, "overridePriceEdit");
    EXPECT_EQ(edit->text(), QStringLiteral("3.50"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("3.50"));
    EXPECT_EQ(dialog->focusWidget(), edit);
    EXPECT_EQ(text(dialog, "overridePriceTitle"), QStringLiteral("Tea"));
    EXPECT_EQ(shownError(dialog, "overridePriceHelper"), S::orderExclTax());

    // Two ways to write zero and a lone separator without digits. Each must leave the dialog open
    // with the error shown, and selecting the text first makes the new input replace the refused
    // one.
    for (const char *typed : {"0", "0.00", "."}) {
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(typed));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible()) << typed;
        EXPECT_EQ(shownError(dialog, "overridePriceError"), S::miscItemPriceInvalid()) << typed;
    }
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("2a,5-"));
    EXPECT_EQ(edit->text(), QStringLiteral("2,5")); // other characters are dropped
    // The comma that survived the filter counts as the decimal sign, so "2,5" is answered as 2.5.
    QTest::mouseClick(child<QPushButton>(dialog, "overridePriceSave"), Qt::LeftButton);
    EXPECT_EQ(test::await(std::move(task)), 2.5);
}

// The two fields treat Enter differently: in the name it moves the focus to the price, in the
// price it submits.
TEST_F(OrderDialogsTest, MiscItemNeedsANameAndAPrice)
{
    auto task = MiscItemDialog::show(window.get(), QStringLiteral("Open item"), true);
    auto *dialog = openDialog<MiscItemDialog>();
    ASSERT_NE(dialog, nullptr);
    auto *name = child<QLineEdit>(dialog, "miscItemNameEdit");
    auto *price = child<QLineEdit>(dialog, "miscItemPriceEdit");
    EXPECT_EQ(name->text(), QStringLiteral("Open item"));
    EXPECT_EQ(dialog->focusWidget(), name);
    EXPECT_EQ(shownError(dialog, "miscItemPriceHelper"), S::orderInclTax());
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(dialog->focusWidget(), price); // Enter in the name moves on

    // One press of the button checks both fields. The second case also proves that an error goes
    // away again: the name refused in the first case is valid there, so its error must be gone
    // while the price error appears.
    const struct
    {
        const char *name;
        const char *price;
        bool nameRefused;
        bool priceRefused;
    } cases[] = {{"   ", "4", true, false}, {"Cake", "", false, true}, {" ", "0", true, true}};
    for (const auto &c : cases) {
        name->setText(QString::fromLatin1(c.name));
        price->setText(QString::fromLatin1(c.price));
        QTest::mouseClick(child<QPushButton>(dialog, "miscItemAdd"), Qt::LeftButton);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(shownError(dialog, "miscItemNameError"), c.nameRefused ? S::miscItemNameRequired() : QString());
        EXPECT_EQ(shownError(dialog, "miscItemPriceError"), c.priceRefused ? S::miscItemPriceInvalid() : QString());
    }
    // The answer carries the trimmed name, and "12,75" becomes 12.75. The blank names above are
    // refused by the same measure: spaces do not count as a name.
    name->setText(QStringLiteral("  Birthday cake "));
    price->setText(QStringLiteral("12,75"));
    QTest::keyClick(price, Qt::Key_Return);
    EXPECT_EQ(test::await(std::move(task)), (MiscItemEntry{QStringLiteral("Birthday cake"), 12.75}));
}

// The discounts repository over the whole client stack and a scripted loopback backend.
struct DiscountsBackend
{
    // The route is scripted before a dialog can ask for it. The members, the repository included,
    // are already built when this body runs.
    explicit DiscountsBackend(test::HttpFixtureServer::Response response)
    {
        env.backend.on("GET", "/api/v1/discounts", std::move(response));
    }

    // Takes a raw JSON array and puts it under "discounts" inside the backend's usual envelope,
    // with status 200.
    static test::HttpFixtureServer::Response list(const QByteArray &discounts)
    {
        return test::HttpFixtureServer::Response::json(200, test::ApiTestEnv::envelope("{\"discounts\":" + discounts + "}"));
    }

    // Must stay above the repository, whose initializer reads env.provider. Members are destroyed
    // in reverse, so the repository lets go of its data source before the environment goes.
    test::ApiTestEnv env;
    std::shared_ptr<DiscountsRepository> repository = std::make_shared<DiscountsRepositoryImpl>(
        std::make_shared<ApiDiscountsRemoteDataSource>(env.provider->discountsApi()));
};

// The types differ in letter case on purpose of coverage: "Percentage" with a capital must still
// be read as the percentage type, as the initial choices below expect for id 2. The second entry
// has no description, so that field is optional.
const QByteArray twoDiscounts = R"([
  {"id": 1, "name": "Five off", "type": "fixed", "value": 5, "title": {"en": "Five off"}, "description": {"en": "Take 5"}},
  {"id": 2, "name": "Ten", "type": "Percentage", "value": 10, "title": {"en": "Ten percent"}}])";

// Reads the dynamic properties the dialog sets on its tiles and keeps the tiles' order. The custom
// tile is not part of discountTiles(), so an empty list can also mean that custom is selected.
QList<int> selectedTiles(const ApplyDiscountDialog *dialog)
{
    QList<int> ids;
    for (const QPushButton *tile : dialog->discountTiles()) {
        if (tile->property("selected").toBool())
            ids.append(tile->property("discountId").toInt());
    }
    return ids;
}

// The current discount of 12.5 percent matches neither listed entry (fixed 5, percentage 10), so
// no list tile is selected and the custom tile opens with the value filled in.
TEST_F(OrderDialogsTest, DiscountDialogPrefillsACustomPercentageAndAcceptsUpToOneHundred)
{
    DiscountsBackend backend(DiscountsBackend::list(twoDiscounts));
    AuthSessionHolder session;
    session.setPermissions({Permissions::discountsFromList, Permissions::discountsCustom});
    auto task = ApplyDiscountDialog::show(window.get(), &session, backend.repository, AppliedDiscount::percentage(12.5));
    auto *dialog = openDialog<ApplyDiscountDialog>();
    ASSERT_NE(dialog, nullptr);
    // The tiles come with the download. Checked earlier, the list would still be empty.
    ASSERT_TRUE(test::waitUntil([&] { return !dialog->selection().isLoading(); }));

    ASSERT_EQ(dialog->discountTiles().size(), 2);
    EXPECT_EQ(text(dialog->discountTiles().at(1), "discountTileTitle"), QStringLiteral("Ten percent"));
    EXPECT_EQ(text(dialog->discountTiles().at(0), "discountTileDescription"), QStringLiteral("Take 5"));
    EXPECT_TRUE(selectedTiles(dialog).isEmpty());
    EXPECT_TRUE(child<QPushButton>(dialog, "applyDiscountCustomTile")->property("selected").toBool());
    QLineEdit *field = dialog->customField();
    EXPECT_TRUE(field->isVisibleTo(dialog));
    EXPECT_EQ(field->text(), QStringLiteral("12.5"));

    auto *save = child<AppButton>(dialog, "applyDiscountSave");
    field->clear();
    // Traced by key: 1 is kept, x is dropped, 0 and 1 are kept, the space is dropped, and the 5
    // would be a fourth digit.
    QTest::keyClicks(field, QStringLiteral("1x01 5"));
    EXPECT_EQ(field->text(), QStringLiteral("101")); // digits only, three at most
    // 101 passes the input filter but is above one hundred percent, so the range is checked on
    // saving and the dialog stays open.
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());
    field->clear();
    QTest::keyClicks(field, QStringLiteral("100"));
    // The upper limit itself is accepted. This time the answer goes through the apply button
    // rather than the save button used above.
    QTest::mouseClick(child<QPushButton>(dialog, "applyDiscountApply"), Qt::LeftButton);
    EXPECT_EQ(test::await(std::move(task)), AppliedDiscount::percentage(100));
}

// Permissions decide what the dialog offers: discountsFromList brings the download and its tiles,
// discountsCustom brings the custom tile. The current discount then decides which of them starts
// selected.
TEST_F(OrderDialogsTest, DiscountDialogInitialChoices)
{
    const struct
    {
        const char *name;
        // The scripted answer to the list request. In the case with custom only it is valid but
        // must go unused.
        test::HttpFixtureServer::Response answer;
        QSet<QString> permissions;
        // The discount already on the order. In the second case its id 42 is not in the list, but
        // percentage 10 equals entry 2 in type and value, so tile 2 is selected and saving answers
        // with id 2.
        std::optional<AppliedDiscount> current;
        QList<int> tiles;      // ids of the tiles shown
        QList<int> selected;   // ids of the selected tiles
        // Whether the custom tile exists at all; without the permission it is not built, rather
        // than hidden.
        bool customTile;
        // Whether custom starts selected. This is expected when custom is permitted and there are
        // no list tiles to pick from.
        bool customSelected;
        std::optional<AppliedDiscount> saved; // what "Save changes" answers, none: it stays open
    } cases[] = {
        {"no current discount picks the first", DiscountsBackend::list(twoDiscounts),
         {Permissions::discountsFromList, Permissions::discountsCustom}, std::nullopt, {1, 2}, {1}, true, false,
         AppliedDiscount{DiscountType::fixed, 5, 1}},
        {"an unlisted id matches by type and value", DiscountsBackend::list(twoDiscounts),
         {Permissions::discountsFromList}, AppliedDiscount{DiscountType::percentage, 10, 42}, {1, 2}, {2}, false, false,
         AppliedDiscount{DiscountType::percentage, 10, 2}},
        {"a failed download leaves custom", test::HttpFixtureServer::Response::json(500, R"({"success":false})"),
         {Permissions::discountsFromList, Permissions::discountsCustom}, std::nullopt, {}, {}, true, true, std::nullopt},
        {"a failed download without custom offers nothing", test::HttpFixtureServer::Response::json(500, "{}"),
         {Permissions::discountsFromList}, std::nullopt, {}, {}, false, false, std::nullopt},
        {"custom only loads nothing", DiscountsBackend::list(twoDiscounts), {Permissions::discountsCustom},
         std::nullopt, {}, {}, true, true, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A backend per case, so the request count below starts from zero each time. The window is
        // shared, and openDialog skips the dialogs that earlier cases closed.
        DiscountsBackend backend(c.answer);
        AuthSessionHolder session;
        session.setPermissions(c.permissions);
        auto task = ApplyDiscountDialog::show(window.get(), &session, backend.repository, c.current);
        auto *dialog = openDialog<ApplyDiscountDialog>();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(test::waitUntil([&] { return !dialog->selection().isLoading(); }));
        QList<int> tiles;
        for (const QPushButton *tile : dialog->discountTiles())
            tiles.append(tile->property("discountId").toInt());
        EXPECT_EQ(tiles, c.tiles);
        EXPECT_EQ(selectedTiles(dialog), c.selected);
        auto *customTile = child<QPushButton>(dialog, "applyDiscountCustomTile");
        EXPECT_EQ(customTile != nullptr, c.customTile);
        // The input field follows the selection: it shows while custom is selected, not merely
        // while the custom tile exists.
        EXPECT_EQ(dialog->customField()->isVisibleTo(dialog), c.customSelected);
        // Without the list permission no request may go out. A 500 answer still counts as one
        // request, so a failed download must not be repeated by the time loading ends.
        EXPECT_EQ(backend.env.backend.requestsTo("/api/v1/discounts").size(),
                  c.permissions.contains(Permissions::discountsFromList) ? 1 : 0);

        // Pressed without any input first, so it tests the initial choice alone. With custom
        // selected and no value entered, or with nothing to choose, there is nothing to answer and
        // the dialog stays open.
        QTest::mouseClick(child<AppButton>(dialog, "applyDiscountSave"), Qt::LeftButton);
        if (c.saved) {
            EXPECT_EQ(test::await(std::move(task)), c.saved);
        } else {
            EXPECT_TRUE(dialog->isVisible());
            // The dialog is still open in this branch, so it is cancelled to complete the task
            // before the next case.
            clickOutsideCard(dialog);
            EXPECT_EQ(test::await(std::move(task)), std::nullopt);
        }
    }
}

// The dialog has to cope with two moments when there is nothing to choose from: no permission at
// all, and a list still on its way.
TEST_F(OrderDialogsTest, DiscountDialogWaitsForTheListAndNeedsAPermission)
{
    AuthSessionHolder session;
    DiscountsBackend backend(DiscountsBackend::list(twoDiscounts));
    // The session has been given no permissions yet, so show() answers nothing by itself and
    // builds no dialog; no input is needed to finish this task.
    EXPECT_EQ(test::await(ApplyDiscountDialog::show(window.get(), &session, backend.repository, std::nullopt)),
              std::nullopt);
    EXPECT_EQ(window->findChild<ApplyDiscountDialog *>(), nullptr);

    auto slow = DiscountsBackend::list(twoDiscounts);
    // Holds the answer back long enough for the checks on the loading state to run before the list
    // arrives.
    slow.delay = 400ms;
    DiscountsBackend slowBackend(slow);
    session.setPermissions({Permissions::discountsFromList, Permissions::discountsCustom});
    auto task = ApplyDiscountDialog::show(window.get(), &session, slowBackend.repository, std::nullopt);
    auto *dialog = openDialog<ApplyDiscountDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(child<AppLoading>(dialog, "applyDiscountLoading")->isVisibleTo(dialog));
    auto *save = child<AppButton>(dialog, "applyDiscountSave");
    // Save stays disabled until loading ends, so nobody can confirm a choice that has not been
    // made yet.
    EXPECT_FALSE(save->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return !dialog->selection().isLoading(); }));
    EXPECT_FALSE(child<AppLoading>(dialog, "applyDiscountLoading")->isVisibleTo(dialog));
    EXPECT_TRUE(save->isEnabled());
    // Picking another tile, then custom, then closing with the × answers nothing.
    QTest::mouseClick(dialog->discountTiles().at(1), Qt::LeftButton);
    // Tiles exclude each other: picking entry 2 takes the selection away from the first entry,
    // which was preselected, and picking custom then clears the list tiles.
    EXPECT_EQ(selectedTiles(dialog), QList<int>{2});
    QTest::mouseClick(child<QPushButton>(dialog, "applyDiscountCustomTile"), Qt::LeftButton);
    EXPECT_TRUE(selectedTiles(dialog).isEmpty());
    QTest::mouseClick(child<QToolButton>(dialog, "applyDiscountClose"), Qt::LeftButton);
    EXPECT_EQ(test::await(std::move(task)), std::nullopt);
}

// Reads the body of the latest save, since the test below saves twice. The ids keep the order in
// which they were sent. The answer -1 means that no request arrived, which an empty list could not
// tell apart from a save without favourites.
QList<int> sentFavorites(const test::HttpFixtureServer &backend)
{
    const QList<test::HttpFixtureServer::Request> requests = backend.requestsTo("/api/v1/sync/favorites");
    if (requests.isEmpty())
        return {-1};
    const nlohmann::json body = nlohmann::json::parse(requests.last().body.toStdString());
    QList<int> ids;
    for (const auto &id : body.at("productIds"))
        ids.append(id.get<int>());
    return ids;
}

// Clicks a row as a user would, so the row must be in the filtered model at that moment. The first
// row with that name is taken, and a missing row is reported as a failure without ending the test.
void tick(SelectFavoritesDialog *dialog, const QString &name)
{
    QListView *list = dialog->list();
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        if (index.data().toString() == name) {
            // visualRect is given in viewport coordinates, so the click has to go to the viewport
            // and not to the list itself.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
            return;
        }
    }
    ADD_FAILURE() << "no visible row " << name.toStdString();
}

// A row that is not in the model answers PartiallyChecked, a state the tests do not expect, so it
// fails a check for Checked as well as one for Unchecked.
Qt::CheckState checkOf(SelectFavoritesDialog *dialog, const QString &name)
{
    const QModelIndexList found = dialog->list()->model()->match(dialog->list()->model()->index(0, 0), Qt::DisplayRole,
                                                                 name, 1, Qt::MatchExactly);
    return found.isEmpty() ? Qt::PartiallyChecked : found.first().data(Qt::CheckStateRole).value<Qt::CheckState>();
}

// Follows one set of ticks through a search, a failed save and a second save. Old favourites must
// keep their place at the front, and hidden rows must keep their ticks.
TEST_F(OrderDialogsTest, FavoritesAreSavedInTheirOldOrderFirst)
{
    test::MenuCubitFixture f;
    QByteArray catalog = test::menuCatalogJson();
    // The ids are put in against catalog order, 104 before 102, to show which order the dialog
    // keeps. The replacement works on exact text, and the assert on product 102 below catches a
    // fixture whose text no longer matches.
    catalog.replace(R"("favorites": {"productIds": []})", R"("favorites": {"productIds": [104, 102]})");
    f.loadCatalog(catalog);
    ASSERT_TRUE(f.product(102).isFavorite);

    auto task = SelectFavoritesDialog::show(window.get(), &f.cubit);
    auto *dialog = openDialog<SelectFavoritesDialog>();
    ASSERT_NE(dialog, nullptr);
    // Ticks and searches below change the rows; each change must keep to the model contract.
    QAbstractItemModelTester tester(dialog->list()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(dialog->list()->model()->rowCount(), 5); // the miscellaneous item is not offered
    EXPECT_EQ(checkOf(dialog, QStringLiteral("Cola")), Qt::Checked);
    EXPECT_EQ(checkOf(dialog, QStringLiteral("Tea")), Qt::Unchecked);

    // The old favourites (Cola, Bundle, in catalog order) come first; Cola unticked and ticked again
    // keeps its place; Tea and Bun are new.
    tick(dialog, QStringLiteral("Cola"));
    EXPECT_EQ(checkOf(dialog, QStringLiteral("Cola")), Qt::Unchecked);
    tick(dialog, QStringLiteral("Tea"));
    tick(dialog, QStringLiteral("Cola"));
    // Filtered: Bun is ticked while Tea and Cola are hidden, and they stay ticked.
    QTest::keyClicks(dialog->searchField(), QStringLiteral(" BU"));
    // The leading space and the capitals in " BU" must not matter to the search.
    EXPECT_EQ(dialog->list()->model()->rowCount(), 3);
    tick(dialog, QStringLiteral("Bun"));
    // These keys are added to what is already typed, giving " BUzz", which matches no row and
    // brings up the empty text.
    QTest::keyClicks(dialog->searchField(), QStringLiteral("zz"));
    EXPECT_TRUE(child<QLabel>(dialog, "favoritesEmpty")->isVisibleTo(dialog));
    EXPECT_EQ(text(dialog, "favoritesEmpty"), S::favoritesDialogEmpty());

    // The first save is scripted to fail, and this must be in place before the click that sends
    // it.
    f.env.backend.on("POST", "/api/v1/sync/favorites",
                     test::HttpFixtureServer::Response::json(500, R"({"success":false,"message":"down"})"));
    auto *save = child<AppButton>(dialog, "favoritesSave");
    QTest::mouseClick(save, Qt::LeftButton);
    // Checked right after the click, without a wait: the dialog must lock itself before the answer
    // comes, or a second click could send the list twice.
    EXPECT_TRUE(dialog->isSaving());
    EXPECT_TRUE(save->isLoading());
    EXPECT_FALSE(dialog->searchField()->isEnabled());
    QTest::keyClick(dialog, Qt::Key_Escape);
    clickOutsideCard(dialog);
    EXPECT_TRUE(dialog->isVisible()); // not while saving
    ASSERT_TRUE(test::waitUntil([&] { return !dialog->isSaving(); }));
    // A failed save reports itself in the popup and keeps the dialog open with its ticks, so the
    // user can try again.
    ASSERT_NE(StatusPopup::current(), nullptr);
    EXPECT_EQ(StatusPopup::current()->message(), S::favoritesSaveFailure());
    EXPECT_TRUE(dialog->isVisible());
    // Old favourites first: 102 (Cola, unticked and ticked again) and 104 (Bundle), then the two
    // new ones, 100 and 103.
    EXPECT_EQ(sentFavorites(f.env.backend), (QList<int>{102, 104, 100, 103}));

    // Scripting the route again takes the place of the failing answer, so the next save succeeds.
    f.env.backend.on("POST", "/api/v1/sync/favorites",
                     test::HttpFixtureServer::Response::json(200, test::ApiTestEnv::envelope("{}")));
    // The search still hides all rows, and tick() can click only what the list shows.
    dialog->searchField()->clear();
    tick(dialog, QStringLiteral("Bundle")); // an old favourite dropped
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(test::await(std::move(task)), true);
    // The same order as in the failed save, with 104 taken out and nothing else moved.
    EXPECT_EQ(sentFavorites(f.env.backend), (QList<int>{102, 100, 103}));
    // After a successful save the cubit's own products carry the new flags too, without loading
    // the catalog again.
    EXPECT_FALSE(f.product(104).isFavorite);
    EXPECT_TRUE(f.product(103).isFavorite);
}

TEST_F(OrderDialogsTest, ResultDialogStates)
{
    // Amounts arrive as text. The discount "0" must give no row, "10.5" is shown as $10.50, and
    // "abc" cannot be read as a number and is shown as it stands.
    const PlacedOrderEntity placed{QStringLiteral("A-17"), QStringLiteral("10.5"), QStringLiteral("0"),
                                   QStringLiteral("abc"), std::nullopt};
    // A queued order has an empty id, so the id row is left out.
    const PlacedOrderEntity queued{QString(), QStringLiteral("12.00"), QStringLiteral("1.5"), QStringLiteral("10.50"),
                                   std::nullopt};
    // The dialog picks one of three looks: queued, success or failure. Queued is tested first and
    // wins even when success is true, as the first case shows.
    const struct
    {
        const char *name;
        bool success;
        bool isQueued;
        std::optional<QString> message;
        std::optional<PlacedOrderEntity> order;
        QRgb accent;
        QString icon;
        QString title;
        QString pill;
        QStringList rows; // value labels shown, "name=value"
        // The message expected on screen. An empty text covers both a label that was not built and
        // one without text.
        QString message_shown;
    } cases[] = {
        {"queued although successful", true, true, std::nullopt, queued, AppColors::warning, QStringLiteral("cloud_off"),
         S::orderPlaceOrderQueuedTitle(), S::orderResultStatusQueued(),
         {QStringLiteral("orderResultSubtotal=$12.00"), QStringLiteral("orderResultDiscount=-$1.50"),
          QStringLiteral("orderResultTotal=$10.50")},
         QString()},
        {"success with a zero discount and a total that is no number", true, false, std::nullopt, placed,
         AppColors::success, QStringLiteral("check_circle"), S::orderPlaceOrderSuccess(), S::orderResultStatusSuccess(),
         {QStringLiteral("orderResultOrderId=#A-17"), QStringLiteral("orderResultSubtotal=$10.50"),
          QStringLiteral("orderResultTotal=abc")},
         QString()},
        {"failure with a message", false, false, QStringLiteral("Branch closed"), std::nullopt, AppColors::error,
         QStringLiteral("error"), S::orderPlaceOrderFailureTitle(), S::orderResultStatusFailed(), {},
         QStringLiteral("Branch closed")},
        {"failure with an empty message", false, false, QString(), std::nullopt, AppColors::error,
         QStringLiteral("error"), S::orderPlaceOrderFailureTitle(), S::orderResultStatusFailed(), {}, QString()},
    };
    // Sets the order in which the labels are looked up. The comparison below therefore proves
    // which rows exist and what they say, not where they sit in the dialog.
    const QStringList rowNames{QStringLiteral("orderResultOrderId"), QStringLiteral("orderResultSubtotal"),
                               QStringLiteral("orderResultDiscount"), QStringLiteral("orderResultTotal")};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto task = PlaceOrderResultDialog::show(window.get(), c.success, c.isQueued, c.message, c.order);
        auto *dialog = openDialog<PlaceOrderResultDialog>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->accent(), c.accent);
        EXPECT_EQ(child<AppIcon>(dialog, "orderResultIcon")->name(), c.icon);
        EXPECT_EQ(text(dialog, "orderResultTitle"), c.title);
        EXPECT_EQ(text(dialog, "orderResultStatusPill"), c.pill);
        EXPECT_EQ(child<QLabel>(dialog, "orderResultQueuedMessage") != nullptr, c.isQueued);
        QStringList rows;
        for (const QString &row : rowNames) {
            // Rows without a value are not built at all, so the existence of the label is enough
            // to count a row as shown.
            if (const auto *label = dialog->findChild<QLabel *>(row))
                rows.append(QString(row + u'=' + label->text()));
        }
        EXPECT_EQ(rows, c.rows);
        const auto *message = child<QLabel>(dialog, "orderResultMessage");
        EXPECT_EQ(message ? message->text() : QString(), c.message_shown);

        // Only OK closes it.
        QTest::keyClick(dialog, Qt::Key_Escape);
        clickOutsideCard(dialog);
        // A direct reject() is tried too, since it is the call that QDialog's own handling of
        // Escape ends in. All three ways must leave the dialog open.
        dialog->reject();
        EXPECT_TRUE(dialog->isVisible());
        QTest::mouseClick(child<QPushButton>(dialog, "orderResultOk"), Qt::LeftButton);
        test::await(std::move(task));
        EXPECT_FALSE(dialog->isVisible());
    }
}

// The first method is preselected, a click on a card moves the choice, and Continue answers with
// the whole entity rather than its id.
TEST_F(OrderDialogsTest, PaymentMethodDialog)
{
    // With no methods there is nothing to ask, so show() answers at once and builds no dialog.
    EXPECT_EQ(test::await(SelectPaymentMethodDialog::show(window.get(), {})), std::nullopt);
    EXPECT_EQ(window->findChild<SelectPaymentMethodDialog *>(), nullptr);

    const QList<PaymentMethodEntity> methods{{3, QStringLiteral("Cash"), 1, true}, {5, QStringLiteral("Card"), 2, true}};
    auto cancelled = SelectPaymentMethodDialog::show(window.get(), methods);
    auto *dialog = openDialog<SelectPaymentMethodDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->selectedId(), 3);
    clickOutsideCard(dialog);
    EXPECT_EQ(test::await(std::move(cancelled)), std::nullopt);

    auto chosen = SelectPaymentMethodDialog::show(window.get(), methods);
    // The cancelled dialog may still be a child of the window, but it is no longer visible, so
    // this finds the new one.
    dialog = openDialog<SelectPaymentMethodDialog>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->optionCards().size(), 2);
    QTest::mouseClick(dialog->optionCards().at(1), Qt::LeftButton);
    EXPECT_EQ(dialog->selectedId(), 5);
    // The check mark moves with the selection: it shows on the second card and is gone from the
    // first.
    EXPECT_TRUE(child<AppIcon>(dialog->optionCards().at(1), "paymentMethodCheck")->isVisibleTo(dialog));
    EXPECT_FALSE(child<AppIcon>(dialog->optionCards().at(0), "paymentMethodCheck")->isVisibleTo(dialog));
    QTest::mouseClick(child<QPushButton>(dialog, "paymentMethodContinue"), Qt::LeftButton);
    EXPECT_EQ(test::await(std::move(chosen)), methods.at(1));
}

// A scanner's burst and its Enter over the payment dialog (open after F10, first method chosen): the
// code goes to the cart's keeping and the dialog stays; the cashier's own Enter then confirms.
TEST_F(OrderDialogsTest, AScannersEnterNeverAnswersADialog)
{
    QStringList kept;
    // The sink is set for OrderDialog as a whole and not for one dialog. It holds a reference to
    // the local list, so it is cleared at the end of the test before that list goes away.
    OrderDialog::setScanSink([&kept](const QString &code) { kept.append(code); });
    const QList<PaymentMethodEntity> methods{{3, QStringLiteral("Cash"), 1, true}};
    auto chosen = SelectPaymentMethodDialog::show(window.get(), methods);
    auto *dialog = openDialog<SelectPaymentMethodDialog>();
    ASSERT_NE(dialog, nullptr);
    // Keys go to the widget that has the focus inside the dialog, or to the dialog itself when
    // none has it.
    QWidget *keys = dialog->focusWidget() ? dialog->focusWidget() : dialog;

    // The thirteen digits are sent with no delay between them, as a scanner does. The Enter that
    // follows belongs to the burst, so it must deliver the code and not press the main button.
    QTest::keyClicks(keys, QStringLiteral("6291041500213"));
    QTest::keyClick(keys, Qt::Key_Return);
    EXPECT_EQ(kept, QStringList{QStringLiteral("6291041500213")});
    EXPECT_TRUE(dialog->isVisible());

    // The same key with no burst before it is the cashier's own and confirms the preselected
    // method. The count of kept codes stays at one, so this Enter delivers nothing to the sink.
    QTest::keyClick(keys, Qt::Key_Return);
    EXPECT_EQ(test::await(std::move(chosen)), methods.at(0));
    EXPECT_EQ(kept.size(), 1);
    OrderDialog::setScanSink({});
}

// A dialog takes the keyboard when it opens, even while another window has it: keys typed then reach
// the dialog. Enter runs its main button; Escape cancels where cancelling is allowed.
TEST_F(OrderDialogsTest, DialogsTakeTheKeyboardEnterConfirmsEscapeCancels)
{
    const std::unique_ptr<QWidget> other = uitest::shownWindow(nullptr, QSize(200, 100));
    // Activation takes effect through the event loop, so the focus is awaited instead of assumed.
    // It is repeated before each dialog below; otherwise the keyboard might simply have stayed
    // with the application's last dialog.
    const auto otherHasTheKeyboard = [&] {
        other->activateWindow();
        return test::waitUntil([&] { return QGuiApplication::focusWindow() == other->windowHandle(); });
    };
    // As a keyboard does: to whichever window has the focus now.
    const auto type = [](Qt::Key key) {
        QWindow *focused = QGuiApplication::focusWindow();
        // ASSERT_NE needs a function that returns void, and on failure it leaves this lambda, not
        // the whole test.
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, key);
    };
    const auto takesTheKeyboard = [](QDialog *dialog) {
        // Both conditions are needed: the dialog's window must have the keyboard, and the focused
        // widget must lie in the dialog rather than elsewhere in that window.
        return test::waitUntil([&] {
            return QGuiApplication::focusWindow() == dialog->window()->windowHandle()
                   && dialog->isAncestorOf(QApplication::focusWidget());
        });
    };
    const QList<PaymentMethodEntity> methods{{3, QStringLiteral("Cash"), 1, true}, {5, QStringLiteral("Card"), 2, true}};

    ASSERT_TRUE(otherHasTheKeyboard());
    auto chosen = SelectPaymentMethodDialog::show(window.get(), methods);
    auto *payment = openDialog<SelectPaymentMethodDialog>();
    ASSERT_NE(payment, nullptr);
    ASSERT_TRUE(takesTheKeyboard(payment));
    type(Qt::Key_Return);
    EXPECT_EQ(test::await(std::move(chosen)), methods.at(0));

    ASSERT_TRUE(otherHasTheKeyboard());
    auto cancelled = SelectPaymentMethodDialog::show(window.get(), methods);
    payment = openDialog<SelectPaymentMethodDialog>();
    ASSERT_NE(payment, nullptr);
    ASSERT_TRUE(takesTheKeyboard(payment));
    type(Qt::Key_Escape);
    EXPECT_EQ(test::await(std::move(cancelled)), std::nullopt);

    // The result dialog cannot be cancelled: Escape leaves it, Enter is its OK.
    ASSERT_TRUE(otherHasTheKeyboard());
    auto result = PlaceOrderResultDialog::show(window.get(), true, false, std::nullopt, std::nullopt);
    auto *resultDialog = openDialog<PlaceOrderResultDialog>();
    ASSERT_NE(resultDialog, nullptr);
    ASSERT_TRUE(takesTheKeyboard(resultDialog));
    type(Qt::Key_Escape);
    // Gives a close that was wrongly set off by Escape time to happen before the dialog is
    // checked.
    QApplication::processEvents();
    EXPECT_TRUE(resultDialog->isVisible());
    type(Qt::Key_Return);
    test::await(std::move(result));
    EXPECT_FALSE(resultDialog->isVisible());

    // In a field, Enter is the field's own: it submits once, not a second time through the button.
    ASSERT_TRUE(otherHasTheKeyboard());
    auto named = HoldOrderNameDialog::show(window.get(), false);
    auto *hold = openDialog<HoldOrderNameDialog>();
    ASSERT_NE(hold, nullptr);
    ASSERT_TRUE(takesTheKeyboard(hold));
    EXPECT_TRUE(qobject_cast<QLineEdit *>(QApplication::focusWidget()) != nullptr);
    // Counts how often the dialog finishes. The awaited answer alone could not show a second
    // submit.
    int finished = 0;
    QObject::connect(hold, &QDialog::finished, [&] { ++finished; });
    // The focused window is read again for each character, so the text arrives only if the dialog
    // holds the keyboard throughout.
    for (const QChar c : QStringLiteral("Table 4"))
        QTest::keyClick(QGuiApplication::focusWindow(), c.toLatin1());
    type(Qt::Key_Return);
    EXPECT_EQ(test::await(std::move(named)), QStringLiteral("Table 4"));
    EXPECT_EQ(finished, 1);
}

// The flag chooses the title: true gives the hold title, false the save title. Both forms refuse a
// blank name, after which one is cancelled and the other is confirmed.
TEST_F(OrderDialogsTest, HoldNameDialog)
{
    for (const bool temporary : {true, false}) {
        auto task = HoldOrderNameDialog::show(window.get(), temporary);
        auto *dialog = openDialog<HoldOrderNameDialog>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(text(dialog, "holdOrderNameTitle"), temporary ? S::holdOrderNameTitle() : S::saveOrderNameTitle());
        auto *edit = child<QLineEdit>(dialog, "holdOrderNameEdit");
        EXPECT_EQ(dialog->focusWidget(), edit);
        QTest::keyClicks(edit, QStringLiteral("   "));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(shownError(dialog, "holdOrderNameError"), S::saveOrderNameRequired());
        if (temporary) {
            QTest::mouseClick(child<QPushButton>(dialog, "holdOrderNameCancel"), Qt::LeftButton);
            EXPECT_EQ(test::await(std::move(task)), std::nullopt);
        } else {
            // The three refused spaces are still in the field, so it now holds "   Table 4 " and
            // the answer must be trimmed at both ends.
            QTest::keyClicks(edit, QStringLiteral("Table 4 "));
            QTest::mouseClick(child<QPushButton>(dialog, "holdOrderNameConfirm"), Qt::LeftButton);
            EXPECT_EQ(test::await(std::move(task)), QStringLiteral("Table 4"));
        }
    }
}

// Builds a variant with an English name only and leaves its channel prices unset, which the dialog
// treats as offered.
ProductVariantEntity sized(int id, const char *name, double price, bool isDefault, QList<ProductToppingEntity> toppings)
{
    ProductVariantEntity v;
    v.id = id;
    v.nameEn = QString::fromLatin1(name);
    v.isDefault = isDefault;
    v.price = price;
    v.toppings = std::move(toppings);
    return v;
}

// The variants flag is set even when one variant is passed, so a test can check that the dialog
// leaves out the size choice by itself.
MenuProductEntity pizza(QList<ProductVariantEntity> variants)
{
    MenuProductEntity p;
    p.id = 50;
    p.nameEn = QStringLiteral("Pizza");
    p.hasVariants = true;
    p.variants = std::move(variants);
    return p;
}

// Opens with one Cheese already on the line and ends on a size without extras, so that both the
// prefilled quantity and the dropping of extras are covered.
TEST_F(OrderDialogsTest, ProductOptionsSizesExtrasAndPrice)
{
    // The 2 is the highest quantity allowed. Olives below have 0 there, which disables the plus
    // button from the start; it does not mean unlimited.
    const ProductToppingEntity cheese{7, {}, QStringLiteral("Cheese"), 0.75, 2, std::nullopt};
    const ProductToppingEntity olives{8, {}, QStringLiteral("Olives"), 0.5, 0, QStringLiteral(" ")};
    const MenuProductEntity product = pizza({sized(1, "Small", 5, true, {cheese, olives}), sized(2, "Large", 8, false, {})});

    // The line passed in remembers Cheese at 0.5, but the menu now asks 0.75, and the dialog must
    // count with the menu's price. The final true makes the confirm button say update instead of
    // add.
    auto task = ProductOptionsDialog::show(window.get(), 1, std::nullopt, false, product,
                                           {SelectedToppingEntity{7, {}, QStringLiteral("Cheese"), 0.5, 1}}, true);
    auto *dialog = openDialog<ProductOptionsDialog>();
    ASSERT_NE(dialog, nullptr);
    const QList<QPushButton *> chips = dialog->findChildren<QPushButton *>(QStringLiteral("productOptionsSizeChip"));
    ASSERT_EQ(chips.size(), 2);
    EXPECT_EQ(chips.at(1)->text(), QStringLiteral("Large  $8.00"));
    const QList<QFrame *> rows = dialog->findChildren<QFrame *>(QStringLiteral("productOptionsToppingRow"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(text(rows.at(0), "toppingPrice"), QString(u"+$0.75 \u00B7 " + S::productPerItem()));
    EXPECT_EQ(text(rows.at(0), "toppingQuantity"), QStringLiteral("1"));
    EXPECT_EQ(child<AppIcon>(rows.at(1), "toppingPicture")->name(), QStringLiteral("add")); // blank picture address
    EXPECT_FALSE(child<QToolButton>(rows.at(1), "toppingPlus")->isEnabled()); // maximum 0

    auto *plus = child<QToolButton>(rows.at(0), "toppingPlus");
    QTest::mouseClick(plus, Qt::LeftButton);
    EXPECT_FALSE(plus->isEnabled()); // at its maximum of 2
    // Small costs 5.00 and two Cheese at 0.75 add 1.50, which makes 6.50. With the remembered
    // price of 0.5 it would be 6.00.
    EXPECT_EQ(text(dialog, "productOptionsPrice"), QStringLiteral("$6.50"));
    EXPECT_EQ(child<QPushButton>(dialog, "productOptionsConfirm")->text(), S::productUpdateWithPrice(QStringLiteral("$6.50")));

    QTest::mouseClick(chips.at(1), Qt::LeftButton); // Large offers no extras
    EXPECT_FALSE(child<QWidget>(dialog, "productOptionsExtras")->isVisibleTo(dialog));
    // The price falls back to that of the size alone: the two Cheese chosen under Small are not
    // carried over to Large.
    EXPECT_EQ(text(dialog, "productOptionsPrice"), QStringLiteral("$8.00"));
    QTest::mouseClick(child<QPushButton>(dialog, "productOptionsConfirm"), Qt::LeftButton);
    const std::optional<ConfiguredProductLine> answer = test::await(std::move(task));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->variant.id, 2);
    // The answer must match what was on screen, so extras hidden by the change of size may not
    // slip into the order line.
    EXPECT_TRUE(answer->toppings.isEmpty());
    EXPECT_EQ(answer->product, product);
}

// A variant whose entry for the channel is switched off cannot be ordered. When it is the only
// one, no dialog is opened.
TEST_F(OrderDialogsTest, ProductOptionsOpensOnlyForOfferedVariants)
{
    ProductVariantEntity off = sized(1, "Only", 5, true, {});
    // The false in the channel entry is what takes the variant off offer; its price of 5.0 is the
    // same as the variant's own.
    off.channelPrices = {ProductChannelPriceEntity{1, QStringLiteral("normal"), 5.0, false}};
    EXPECT_EQ(test::await(ProductOptionsDialog::show(window.get(), 1, std::nullopt, true, pizza({off}))), std::nullopt);
    EXPECT_EQ(window->findChild<ProductOptionsDialog *>(), nullptr);

    // The same variant without any channel entry is offered, so a missing entry does not count as
    // switched off.
    auto task = ProductOptionsDialog::show(window.get(), 1, std::nullopt, true, pizza({sized(1, "Only", 5, true, {})}));
    auto *dialog = openDialog<ProductOptionsDialog>();
    ASSERT_NE(dialog, nullptr);
    // One variant leaves nothing to choose, so the size section is not built.
    EXPECT_EQ(child<QWidget>(dialog, "productOptionsSizes"), nullptr);
    EXPECT_EQ(text(dialog, "productOptionsTaxNote"), S::orderInclTax());
    EXPECT_EQ(child<QPushButton>(dialog, "productOptionsConfirm")->text(), S::productAddWithPrice(QStringLiteral("$5.00")));
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_EQ(test::await(std::move(task)), std::nullopt);
}

// The dialog is opened before the locale is applied, so its texts have to change while it is on
// screen.
TEST_F(OrderDialogsTest, LanguageSwitchRereadsTexts)
{
    MenuProductEntity product = pizza({sized(1, "Small", 5, true, {}), sized(2, "Large", 8, false, {})});
    product.nameAr = QStringLiteral("بيتزا");
    // Index 1 is Large, the chip read below.
    product.variants[1].nameAr = QStringLiteral("كبير");
    auto task = ProductOptionsDialog::show(window.get(), 1, std::nullopt, true, product);
    auto *dialog = openDialog<ProductOptionsDialog>();
    ASSERT_NE(dialog, nullptr);

    LocaleCubit locale;
    AppLocaleScope scope(locale);
    // Arabic comes first and English second, so the way back is tested too: texts and layout
    // direction must both return. The price keeps the form $8.00 in both languages.
    const struct
    {
        QLocale locale;
        QString name;
        QString largeChip;
        Qt::LayoutDirection direction;
    } languages[] = {{QLocale(QLocale::Arabic), QStringLiteral("بيتزا"), QStringLiteral("كبير  $8.00"), Qt::RightToLeft},
                     {QLocale(QLocale::English), QStringLiteral("Pizza"), QStringLiteral("Large  $8.00"), Qt::LeftToRight}};
    for (const auto &language : languages) {
        scope.apply(language.locale);
        EXPECT_EQ(dialog->layoutDirection(), language.direction);
        EXPECT_EQ(text(dialog, "productOptionsName"), language.name);
        // S:: is called after the switch, so the expected text is already in the new language.
        EXPECT_EQ(text(dialog, "productOptionsSizeTitle"), S::productSize());
        EXPECT_EQ(text(dialog, "productOptionsTaxNote"), S::orderInclTax());
        // The chips are looked up again on each pass, so the test holds whether the dialog changes
        // their text or builds new ones.
        EXPECT_EQ(dialog->findChildren<QPushButton *>(QStringLiteral("productOptionsSizeChip")).at(1)->text(),
                  language.largeChip);
        // Small stays selected through both switches, so the button keeps its price of 5.00.
        EXPECT_EQ(child<QPushButton>(dialog, "productOptionsConfirm")->text(),
                  S::productAddWithPrice(QStringLiteral("$5.00")));
    }
    clickOutsideCard(dialog);
    EXPECT_EQ(test::await(std::move(task)), std::nullopt);
}

} // namespace
