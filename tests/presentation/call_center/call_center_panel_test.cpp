// The call-center panel, its list model and the return dialog, in offscreen windows over a real
// controller and a scripted loopback backend.
#include "call_center_test_support.h"
#include "core/ui/ui_test_support.h"

#include "core/widgets/status_popup.h"
#include "presentation/call_center/call_center_orders_model.h"
#include "presentation/call_center/call_center_panel.h"
#include "presentation/call_center/call_center_view.h"
#include "presentation/call_center/return_call_center_order_dialog.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QLineEdit>
#include <QListView>
#include <QPersistentModelIndex>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using test::RecordingLiveLink;
using test::ScriptedCallCenter;

namespace {

// Checks the panel from its data up to its widgets. The model and view tests feed hand-built
// orders straight in and compare row texts or labels. The panel tests run a real cubit over a
// scripted backend: a test changes the backend's order first, then raises a live event or presses
// a key, waits for the cubit to settle and reads the panel. The dialog test runs the return dialog
// as a coroutine and reads its answer. The helpers at the top build orders and flatten the model
// into a list of strings that is easy to compare.
CallCenterOrderEntity order(const QString &id, int minute, bool scheduled = false, const QString &phone = {})
{
    CallCenterOrderEntity o;
    o.id = id;
    o.reference = id.toUpper();
    o.status = CallCenterOrderStatus::pending;
    // The minute sets orders apart in time and must stay within 0 to 59 for a valid QTime.
    const QDateTime at(QDate(2024, 5, 7), QTime(9, minute), Qt::UTC);
    // Only one of the two times is set: an order with scheduledFor belongs under Later, one with
    // just sentAt under Now.
    if (scheduled)
        o.scheduledFor = at;
    else
        o.sentAt = at;
    // An empty phone becomes a missing one, so the customer has a name but no number.
    o.customer = CallCenterCustomer{QStringLiteral("Lina ") + id, phone.isEmpty() ? std::nullopt : std::optional(phone), {}};
    return o;
}

QStringList L(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list << QString::fromUtf8(text);
    return list;
}

QStringList rows(const CallCenterOrdersModel &model)
{
    QStringList list;
    // Headers are put in brackets and orders given by id, so one list shows both the grouping and
    // the order of rows.
    for (int row = 0; row < model.rowCount(); ++row)
        list << (model.isHeader(row) ? QStringLiteral("[") + model.index(row).data().toString() + QStringLiteral("]")
                                     : model.index(row).data(CallCenterOrdersModel::OrderIdRole).toString());
    return list;
}

TEST(CallCenterOrdersModelTest, UpdatesRowByRowInTwoGroups)
{
    CallCenterOrdersModel model;
    // The tester checks the model's signals and indexes on every change, and in Fatal mode a
    // broken rule aborts the run.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Counts resets across the whole test; it must still be zero at the end, since a reset would
    // invalidate persistent indexes and with them a view's selection.
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });

    const QList<CallCenterOrderEntity> start{order(QStringLiteral("a"), 1), order(QStringLiteral("b"), 2), order(QStringLiteral("c"), 3, true)};
    model.setOrders(start);
    EXPECT_EQ(rows(model), L({"[Now]", "a", "b", "[Later]", "c"}));

    // Row 0 is the Now header and row 1 is a, so row 2 is b. Inserting x at row 1 moves b to row
    // 3, and the persistent index must follow.
    QPersistentModelIndex selectedB = model.index(2);
    int inserts = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++inserts; });
    model.setOrders({order(QStringLiteral("x"), 0), order(QStringLiteral("a"), 1), order(QStringLiteral("b"), 2), order(QStringLiteral("c"), 3, true)});
    EXPECT_EQ(rows(model), L({"[Now]", "x", "a", "b", "[Later]", "c"}));
    EXPECT_EQ(inserts, 1);
    EXPECT_EQ(selectedB.row(), 3) << "a row inserted above keeps the selection on its order";

    // A changed order: one dataChanged, nothing else.
    int changes = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] { ++changes; });
    CallCenterOrderEntity marked = order(QStringLiteral("b"), 2);
    marked.updatedByCallCenter = true;
    // The list is the same except for the flag on b, so exactly one dataChanged is expected.
    model.setOrders({order(QStringLiteral("x"), 0), order(QStringLiteral("a"), 1), marked, order(QStringLiteral("c"), 3, true)});
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(model.index(3).data(CallCenterOrdersModel::UpdatedRole).toBool());

    // Moves, a group emptied and one filled, removals.
    model.setOrders({order(QStringLiteral("c"), 3, true), order(QStringLiteral("a"), 1, true), order(QStringLiteral("b"), 0)});
    // Within a group the rows keep the order of the given list and are not sorted by time: c at
    // 09:03 stays ahead of a at 09:01.
    EXPECT_EQ(rows(model), L({"[Now]", "b", "[Later]", "c", "a"}));
    model.setOrders({});
    // A group without orders shows no header, so an empty list leaves no rows at all.
    EXPECT_EQ(model.rowCount(), 0);
    model.setOrders(start);
    EXPECT_EQ(rows(model), L({"[Now]", "a", "b", "[Later]", "c"}));
    // One row per id, and none without one, whatever the list holds.
    model.setOrders({order(QStringLiteral("a"), 1), order(QStringLiteral("b"), 2), order(QStringLiteral("a"), 4),
                     order(QString(), 5), order(QStringLiteral("c"), 3, true)});
    // The second a and the order without an id are dropped, and a keeps the place of its first
    // entry.
    EXPECT_EQ(rows(model), L({"[Now]", "a", "b", "[Later]", "c"}));
    model.setOrders(start);
    EXPECT_EQ(resets, 0);
    // Row 0 is a header, which must not be selectable as if it were an order.
    EXPECT_FALSE(model.flags(model.index(0)).testFlag(Qt::ItemIsSelectable));
}

TEST(CallCenterViewTest, SearchAndLabels)
{
    // The digits of this phone are 9625512300. The search "55 12" is compared as 5512 and "5512-3"
    // as 55123, and both occur in it.
    const CallCenterOrderEntity withPhone = order(QStringLiteral("a"), 1, false, QStringLiteral("+962 5512-300"));
    CallCenterOrderEntity noCustomer = order(QStringLiteral("n"), 1);
    noCustomer.customer.reset();
    struct Case
    {
        const char *search;
        bool phoneOrder;
        bool noCustomerOrder;
    };
    // An empty search matches everything, even an order without a customer. Two spaces or "zz"
    // contain no digits and must not match every phone through an empty digit string.
    for (const Case &c : {Case{"", true, true}, Case{"LINA", true, false}, Case{"55 12", true, false},
                          Case{"5512-3", true, false}, Case{"zz", false, false}, Case{"  ", false, false},
                          Case{"99", false, false}}) {
        EXPECT_EQ(CallCenterView::matches(withPhone, QString::fromLatin1(c.search)), c.phoneOrder) << c.search;
        EXPECT_EQ(CallCenterView::matches(noCustomer, QString::fromLatin1(c.search)), c.noCustomerOrder) << c.search;
    }
    EXPECT_EQ(CallCenterView::quantityText(2.0), QStringLiteral("2"));
    EXPECT_EQ(CallCenterView::quantityText(1.5), QStringLiteral("1.5"));
    EXPECT_EQ(CallCenterView::money(12.5), QStringLiteral("$12.50"));
    CallCenterOrderEntity scheduled = order(QStringLiteral("s"), 5, true);
    // The helper's time is in UTC; local time is set instead so the label reads 09:05 in whatever
    // time zone the test runs.
    scheduled.scheduledFor = QDateTime(QDate(2024, 5, 7), QTime(9, 5));
    EXPECT_EQ(CallCenterView::whenLabel(scheduled), QStringLiteral("07/05/2024 09:05"));
    EXPECT_EQ(CallCenterView::whenLabel(order(QStringLiteral("t"), 1)), QStringLiteral("As soon as possible"));
    // An unknown type is labelled as a delivery.
    EXPECT_EQ(CallCenterView::typeLabel(CallCenterOrderType::unknown), QStringLiteral("Delivery"));
    CallCenterOrderItemEntity item;
    // A quantity is written only above one: Olives gets ×2, while a single Mint stands alone.
    item.toppings = {{1, QStringLiteral("Olives"), 2}, {2, QStringLiteral("Mint"), 1}};
    EXPECT_EQ(CallCenterView::toppingsText(item), QStringLiteral("Olives ×2 · Mint"));
}

struct PanelFixture
{
    explicit PanelFixture(int width = 1400)
    {
        // The second argument is the version. Later events and updates use 3, so that they count
        // as newer than this 2.
        backend.put(ScriptedCallCenter::order(QStringLiteral("a"), 2));
        Json accepted = ScriptedCallCenter::order(QStringLiteral("b"), 2, "accepted");
        accepted["customer"] = {{"name", "Sami Khoury"}, {"phone", "+962 79 555 1234"}};
        accepted["sentAt"] = "2024-05-07T09:10:00Z";
        backend.put(accepted);
        backend.incoming = {QStringLiteral("a"), QStringLiteral("b")};
        // The list is loaded before the panel is built, so the panel starts with its rows in
        // place.
        test::await(cubit.start());
        panel = new CallCenterPanel(cubit, {backend.env.session, nullptr});
        panel->setOrderLayout(OrderLayout::fromSize(width, 800));
        window = uitest::shownWindow(panel, QSize(width, 800));
    }

    QStringList shownIds() const { return rows(*panel->model()); }

    // The order of these members matters. The cubit is built from the backend and the live link,
    // and the panel uses the cubit. Destruction runs backwards, so the window goes first and takes
    // the panel with it while the cubit still exists.
    ScriptedCallCenter backend;
    RecordingLiveLink live;
    CallCenterCubit cubit{backend.env.repository, live.link(),
                          CallCenterCubitContext{&backend.env.session, &backend.env.api.context, std::chrono::hours(1)}};
    CallCenterPanel *panel = nullptr;
    std::unique_ptr<QWidget> window;
};

TEST(CallCenterPanelTest, ListsSearchesAndSelects)
{
    PanelFixture f;
    QAbstractItemModelTester tester(f.panel->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_TRUE(f.panel->isSideBySide());
    EXPECT_EQ(f.shownIds(), L({"[Now]", "a", "b"}));
    // Nothing has been chosen yet, so the first order is selected, skipping the header above it.
    EXPECT_EQ(f.panel->selectedOrderId(), QStringLiteral("a"));
    EXPECT_TRUE(f.panel->acceptButton()->isVisible());

    // Digits apart in the search still find the phone's digits in a row.
    QTest::keyClicks(f.panel->searchField(), QStringLiteral("555 12"));
    // The search becomes 55512, which is found in 962795551234, the digits of b's phone. Order a
    // is filtered out, so the selection moves to b.
    EXPECT_EQ(f.shownIds(), L({"[Now]", "b"}));
    EXPECT_EQ(f.panel->selectedOrderId(), QStringLiteral("b"));
    // An accepted order can be returned or placed, not accepted.
    EXPECT_FALSE(f.panel->acceptButton()->isVisible());
    EXPECT_TRUE(f.panel->returnButton()->isEnabled());
    f.panel->searchField()->clear();
    EXPECT_EQ(f.panel->selectedOrderId(), QStringLiteral("b")) << "the remembered order stays selected";

    // A live update keeps the view's selection and the selected order goes: the first one is selected.
    const QPersistentModelIndex current = f.panel->listView()->currentIndex();
    // The event carries only an action, an id and a version, so the backend must hold the order
    // before the event is raised.
    f.backend.put(ScriptedCallCenter::order(QStringLiteral("c"), 1));
    f.live.event(CallCenterLiveAction::sent, QStringLiteral("c"), 1);
    test::await(f.cubit.settled());
    // The persistent index has moved with b through any insertion, so equality shows that the view
    // still points at the same order and not merely at the same row number.
    EXPECT_EQ(f.panel->listView()->currentIndex(), QModelIndex(current));
    EXPECT_EQ(f.panel->selectedOrderId(), QStringLiteral("b"));
    f.live.event(CallCenterLiveAction::cancelled, QStringLiteral("b"), 3);
    test::await(f.cubit.settled());
    EXPECT_EQ(f.panel->selectedOrderId(), QStringLiteral("a"));
    // The panel's remembered id and the view's current row are separate, and both must have moved
    // to a.
    EXPECT_EQ(f.panel->listView()->currentIndex().data(CallCenterOrdersModel::OrderIdRole).toString(), QStringLiteral("a"));
}

TEST(CallCenterPanelTest, StacksBelow1024)
{
    // 1024 is the first width that shows both parts side by side. The second half changes only the
    // layout and not the window, so the layout given to the panel decides.
    PanelFixture narrow(1023);
    EXPECT_FALSE(narrow.panel->isSideBySide());
    narrow.panel->setOrderLayout(OrderLayout::fromSize(1024, 800));
    EXPECT_TRUE(narrow.panel->isSideBySide());
}

TEST(CallCenterPanelTest, OutcomesAsPopups)
{
    PanelFixture f;
    // No payment methods in the session: only the popup.
    f.panel->placeSelected();
    ASSERT_NE(StatusPopup::current(), nullptr);
    EXPECT_EQ(StatusPopup::current()->message(), QStringLiteral("No payment methods are available"));
    // The missing payment method has to stop the action before any order request goes out.
    EXPECT_EQ(f.backend.count("/api/v1/orders/bulk"), 0);

    // A conflict on accept shows the backend's message and the refreshed order.
    f.backend.put(ScriptedCallCenter::order(QStringLiteral("a"), 3));
    // The backend already holds version 3 while the cubit still lists 2, so the refresh after the
    // 409 has something newer to fetch.
    f.backend.env.api.backend.on("POST", "/api/v1/call-center-orders/a/accept",
                                 test::HttpFixtureServer::Response::json(409, R"({"message":"Changed by the agent"})"));
    QTest::keyClick(f.panel->window(), Qt::Key_F6);
    // The popup from the first part may still be current, so the wait is for the new message and
    // not for just any popup.
    ASSERT_TRUE(test::waitUntil([&] {
        return StatusPopup::current() && StatusPopup::current()->message() == QStringLiteral("Changed by the agent");
    }));
    EXPECT_EQ(f.panel->selectedOrder()->version, 3);
    // The order is still pending after the conflict, so accepting it must be possible again.
    EXPECT_TRUE(f.panel->acceptButton()->isEnabled());
}

TEST(ReturnCallCenterOrderDialogTest, NeedsAReasonAndGivesItTrimmed)
{
    auto window = uitest::shownWindow();
    auto *dialog = new ReturnCallCenterOrderDialog(window.get());
    QPointer<ReturnCallCenterOrderDialog> guard(dialog);
    // The outer optional stays empty until the coroutine has finished; the inner one is what the
    // dialog gave back. With a single optional, no answer yet and an answer without a reason would
    // look alike.
    std::optional<std::optional<QString>> answer;
    // The pointers are passed as parameters because a coroutine copies those into its frame,
    // whereas captures would stay behind in the lambda object.
    auto run = [](ReturnCallCenterOrderDialog *d, std::optional<std::optional<QString>> *out) -> QCoro::Task<> {
        *out = co_await presentOrderDialog(d);
    };
    // The task is not awaited: it starts at once, runs up to the open dialog and leaves the test
    // free to use the widgets.
    run(dialog, &answer);
    ASSERT_TRUE(test::waitUntil([&] { return dialog->isVisible(); }));
    EXPECT_EQ(dialog->focusWidget(), dialog->reasonField()) << "the reason field takes the focus when the dialog opens";
    EXPECT_FALSE(dialog->confirmButton()->isEnabled());
    // Spaces alone do not count as a reason.
    dialog->reasonField()->setPlainText(QStringLiteral("   "));
    EXPECT_FALSE(dialog->confirmButton()->isEnabled());
    // 600 characters go in and 500 remain, so the limit also holds for text set in one go and not
    // only for typing.
    dialog->reasonField()->setPlainText(QString(600, u'x'));
    EXPECT_EQ(dialog->reasonField()->toPlainText().size(), 500);
    dialog->reasonField()->setPlainText(QStringLiteral("  Oven broken \n"));
    EXPECT_TRUE(dialog->confirmButton()->isEnabled());
    dialog->confirmButton()->click();
    // The coroutine resumes through the event loop after the click, so the answer has to be waited
    // for.
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, QStringLiteral("Oven broken"));
}

} // namespace

// An item row reads as in English, mirrored on an Arabic screen: the name at the start, whatever the
// direction of the name's own text, and the amount at the end.
TEST(CallCenterPanelTest, ItemRowsStartWithTheNameInBothDirections)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        PanelFixture f;
        // Version 3 replaces the fixture's version 2 of the same order, which is the selected one,
        // so its single item fills the detail rows.
        Json withItem = ScriptedCallCenter::order(QStringLiteral("a"), 3);
        withItem["items"] = Json::array({Json{{"productName", "Foul Medames"}, {"quantity", 3}, {"totalAfterTax", 6.96}}});
        f.backend.put(withItem);
        f.live.event(CallCenterLiveAction::updated, QStringLiteral("a"), 3);
        test::await(f.cubit.settled());
        f.window->setLayoutDirection(direction);
        // Handles the pending layout events first; otherwise the positions measured below could
        // still be those of the previous direction.
        QApplication::processEvents();
        const QList<QLabel *> names = f.panel->findChildren<QLabel *>(QStringLiteral("callCenterItemName"));
        const QList<QLabel *> totals = f.panel->findChildren<QLabel *>(QStringLiteral("callCenterItemTotal"));
        // One item must give exactly one name and one total, which also guards the first() calls
        // below.
        ASSERT_EQ(names.size(), 1);
        ASSERT_EQ(totals.size(), 1);
        const QLabel *name = names.first();
        // Where the label paints an English text: the alignment resolved for a left-to-right text.
        const Qt::Alignment painted = QStyle::visualAlignment(Qt::LeftToRight, name->alignment());
        // Both boxes are converted to window coordinates, since a widget's own position is
        // relative to its parent and the two labels could not otherwise be compared.
        const QRect nameBox(name->mapTo(f.window.get(), QPoint()), name->size());
        const QRect totalBox(totals.first()->mapTo(f.window.get(), QPoint()), totals.first()->size());
        // On a mirrored screen the name sits at the right edge and the total lies entirely to its
        // left. The strict comparison also rules out an overlap.
        if (direction == Qt::RightToLeft) {
            EXPECT_TRUE(painted & Qt::AlignRight);
            EXPECT_LT(totalBox.right(), nameBox.left());
        } else {
            EXPECT_TRUE(painted & Qt::AlignLeft);
            EXPECT_GT(totalBox.left(), nameBox.right());
        }
    }
}
