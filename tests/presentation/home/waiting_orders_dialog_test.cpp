// The waiting-orders list over a real journal: what it shows, and that only this session's refused
// orders can be sent again or set aside, with nothing deleted.
#include "../../core/ui/ui_test_support.h"
#include "presentation/order/menu_cubit_fixture.h"

#include "core/localization/s.h"
#include "core/widgets/app_alert.h"
#include "presentation/waiting_orders/waiting_orders_dialog.h"
#include "support/await.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace {

// The id doubles as the idempotency key, so a row can be found by a readable name. secondsAfter
// shifts the creation time: 2 gives 09:00:02 UTC. Rows are inserted in the same order as their
// times, which keeps the expected table order fixed.
PendingOrderEntity journalRow(const QString &id, int secondsAfter, PendingOrderState state, PendingOrderOwner owner,
                              std::optional<QString> reason = std::nullopt)
{
    PlaceOrderRequest request;
    request.channelId = 1;
    // Set by hand, not worked out from the item, which carries no price. The dialog has to print
    // this 12.5 as $12.50.
    request.total = 12.5;
    PlaceOrderItemRequest item;
    item.productId = 3;
    item.productName = QStringLiteral("<b>Tea</b>");
    item.quantity = 2;
    request.items.append(item);
    return PendingOrderEntity{.id = id,
                              .idempotencyKey = id,
                              .request = request,
                              .createdAt = QDateTime(QDate(2026, 12, 18), QTime(9, 0), Qt::UTC).addSecs(secondsAfter),
                              .attempts = 1,
                              .lastError = reason,
                              .placedBy = QStringLiteral("Lina"),
                              .state = state,
                              .owner = owner};
}

// Maps each row id to its stored state by plain SQL. This also shows rows that the dialog hides,
// so a row that was set aside can be told from one that was deleted.
std::map<QString, QString> storedStates(test::MenuCubitFixture &f)
{
    return test::await(f.database.run([](SQLite::Database &db) {
        SQLite::Statement query(db, "SELECT id, state FROM pending_orders");
        std::map<QString, QString> states;
        while (query.executeStep())
            states[QString::fromStdString(query.getColumn(0).getString())] = QString::fromStdString(query.getColumn(1).getString());
        return states;
    }));
}

TEST(WaitingOrdersDialogTest, ListsTheJournalAndActsOnlyOnThisSessionsRefusedOrders)
{
    test::MenuCubitFixture f;
    const PendingOrderOwner here{QStringLiteral("DEMO"), 1, QStringLiteral("till-a")};
    // The owner has to be known before the dialog loads, since it decides which refused rows may
    // be acted on. The lambda keeps its own copy.
    f.orders.setOwner([here] { return here; });
    const PendingOrderOwner elsewhere{QStringLiteral("DEMO"), 2, QStringLiteral("till-b")};
    // Each insert is awaited, so all four rows are on disk before the dialog reads them. Only
    // three are listed, because the one already set aside stays hidden.
    for (const PendingOrderEntity &row :
         {journalRow(QStringLiteral("queued"), 0, PendingOrderState::queued, here),
          journalRow(QStringLiteral("refused"), 1, PendingOrderState::refused, here, QStringLiteral("Unknown product")),
          journalRow(QStringLiteral("other-branch"), 2, PendingOrderState::refused, elsewhere, QStringLiteral("Closed")),
          journalRow(QStringLiteral("aside"), 3, PendingOrderState::setAside, here)})
        test::await(f.pendingLocal->upsert(row));

    const std::unique_ptr<QWidget> window = uitest::shownWindow();
    auto *dialog = new WaitingOrdersDialog(window.get(), f.orders);
    dialog->open();
    test::await(dialog->reload());
    QTableWidget *table = dialog->table();
    // Fatal on purpose: the cell lookup below dereferences item(), which is null for a row that
    // does not exist.
    ASSERT_EQ(table->rowCount(), 3);
    const auto cell = [table](int row, int column) { return table->item(row, column)->text(); };
    EXPECT_EQ(cell(0, WaitingOrdersDialog::state), S::waitingOrderQueued());
    EXPECT_EQ(cell(1, WaitingOrdersDialog::state), S::waitingOrderRefused());
    EXPECT_EQ(cell(1, WaitingOrdersDialog::reason), QStringLiteral("Unknown product"));
    EXPECT_EQ(cell(1, WaitingOrdersDialog::total), QStringLiteral("$12.50"));
    // A name typed by a person is shown as it is, never as markup.
    EXPECT_EQ(cell(1, WaitingOrdersDialog::items), QStringLiteral("2 × <b>Tea</b>"));
    EXPECT_EQ(cell(1, WaitingOrdersDialog::takenBy), QStringLiteral("Lina"));
    EXPECT_EQ(cell(2, WaitingOrdersDialog::state), S::waitingOrderRefused());

    // Nothing selected, a queued order, another branch's refused order: nothing to act on.
    struct Case
    {
        int row;
        bool actionable;
    };
    EXPECT_FALSE(dialog->retryButton()->isEnabled());
    // The actionable row comes last so that row 1 is still selected when the retry below acts on
    // the selection.
    for (const Case c : {Case{0, false}, Case{2, false}, Case{1, true}}) {
        table->selectRow(c.row);
        EXPECT_EQ(dialog->retryButton()->isEnabled(), c.actionable) << c.row;
        EXPECT_EQ(dialog->setAsideButton()->isEnabled(), c.actionable) << c.row;
    }

    // Sent again: back in the queue under its key.
    test::await(dialog->retrySelected());
    // The database and the table are both checked, as the retry has to update the two without a
    // reload by the test.
    EXPECT_EQ(storedStates(f).at(QStringLiteral("refused")), QStringLiteral("queued"));
    EXPECT_EQ(dialog->table()->item(1, WaitingOrdersDialog::state)->text(), S::waitingOrderQueued());

    // Set aside after the question: gone from the list and the count, still on disk.
    test::await(f.pendingLocal->setState(QStringLiteral("refused"), PendingOrderState::refused, std::nullopt));
    // The state was put back directly in the store, so the dialog learns of it only through this
    // reload.
    test::await(dialog->reload());
    table->selectRow(1);
    // Kept as a running task, because it finishes only once the question is answered. Awaiting it
    // here would block the click that answers it.
    auto settingAside = dialog->setAsideSelected();
    AppAlert *question = nullptr;
    // Accepts exactly one visible alert, and stops the test otherwise, since question is
    // dereferenced next.
    ASSERT_TRUE(test::waitUntil([&] {
        const QList<AppAlert *> alerts = uitest::visibleAlerts();
        question = alerts.size() == 1 ? alerts.constFirst() : nullptr;
        return question != nullptr;
    }));
    EXPECT_EQ(uitest::labelText(question, QStringLiteral("appAlertTitle")), S::waitingOrdersSetAsideTitle());
    QTest::mouseClick(question->buttons().at(0), Qt::LeftButton);
    test::await(std::move(settingAside));
    // Comparing the whole map proves that no row was deleted and that the other branch's row kept
    // its state.
    EXPECT_EQ(storedStates(f),
              (std::map<QString, QString>{{QStringLiteral("queued"), QStringLiteral("queued")},
                                          {QStringLiteral("refused"), QStringLiteral("set_aside")},
                                          {QStringLiteral("other-branch"), QStringLiteral("refused")},
                                          {QStringLiteral("aside"), QStringLiteral("set_aside")}}));
    // Of four stored rows, the queued one and the other branch's refused one are still listed.
    EXPECT_EQ(dialog->table()->rowCount(), 2);
    // Only the queued row counts as pending; refused and set-aside rows do not.
    EXPECT_EQ(test::await(f.orders.pendingOrdersCount()), 1);
    // Deleted while the window and the repository handed to it still exist.
    delete dialog;
}

} // namespace
