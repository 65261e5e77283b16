/*
 * Lists the waiting orders in a table and lets the user act on one selected refused order. Data
 * flows one way: reload() reads the repository into m_rows, fill() turns m_rows into table rows,
 * and the selection is mapped back to m_rows by row number. Both actions pass through
 * beginAction(), which sets m_loading, and end in reload(), which clears it, so they cannot
 * overlap. Each coroutine holds a QPointer to the dialog and checks it after waiting, because the
 * dialog can be destroyed meanwhile.
 */
#include "presentation/waiting_orders/waiting_orders_dialog.h"

#include "core/localization/s.h"
#include "core/logging/failure_log.h"
#include "core/logging/log_categories.h"
#include "core/theme/app_theme.h"
#include "core/utils/launch_task.h"
#include "core/widgets/app_alert.h"
#include "domain/repositories/orders_repository.h"
#include "presentation/order/dialogs/price_text.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <variant>

namespace {

// "2 × Tea, 1 × Cake" for the first lines, "…" after them.
QString itemsSummary(const PlaceOrderRequest &request)
{
    // With four items the result has the first three and then the mark, as in "2 × Tea, 1 × Cake,
    // 3 × Juice, …"; with exactly three there is no mark. An empty order gives an empty string.
    constexpr int shown = 3;
    QStringList parts;
    for (qsizetype i = 0; i < request.items.size() && i < shown; ++i) {
        const PlaceOrderItemRequest &item = request.items.at(i);
        // The quantity is a variant of numeric types; the generic lambda brings whichever one is
        // held to double, so a single formatter serves them all.
        const double quantity = std::visit([](auto value) { return static_cast<double>(value); }, item.quantity);
        parts.append(PriceText::plainNumber(quantity) + QStringLiteral(" × ") + item.productName);
    }
    if (request.items.size() > shown)
        parts.append(QStringLiteral("…"));
    return parts.join(QStringLiteral(", "));
}

} // namespace

WaitingOrdersDialog::WaitingOrdersDialog(QWidget *parent, OrdersRepository &orders)
    : OrderDialog(parent), m_orders(orders),
      m_title(makeLabel(card(), QStringLiteral("waitingOrdersTitle"), AppColors::textMain, 20, 700)),
      m_subtitle(makeLabel(card(), QStringLiteral("waitingOrdersSubtitle"), AppColors::textSecondary, 14)),
      m_table(new QTableWidget(0, columnCount, card())),
      m_empty(makeLabel(card(), QStringLiteral("waitingOrdersEmpty"), AppColors::textSecondary, 15)),
      m_retry(makeButton(card(), QStringLiteral("waitingOrdersRetry"), true)),
      m_setAside(makeButton(card(), QStringLiteral("waitingOrdersSetAside"), false, AppColors::error))
{
    setObjectName(QStringLiteral("waitingOrdersDialog"));
    m_subtitle->setWordWrap(true);
    m_empty->setAlignment(Qt::AlignCenter);

    m_table->setObjectName(QStringLiteral("waitingOrdersTable"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    m_table->horizontalHeader()->setFont(AppTheme::font(13, QFont::DemiBold));
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // This must follow the call for all sections, which would otherwise overwrite it. The items
    // column takes the width the others leave.
    m_table->horizontalHeader()->setSectionResizeMode(items, QHeaderView::Stretch);
    m_table->setFont(AppTheme::font(14));
    m_table->setShowGrid(false);

    QToolButton *close = makeCloseButton(card(), QStringLiteral("waitingOrdersClose"));
    connect(close, &QToolButton::clicked, this, [this] { finish(QDialog::Rejected); });
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(m_title, 1);
    titleRow->addWidget(close);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_setAside);
    buttons->addWidget(m_retry);
    auto *layout = new QVBoxLayout(card());
    layout->setContentsMargins(inset, inset, inset, inset);
    layout->setSpacing(12);
    layout->addLayout(titleRow);
    layout->addWidget(m_subtitle);
    // The table and the empty text have the same stretch and share one place: fill() shows one and
    // hides the other.
    layout->addWidget(m_table, 1);
    layout->addWidget(m_empty, 1);
    layout->addLayout(buttons);

    connect(m_table, &QTableWidget::itemSelectionChanged, this, &WaitingOrdersDialog::refreshButtons);
    connect(m_retry, &QPushButton::clicked, this, [this] { launchTask(retrySelected()); });
    connect(m_setAside, &QPushButton::clicked, this, [this] { launchTask(setAsideSelected()); });
    // Comes last because it writes to the labels, buttons and table header created above.
    retranslate();
}

QCoro::Task<> WaitingOrdersDialog::show(QWidget *context, OrdersRepository &orders)
{
    auto *dialog = new WaitingOrdersDialog(hostFor(context), orders);
    // The read is started before the dialog is presented and is not awaited here, so a slow read
    // does not delay opening; the buttons stay disabled until it ends.
    launchTask(dialog->reload());
    co_await presentOrderDialog(dialog);
}

QCoro::Task<> WaitingOrdersDialog::reload()
{
    // Taken before the first wait, since `this` may be gone when the coroutine resumes. Results go
    // into locals until the check below has passed.
    const QPointer<WaitingOrdersDialog> self(this);
    m_loading = true;
    refreshButtons();
    QList<WaitingOrderEntity> rows;
    bool failed = false;
    try {
        rows = co_await m_orders.waitingOrders();
    } catch (...) {
        logFailure(lcSync, "Reading the waiting orders", std::current_exception());
        // `rows` stays empty after a failure, so the old list is dropped and fill() shows the
        // failure text in place of the table.
        failed = true;
    }
    if (!self)
        co_return;
    m_rows = rows;
    m_failed = failed;
    // Has to be cleared before fill(), whose last step sets the buttons from it.
    m_loading = false;
    fill();
}

// Rebuilds the table so that row r shows m_rows[r]; selectedRefused() and retranslate() rely on
// this match. It is also where an empty list and a failed read get their different texts.
void WaitingOrdersDialog::fill()
{
    m_table->clearContents();
    m_table->setRowCount(static_cast<int>(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        const WaitingOrderEntity &row = m_rows.at(r);
        const PendingOrderEntity &order = row.order;
        // Every text is set as plain data: names and reasons come from people and servers.
        const QStringList cells{order.createdAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                                PriceText::money(order.request.total),
                                itemsSummary(order.request),
                                order.placedBy.value_or(QString()),
                                stateText(row),
                                order.lastError.value_or(QString())};
        for (int c = 0; c < columnCount; ++c) {
            auto *item = new QTableWidgetItem(cells.at(c));
            item->setToolTip(cells.at(c));
            // The table takes ownership of the item. The order of `cells` must match the Column
            // enum and the header labels in retranslate().
            m_table->setItem(r, c, item);
        }
    }
    const bool empty = m_rows.isEmpty();
    m_table->setVisible(!empty);
    m_empty->setVisible(empty);
    m_retry->setVisible(!empty);
    m_setAside->setVisible(!empty);
    m_empty->setText(m_failed ? S::waitingOrdersLoadFailure() : S::waitingOrdersEmpty());
    refreshButtons();
}

// Sending and refused are named whichever session the order belongs to. The other states depend on
// ownSession: true gives the queued text, false the other-branch text.
QString WaitingOrdersDialog::stateText(const WaitingOrderEntity &order)
{
    switch (order.order.state) {
    case PendingOrderState::inFlight: return S::waitingOrderSending();
    case PendingOrderState::refused: return S::waitingOrderRefused();
    case PendingOrderState::queued:
    case PendingOrderState::setAside: break;
    }
    return order.ownSession ? S::waitingOrderQueued() : S::waitingOrderOtherBranch();
}

// Returns null unless the selected row is a refused order of this session. The pointer leads into
// m_rows, so it is good only until reload() replaces the list; copy what is needed before any
// wait.
const WaitingOrderEntity *WaitingOrdersDialog::selectedRefused() const
{
    const QList<QTableWidgetItem *> selected = m_table->selectedItems();
    if (selected.isEmpty())
        return nullptr;
    // Whole rows are selected, one at a time, so any selected cell gives the row. The range check
    // covers a selection change signalled while the table and m_rows differ in length.
    const int row = selected.constFirst()->row();
    if (row < 0 || row >= m_rows.size())
        return nullptr;
    const WaitingOrderEntity &order = m_rows.at(row);
    // Another branch's refused order is for a session of that branch to decide on.
    return order.order.state == PendingOrderState::refused && order.ownSession ? &order : nullptr;
}

void WaitingOrdersDialog::refreshButtons()
{
    const bool actionable = !m_loading && selectedRefused() != nullptr;
    m_retry->setEnabled(actionable);
    m_setAside->setEnabled(actionable);
}

std::optional<QString> WaitingOrdersDialog::beginAction()
{
    const WaitingOrderEntity *order = selectedRefused();
    // Checked here as well as through the disabled buttons, because retrySelected() and
    // setAsideSelected() are public and can be called directly.
    if (!order || m_loading)
        return std::nullopt;
    // Nothing else starts until the list is read again.
    m_loading = true;
    refreshButtons();
    // Returned as a copy, which stays usable after m_rows has been replaced.
    return order->order.id;
}

QCoro::Task<> WaitingOrdersDialog::retrySelected()
{
    const std::optional<QString> id = beginAction();
    if (!id)
        co_return;
    const QPointer<WaitingOrdersDialog> self(this);
    try {
        co_await m_orders.requeueRefusedOrder(*id);
    } catch (...) {
        logFailure(lcSync, "Queueing a refused order again", std::current_exception());
    }
    // Runs after a failure too: the list then shows the order's stored state, and the hold set by
    // beginAction() is released.
    if (self)
        co_await reload();
}

QCoro::Task<> WaitingOrdersDialog::setAsideSelected()
{
    const std::optional<QString> id = beginAction();
    if (!id)
        co_return;
    const QPointer<WaitingOrdersDialog> self(this);
    QList<AppAlertAction> actions;
    // The only action offered, so its index is 0, the value tested below.
    actions.append(AppAlertAction{S::waitingOrdersSetAside(), {}, true});
    const std::optional<int> chosen = co_await AppAlert::show(this, S::waitingOrdersSetAsideTitle(),
                                                              S::waitingOrdersSetAsideMessage(), AppAlertType::warning,
                                                              actions, true);
    if (!self)
        co_return;
    // An empty optional, meaning no action was chosen, does not equal 0, so the order is left as
    // it is.
    if (chosen == 0) {
        try {
            co_await m_orders.setRefusedOrderAside(*id);
        } catch (...) {
            logFailure(lcSync, "Setting a refused order aside", std::current_exception());
        }
        if (!self)
            co_return;
    }
    // Reached when the question is declined as well; without it m_loading would stay true and the
    // buttons disabled.
    co_await reload();
}

QSize WaitingOrdersDialog::maximumCardSize(QSize area) const
{
    // An area of 1600 by 900 gives 1100 by 640, while 1024 by 600 is used whole.
    return {std::min(area.width(), 1100), std::min(area.height(), 640)};
}

void WaitingOrdersDialog::retranslate()
{
    m_title->setText(S::waitingOrdersTitle());
    m_subtitle->setText(S::waitingOrdersSubtitle());
    m_table->setHorizontalHeaderLabels({S::waitingOrdersColTime(), S::waitingOrdersColTotal(), S::waitingOrdersColItems(),
                                        S::waitingOrdersColTakenBy(), S::waitingOrdersColState(),
                                        S::waitingOrdersColReason()});
    m_retry->setText(S::waitingOrdersRetry());
    m_setAside->setText(S::waitingOrdersSetAside());
    m_empty->setText(m_failed ? S::waitingOrdersLoadFailure() : S::waitingOrdersEmpty());
    // Of the cells, only the state text comes from the translations, so only that column is
    // rewritten and the selection is kept. Before the first read there are no rows and the loop
    // does nothing.
    for (int r = 0; r < m_rows.size() && r < m_table->rowCount(); ++r) {
        if (QTableWidgetItem *item = m_table->item(r, state))
            item->setText(stateText(m_rows.at(r)));
    }
}
