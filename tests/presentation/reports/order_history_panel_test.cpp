// The reports panel over a real controller, the real repositories and the scripted loopback backend,
// in an offscreen window.
#include "core/app_shell/app_locale_scope.h"
#include "core/localization/locale_cubit.h"
#include "core/localization/s.h"
#include "core/ui/ink.h"
#include "core/ui/ui_test_support.h"
#include "core/widgets/status_popup.h"
#include "presentation/reports/order_history_cubit.h"
#include "presentation/reports/order_history_panel.h"
#include "presentation/reports/report_date_field.h"
#include "presentation/reports/report_orders_model.h"
#include "presentation/reports/reports_workspace.h"
#include "presentation/reports/revenue_chart.h"
#include "reports_env.h"
#include "support/temp_dir.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCalendarWidget>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QUrlQuery>
#include <gtest/gtest.h>

using test::HttpFixtureServer;
using Response = HttpFixtureServer::Response;

namespace {

// Shared by the scripted answers and the request checks.
const QByteArray historyPath("/api/v1/orders/history");

// Parses what follows the first '?' in the request target; a target without one gives an empty
// query.
QUrlQuery queryOf(const HttpFixtureServer::Request &request)
{
    const int at = request.target.indexOf('?');
    return QUrlQuery(at < 0 ? QString() : QString::fromUtf8(request.target.mid(at + 1)));
}

// Card is listed before Cash although its sort order is higher, and Cash has spaces around its
// name, so the chips show whether the list is sorted and trimmed. Voucher is inactive and must not
// get a chip.
const QByteArray methodsAnswer = test::ApiTestEnv::envelope(R"({"paymentMethods": [
    {"id": 2, "name": "Card", "sortOrder": 2, "isActive": true},
    {"id": 9, "name": "Voucher", "sortOrder": 0, "isActive": false},
    {"id": 1, "name": " Cash ", "sortOrder": 1, "isActive": true}]})");

// Three orders: a partly refunded one with two lines, a draft and one without lines.
QByteArray pageAnswer(int page, int lastPage)
{
    // The amounts come in deliberately uneven forms: "12.5", "2.000", an empty string and text
    // that is no number, so the tests can check how each is shown. The page numbers are spliced
    // into the end, while the three orders stay the same on whatever page is asked for; the export
    // test counts on that repetition.
    return QByteArray(R"({"success": true, "message": "ok", "data": {
        "summary": {"totalOrders": 3, "totalRevenue": "1234.5", "totalRefund": "2.000", "netRevenue": ""},
        "orders": [
          {"orderNumber": "B1-2026031500000042", "orderId": "42", "status": "completed", "totalPrice": "12.5",
           "refundStatus": "partially_refunded", "refundedAmount": "2.000", "refundableAmount": "10.500",
           "refundCount": 1, "canRefund": true, "totalItems": 2, "totalQuantity": "3",
           "items": [{"orderItemId": 1, "itemName": "Latte", "itemPrice": "2.5", "itemQuantity": "2", "itemSubtotal": "5"},
                     {"orderItemId": 2, "itemName": "كنافة", "itemPrice": "7.5", "itemQuantity": "1.5", "itemSubtotal": "7.5"}]},
          {"orderNumber": "B1-000043", "orderId": "43", "status": "draft", "totalPrice": "", "totalItems": 0,
           "totalQuantity": "0", "items": []},
          {"orderNumber": "B1-000044", "orderId": "44", "status": "completed", "totalPrice": "abc", "totalItems": 0,
           "totalQuantity": "x", "items": []}]},
        "meta": {"currentPage": )") +
           QByteArray::number(page) + R"(, "lastPage": )" + QByteArray::number(lastPage) + "}}";
}

// Builds the workspace in a shown window over the scripted backend. The first load starts by
// itself, so a test calls waitSettled() before it looks at the panel.
struct PanelHarness
{
    explicit PanelHarness(int lastPage = 1)
    {
        env.api.backend.on("GET", "/api/v1/payment-methods", Response::json(200, methodsAnswer));
        // The last page is captured by value because the handler goes on answering after the
        // constructor has returned.
        env.api.backend.setFallback([lastPage](const HttpFixtureServer::Request &request) {
            // The answer repeats the page number that was asked for, so the pager sees a matching
            // current page.
            const int page = queryOf(request).queryItemValue(QStringLiteral("page")).toInt();
            return Response::json(200, pageAnswer(page, lastPage));
        });
        workspace = new ReportsWorkspace(env.paymentMethods, env.orders, OrderLayout::fromSize(1400, 860));
        // Shown at the same size the layout was computed for, so widths and click positions fit.
        window = uitest::shownWindow(workspace, QSize(1400, 860));
        panel = workspace->panel();
    }

    bool settled() const
    {
        const RequestStatus status = workspace->cubit().state().status;
        return status != RequestStatus::loading && status != RequestStatus::init;
    }
    // Call it after something that switches the state to loading at once, such as a filter change
    // or a click on a chip. Otherwise it passes on the page already there.
    bool waitSettled() { return test::waitUntil([this] { return settled(); }); }

    // Declared first so that it is destroyed last: members go in reverse order, and the window
    // with its controller must be gone before the repositories and the backend.
    test::ReportsEnv env;
    // Plain pointers to widgets inside the window; the harness does not delete them itself.
    ReportsWorkspace *workspace;
    std::unique_ptr<QWidget> window;
    OrderHistoryPanel *panel;
};

// Keeps the order of the buttons, so a comparison checks their order as well as their texts.
QStringList texts(const QList<QPushButton *> &buttons)
{
    QStringList list;
    for (const QPushButton *button : buttons)
        list << button->text();
    return list;
}

// One flag per button in the same order, so a comparison also shows that no second chip stays
// checked.
QList<bool> checked(const QList<QPushButton *> &buttons)
{
    QList<bool> list;
    for (const QPushButton *button : buttons)
        list << button->isChecked();
    return list;
}

} // namespace

TEST(OrderHistoryPanelTest, TableSummaryAndPagerOfOnePage)
{
    PanelHarness h;
    // Attached before the first answer arrives, so filling the model is checked too. In Fatal mode
    // a broken model rule ends the program at the place where it happens.
    QAbstractItemModelTester tester(h.panel->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(h.waitSettled());
    // Three chips are All, Cash and Card. They come from their own request, which waitSettled()
    // does not cover.
    ASSERT_TRUE(test::waitUntil([&] { return h.panel->paymentChips().size() == 3; }));

    // The body is a stack of pages; the one in front must be the page that holds the table, not a
    // message or the empty page.
    EXPECT_EQ(h.panel->body()->currentWidget(), h.panel->table()->parentWidget());
    const ReportOrdersModel *model = h.panel->model();
    ASSERT_EQ(model->rowCount(), 3);
    struct Row
    {
        const char *order, *status, *items, *qty, *total;
    };
    // A long order number keeps its first 8 and last 4 characters, while the 9 characters of
    // B1-000043 are shown whole. The refund status wins over "completed" in the first row. An
    // empty total reads $0.00, but text that is no number, "abc" or "x", is shown as it came
    // rather than as a zero.
    const Row expected[] = {{"B1-20260…0042", "Partially refunded", "2", "3", "$12.50"},
                            {"B1-000043", "Draft", "0", "0", "$0.00"},
                            {"B1-000044", "Completed", "0", "x", "abc"}};
    for (int row = 0; row < 3; ++row) {
        const Row &e = expected[row];
        const QStringList shown{model->index(row, 0).data().toString(), model->index(row, 1).data().toString(),
                                model->index(row, 2).data().toString(), model->index(row, 3).data().toString(),
                                model->index(row, 4).data().toString()};
        // Built with fromUtf8 because the shortened order number contains an ellipsis, which is
        // not ASCII.
        EXPECT_EQ(shown, (QStringList{QString::fromUtf8(e.order), QString::fromUtf8(e.status), QString::fromUtf8(e.items),
                                      QString::fromUtf8(e.qty), QString::fromUtf8(e.total)}))
            << row;
    }
    // Columns share the width 3 : 2 : 1 : 1 : 2.
    const QTreeView *table = h.panel->table();
    // 3 : 2 is a factor of 1.5 and 2 : 1 a factor of 2. Two pixels are allowed for rounding to
    // whole widths.
    EXPECT_NEAR(table->columnWidth(0), 1.5 * table->columnWidth(1), 2);
    EXPECT_NEAR(table->columnWidth(1), 2 * table->columnWidth(2), 2);

    QStringList summary;
    for (const QLabel *value : h.panel->summaryValues())
        summary << value->text();
    // Orders, revenue, refunds and net revenue in this order. The first is a plain count, the
    // others are amounts with two decimals and no thousands separator, and the empty net revenue
    // reads $0.00.
    EXPECT_EQ(summary, (QStringList{QStringLiteral("3"), QStringLiteral("$1234.50"), QStringLiteral("$2.00"),
                                    QStringLiteral("$0.00")}));

    // One page: the bar is there with both buttons off.
    EXPECT_TRUE(h.panel->pager()->isVisible());
    EXPECT_EQ(h.panel->pageLabel()->text(), QStringLiteral("Page 1 of 1"));
    EXPECT_FALSE(h.panel->previousButton()->isEnabled());
    EXPECT_FALSE(h.panel->nextButton()->isEnabled());
    // The overlay over the table must be gone once the answer has been applied.
    EXPECT_FALSE(h.panel->tableOverlay()->isVisible());
}

TEST(OrderHistoryPanelTest, OneRowUnfoldsAtATime)
{
    PanelHarness h;
    QAbstractItemModelTester tester(h.panel->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(h.waitSettled());
    QTreeView *table = h.panel->table();
    const ReportOrdersModel *model = h.panel->model();
    // The position is looked up anew for each click because an unfolded row moves the rows below
    // it. visualRect() is in viewport coordinates, so the click goes to the viewport and not to
    // the tree view itself.
    const auto clickRow = [&](int row) {
        const QRect rect = table->visualRect(model->index(row, 2));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
    };

    clickRow(0);
    // The unfolded order is remembered by its full number, not by the shortened text in the cell
    // or by its row.
    ASSERT_EQ(h.panel->unfoldedOrder(), QStringLiteral("B1-2026031500000042"));
    EXPECT_TRUE(table->isExpanded(model->index(0, 0)));
    EXPECT_TRUE(model->index(0, 3).data(Qt::BackgroundRole).isValid()) << "the unfolded row is tinted";
    EXPECT_FALSE(model->index(1, 3).data(Qt::BackgroundRole).isValid());
    // The detail is a widget set on the child row under the order: the inner index is the order,
    // the outer one its first child.
    QWidget *detail = table->indexWidget(model->index(0, 0, model->index(0, 0)));
    ASSERT_NE(detail, nullptr);
    QStringList values;
    for (const QLabel *label : detail->findChildren<QLabel *>(QStringLiteral("reportsDetailValue")))
        values << label->text();
    // Total, refunded amount, refundable amount and number of refunds. The first three are
    // formatted as money, the last is a plain count.
    EXPECT_EQ(values, (QStringList{QStringLiteral("$12.50"), QStringLiteral("$2.00"), QStringLiteral("$10.50"),
                                   QStringLiteral("1")}));
    QStringList lines;
    // Searching without an object name also finds the labels of the item lines, which the next
    // checks look for.
    for (const QLabel *label : detail->findChildren<QLabel *>())
        lines << label->text();
    EXPECT_TRUE(lines.contains(QStringLiteral("Latte")));
    // Whole quantities have no decimals and fractions get two: "2" becomes x2 and "1.5" becomes
    // x1.50.
    EXPECT_TRUE(lines.contains(QStringLiteral("x2")));
    EXPECT_TRUE(lines.contains(QStringLiteral("x1.50")));
    EXPECT_TRUE(lines.contains(QStringLiteral("$7.50")));
    // The row may need some turns of the event loop to reach its height. One pixel is allowed for
    // rounding; a detail much shorter than its size hint would be cut off.
    EXPECT_TRUE(test::waitUntil([&] { return detail->isVisible() && detail->height() >= detail->sizeHint().height() - 1; }));

    // Another row folds the first; the same row again folds it.
    clickRow(1);
    EXPECT_EQ(h.panel->unfoldedOrder(), QStringLiteral("B1-000043"));
    EXPECT_FALSE(table->isExpanded(model->index(0, 0)));
    // The tint must go with the folding, or two rows would look unfolded.
    EXPECT_FALSE(model->index(0, 3).data(Qt::BackgroundRole).isValid());
    // Now the child row under order 1, which has no items, so a text takes the place of the lines.
    QWidget *empty = table->indexWidget(model->index(0, 0, model->index(1, 0)));
    ASSERT_NE(empty, nullptr);
    const QLabel *none = empty->findChild<QLabel *>(QStringLiteral("reportsDetailEmpty"));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->text(), QStringLiteral("No orders found"));
    // Taken while the row is unfolded. Its detail lies below it, so folding must leave the row
    // itself where it is.
    const QRect secondRow = table->visualRect(model->index(1, 2));
    clickRow(1);
    EXPECT_FALSE(h.panel->unfoldedOrder().has_value());
    EXPECT_FALSE(table->isExpanded(model->index(1, 0)));
    EXPECT_EQ(table->visualRect(model->index(1, 2)), secondRow);

    // A new page keeps the unfolded order when it is still listed.
    h.panel->toggleOrder(QStringLiteral("B1-000044"));
    // The scripted backend ignores the filter and sends the same three orders, so the order is
    // still listed after the reload.
    h.workspace->cubit().setStatus(QStringLiteral("not_refunded"));
    ASSERT_TRUE(h.waitSettled());
    EXPECT_EQ(h.panel->unfoldedOrder(), QStringLiteral("B1-000044"));
    // The view has to expand the row again for the new data; a remembered number alone would leave
    // it folded on screen.
    EXPECT_TRUE(table->isExpanded(model->index(2, 0)));
}

// Each figure of an unfolded order sits under its own title, at the start side of its column, in both
// languages (an Arabic title and an amount have opposite text directions).
TEST(OrderHistoryPanelTest, DetailFiguresSitUnderTheirTitlesInBothDirections)
{
    LocaleCubit locale;
    // Declared before the harness, so the locale and this scope outlive the widgets that are laid
    // out under them.
    AppLocaleScope scope(locale);
    PanelHarness h;
    ASSERT_TRUE(h.waitSettled());
    QTreeView *table = h.panel->table();
    const ReportOrdersModel *model = h.panel->model();
    for (const bool arabic : {false, true}) {
        // Switches only when the direction is not the wanted one, so the loop does not depend on
        // the language it starts in.
        if (arabic != (h.panel->layoutDirection() == Qt::RightToLeft))
            locale.toggle();
        // Lets the widgets handle the language and direction change before they are measured.
        QApplication::processEvents();
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        ASSERT_EQ(h.panel->layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
        h.panel->toggleOrder(QStringLiteral("B1-2026031500000042"));
        // Gives null until the detail exists, is visible and is wider than 600 pixels. A widget
        // measured before its layout would have its labels in the wrong places.
        const auto detailShown = [&]() -> QWidget * {
            QWidget *detail = table->indexWidget(model->index(0, 0, model->index(0, 0)));
            return detail && detail->isVisible() && detail->width() > 600 ? detail : nullptr;
        };
        ASSERT_TRUE(test::waitUntil([&] { return detailShown() != nullptr; }));
        QWidget *detail = detailShown();
        const QList<QLabel *> titles = detail->findChildren<QLabel *>(QStringLiteral("reportsDetailTitle"));
        const QList<QLabel *> values = detail->findChildren<QLabel *>(QStringLiteral("reportsDetailValue"));
        // The loop below reads both lists by the same index, so their sizes must be known first.
        ASSERT_EQ(titles.size(), 4);
        ASSERT_EQ(values.size(), 4);
        // Compared with the translated text, so it holds in both languages and fixes which title
        // comes first.
        EXPECT_EQ(titles.first()->text(), S::reportsColTotal());
        // Where each label's text really is, on screen.
        const QImage shot = detail->grab().toImage();
        // Measures the painted text and not the label, whose rectangle can be much wider than its
        // text. The colour at the label's top left corner serves as the background, so no text may
        // reach that corner. A label's geometry is relative to its parent, so the labels have to
        // sit directly in the detail widget for the area to match the picture.
        const auto ink = [&](const QLabel *label) {
            const QRect area = label->geometry();
            return uitest::inkIn(shot, area, shot.pixel(area.topLeft()));
        };
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(titles[i]->text().toStdString());
            const uitest::InkSpan title = ink(titles[i]);
            const uitest::InkSpan value = ink(values[i]);
            // A label without any ink would have no edges, and the comparisons below would mean
            // nothing.
            ASSERT_FALSE(title.empty());
            ASSERT_FALSE(value.empty());
            // Image rows count downwards, so a larger top means lower on the screen.
            EXPECT_GT(value.top, title.bottom);
            // The start side is the right in Arabic and the left in English, so the right or the
            // left edges must line up. Three pixels are allowed because glyphs do not begin
            // exactly at the edge of their box.
            if (arabic)
                EXPECT_NEAR(value.right, title.right, 3) << "title " << title.left << ".." << title.right << ", value "
                                                         << value.left << ".." << value.right;
            else
                EXPECT_NEAR(value.left, title.left, 3) << "title " << title.left << ".." << title.right << ", value "
                                                       << value.left << ".." << value.right;
            // The figures run from the start side: each next one further from it.
            if (i > 0) {
                // Titles are compared with their neighbours by their ink, so overlapping texts
                // fail as well as a wrong order.
                const uitest::InkSpan previous = ink(titles[i - 1]);
                if (arabic)
                    EXPECT_LT(title.right, previous.left);
                else
                    EXPECT_GT(title.left, previous.right);
            }
        }
        // Folds the order again, so the toggle in the next round unfolds it instead of closing it.
        h.panel->toggleOrder(QStringLiteral("B1-2026031500000042"));
    }
    // The loop ends in Arabic; this goes back to English, whose texts the other tests expect.
    locale.toggle();
}

TEST(OrderHistoryPanelTest, ChipsFollowTheFilterAndPaymentMethodsComeInSortOrder)
{
    PanelHarness h;
    ASSERT_TRUE(h.waitSettled());
    ASSERT_TRUE(test::waitUntil([&] { return h.panel->paymentChips().size() == 3; }));
    // Cash has sort order 1 and Card 2, and " Cash " has lost its spaces. All is the panel's own
    // chip in front of them.
    EXPECT_EQ(texts(h.panel->paymentChips()), (QStringList{QStringLiteral("All"), QStringLiteral("Cash"), QStringLiteral("Card")}));
    EXPECT_EQ(texts(h.panel->statusChips()), (QStringList{QStringLiteral("All"), QStringLiteral("Completed"),
                                                          QStringLiteral("Partially refunded"), QStringLiteral("Refunded")}));
    // Without a filter, All is the checked chip in both groups.
    EXPECT_EQ(checked(h.panel->statusChips()), (QList<bool>{true, false, false, false}));
    EXPECT_EQ(checked(h.panel->paymentChips()), (QList<bool>{true, false, false}));

    h.env.api.backend.clearRequests();
    // Index 2 is Card, which has id 2 in the scripted answer; the id must be sent and not the
    // position, although the two happen to be equal here.
    QTest::mouseClick(h.panel->paymentChips()[2], Qt::LeftButton);
    // Clicked without waiting, so the fetch for the payment method may still be open.
    QTest::mouseClick(h.panel->statusChips()[3], Qt::LeftButton);
    ASSERT_TRUE(h.waitSettled());
    EXPECT_EQ(checked(h.panel->paymentChips()), (QList<bool>{false, false, true}));
    EXPECT_EQ(checked(h.panel->statusChips()), (QList<bool>{false, false, false, true}));
    // The first click sends the payment method alone. The last request must carry both filters,
    // which shows that the second click kept the first.
    const QUrlQuery sent = queryOf(h.env.api.backend.requestsTo(historyPath).constLast());
    EXPECT_EQ(sent.queryItemValue(QStringLiteral("payment_method_id")), QStringLiteral("2"));
    EXPECT_EQ(sent.queryItemValue(QStringLiteral("refund_status")), QStringLiteral("fully_refunded"));

    // All clears the payment filter, and the check mark has to move back to it.
    QTest::mouseClick(h.panel->paymentChips()[0], Qt::LeftButton);
    ASSERT_TRUE(h.waitSettled());
    EXPECT_EQ(checked(h.panel->paymentChips()), (QList<bool>{true, false, false}));
}

TEST(OrderHistoryPanelTest, DatePickersAreLimitedByTheOtherDate)
{
    PanelHarness h;
    ASSERT_TRUE(h.waitSettled());
    ReportDateField *from = h.panel->dateFromField();
    ReportDateField *to = h.panel->dateToField();
    // An empty field shows its title in place of a date, and there is nothing to clear yet.
    EXPECT_EQ(from->button()->text(), QStringLiteral("From"));
    EXPECT_FALSE(from->clearButton()->isVisible());

    const QDate today = QDate::currentDate();
    // Set through the controller and not through the field, so the text below shows that the field
    // follows the state.
    h.workspace->cubit().setDateTo(QDate(2025, 3, 9));
    ASSERT_TRUE(h.waitSettled());
    EXPECT_EQ(to->button()->text(), QStringLiteral("2025-03-09"));
    EXPECT_TRUE(to->clearButton()->isVisible());

    from->openPicker();
    ASSERT_TRUE(test::waitUntil([&] { return from->popup()->isVisible(); }));
    // The fixed lower limit of the From picker; its upper limit is the To date.
    EXPECT_EQ(from->calendar()->minimumDate(), QDate(2020, 1, 1));
    EXPECT_EQ(from->calendar()->maximumDate(), QDate(2025, 3, 9)) << "no From after the To date";
    EXPECT_EQ(from->calendar()->selectedDate(), QDate(2025, 3, 9)) << "today, moved into the range";
    // Picking a later day is refused by the calendar itself.
    from->calendar()->setSelectedDate(QDate(2025, 3, 12));
    EXPECT_EQ(from->calendar()->selectedDate(), QDate(2025, 3, 9));
    h.env.api.backend.clearRequests();
    // Emitting the signal stands for a click on that day, without having to find its cell. It must
    // close the popup and set the filter.
    emit from->calendar()->clicked(QDate(2025, 3, 7));
    EXPECT_FALSE(from->popup()->isVisible());
    ASSERT_TRUE(h.waitSettled());
    EXPECT_EQ(h.workspace->cubit().state().dateFrom, QDate(2025, 3, 7));
    // The page's request (the chart's requests, one per day, may follow it).
    bool pageAsked = false;
    // Searches the whole list and not just the last request, because the chart's requests for 7 to
    // 9 March may come after the page's.
    for (const HttpFixtureServer::Request &request : h.env.api.backend.requestsTo(historyPath)) {
        const QUrlQuery sent = queryOf(request);
        // Both dates must match in the same request: the page asks for the whole range, while a
        // request for one day has the same date at both ends.
        pageAsked = pageAsked || (sent.queryItemValue(QStringLiteral("date_from")) == QLatin1String("2025-03-07")
                                  && sent.queryItemValue(QStringLiteral("date_to")) == QLatin1String("2025-03-09"));
    }
    EXPECT_TRUE(pageAsked);

    to->openPicker();
    // The limits work the other way round here: the To picker starts at the chosen From date.
    EXPECT_EQ(to->calendar()->minimumDate(), QDate(2025, 3, 7));
    // With no date to limit it from above, the picker ends on 31 December of next year.
    EXPECT_EQ(to->calendar()->maximumDate(), QDate(today.year() + 1, 12, 31));
    EXPECT_EQ(to->calendar()->selectedDate(), QDate(2025, 3, 9));
    // Closes the popup so that it is not in the way of the click on the clear button.
    to->popup()->hide();

    // Clearing "From" removes the parameter; the "To" picker then starts in 2020.
    h.env.api.backend.clearRequests();
    QTest::mouseClick(from->clearButton(), Qt::LeftButton);
    ASSERT_TRUE(h.waitSettled());
    bool clearedAsked = false;
    for (const HttpFixtureServer::Request &request : h.env.api.backend.requestsTo(historyPath)) {
        const QUrlQuery sent = queryOf(request);
        // The parameter must be absent and not merely empty, and the To date must survive the
        // clearing of From.
        clearedAsked = clearedAsked || (!sent.hasQueryItem(QStringLiteral("date_from"))
                                        && sent.queryItemValue(QStringLiteral("date_to")) == QLatin1String("2025-03-09"));
    }
    EXPECT_TRUE(clearedAsked) << "no date_from once cleared";
    EXPECT_EQ(from->button()->text(), QStringLiteral("From"));
    to->openPicker();
    // Back to the fixed lower limit, now that no From date restricts the picker.
    EXPECT_EQ(to->calendar()->minimumDate(), QDate(2020, 1, 1));
    to->popup()->hide();
}

TEST(OrderHistoryPanelTest, FailuresWithoutAPageOfferTryAgain)
{
    test::ReportsEnv env;
    // One answer per attempt: a failure without a message, a failure with one, and a success with
    // neither orders nor a summary. The first load and the two retries use them up in this order.
    env.api.backend.onSequence("GET", historyPath,
                               {Response::json(500, QByteArray()),
                                Response::json(422, R"({"success": false, "message": "Bad dates."})"),
                                Response::json(200, R"({"success": true, "message": "ok", "data": {"orders": []}})")});
    // Built without the harness, whose backend would answer the first load successfully. The
    // payment-method request gets no scripted answer here.
    auto *workspace = new ReportsWorkspace(env.paymentMethods, env.orders, OrderLayout::fromSize(1200, 800));
    const auto window = uitest::shownWindow(workspace);
    OrderHistoryPanel *panel = workspace->panel();
    // Waits for one given status, because here a failure is an expected result.
    const auto settledOn = [&](RequestStatus status) {
        return test::waitUntil([&] { return workspace->cubit().state().status == status; });
    };
    ASSERT_TRUE(settledOn(RequestStatus::failure));
    // The 500 has an empty body, so the panel falls back to its own general text.
    EXPECT_EQ(panel->messageLabel()->text(), QStringLiteral("Unable to load reports. Please try again."));
    EXPECT_TRUE(panel->retryButton()->isVisible());
    // Without a page there is nothing to page through or to sum up, so both bars are hidden.
    EXPECT_FALSE(panel->pager()->isVisible());
    EXPECT_FALSE(panel->summary()->isVisible());
    EXPECT_EQ(panel->paymentChips().size(), 1) << "a failed payment-method load leaves only All";

    QTest::mouseClick(panel->retryButton(), Qt::LeftButton);
    // Waits for the text and not for the status: the status is failure before and after this
    // retry, so the text is what tells the two apart.
    ASSERT_TRUE(test::waitUntil([&] { return panel->messageLabel()->text() == QStringLiteral("Bad dates."); }));
    QTest::mouseClick(panel->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(settledOn(RequestStatus::success));
    // A success without orders brings up the empty page of the stack and not the message with the
    // retry button.
    EXPECT_TRUE(panel->body()->currentWidget()->objectName() == QStringLiteral("reportsEmpty"));
    EXPECT_TRUE(panel->pager()->isVisible());
    // The answer has no summary at all, and a missing revenue reads as zero.
    EXPECT_EQ(panel->summaryValues()[1]->text(), QStringLiteral("$0.00"));
}

TEST(OrderHistoryPanelTest, ExportWritesEveryPageOfTheFilterAndTheChartFollowsShortRanges)
{
    // Three pages with the same three orders on each, so the export has pages to fetch and
    // duplicates to drop.
    PanelHarness h(3);
    ASSERT_TRUE(h.waitSettled());
    // Without dates there is no short range to draw.
    EXPECT_FALSE(h.panel->chart()->isVisible());
    EXPECT_TRUE(h.panel->nextButton()->isEnabled());

    TestTempDir dir;
    const QString path = dir.path() + QStringLiteral("/report.csv");
    QString suggested;
    // Takes the place of the file dialog: it records the suggested name and returns a path in the
    // temporary directory, so the test does not block on a window.
    h.panel->setExportPathChooser([&](const QString &offer) {
        suggested = offer;
        return path;
    });
    h.workspace->cubit().setDateFrom(QDate(2026, 3, 1));
    h.workspace->cubit().setDateTo(QDate(2026, 3, 10));
    ASSERT_TRUE(h.waitSettled());
    // Ten days: the chart shows them once their summaries are in.
    ASSERT_TRUE(test::waitUntil([&] { return h.panel->chart()->isVisible() && h.panel->chart()->days().size() == 10; }));
    // The scripted backend sends the same revenue for each day, so "1234.5" must arrive as a
    // number.
    EXPECT_DOUBLE_EQ(h.panel->chart()->days().front().revenue, 1234.5);

    // Cleared once the chart is complete, or its requests would be counted among those of the
    // export.
    h.env.api.backend.clearRequests();
    QSignalSpy finished(h.panel, &OrderHistoryPanel::exportFinished);
    QTest::mouseClick(h.panel->exportButton(), Qt::LeftButton);
    // These checks run right after the click, before the event loop can deliver an answer. The
    // disabled button keeps a second export from starting meanwhile.
    EXPECT_TRUE(h.panel->isExporting());
    EXPECT_TRUE(h.panel->exportProgress()->isVisible());
    EXPECT_FALSE(h.panel->exportButton()->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return finished.count() == 1; }));
    EXPECT_TRUE(suggested.endsWith(QStringLiteral("orders-from-2026-03-01-to-2026-03-10.csv"))) << suggested.toStdString();
    EXPECT_EQ(finished.first().at(0).toString(), path);
    // Nine rows arrive, three on each of three pages, and three different orders remain.
    EXPECT_EQ(finished.first().at(1).toInt(), 3) << "the same three orders on every page count once";
    EXPECT_FALSE(h.panel->exportProgress()->isVisible());
    // One request per page, 1 to 3.
    EXPECT_EQ(h.env.api.backend.requestsTo(historyPath).size(), 3);
    // Each page is fetched with the filter, so the file does not hold orders from outside the
    // range.
    for (const HttpFixtureServer::Request &request : h.env.api.backend.requestsTo(historyPath))
        EXPECT_EQ(queryOf(request).queryItemValue(QStringLiteral("date_to")), QStringLiteral("2026-03-10"));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray csv = file.readAll();
    // The UTF-8 byte order mark lets spreadsheet programs recognise the encoding, which the Arabic
    // item names need.
    ASSERT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
    // Skips the three bytes of the mark before decoding.
    const QString text = QString::fromUtf8(csv.mid(3));
    // The file has the full order number and the amounts as the backend sent them (12.5, 2.000),
    // not the shortened and formatted texts of the table. The items share one field, joined by ";
    // ", with quantities written as in the detail. The row ends in CRLF.
    EXPECT_TRUE(text.contains(QStringLiteral("B1-2026031500000042,Partially refunded,,2,3,12.5,2.000,10.500,1,Latte x2; كنافة x1.50\r\n")))
        << text.toStdString();
    // The user is told about the finished export by a popup.
    EXPECT_TRUE(StatusPopup::current() != nullptr);

    // A range over 31 days hides the chart.
    h.workspace->cubit().setDateTo(QDate(2026, 4, 1));
    ASSERT_TRUE(h.waitSettled());
    EXPECT_FALSE(h.panel->chart()->isVisible());
}
