/*
 * Builds the order history page once in the constructor and from then on repaints it from the
 * cubit's state. Search text, status choice, page buttons and card presses go to the cubit; each
 * stateChanged it emits comes back through render(), which sets the visible widgets, updates the
 * cards and shows a pending notice. The panel itself keeps which orders are printing, which cards
 * are on screen and which notice was shown last. Refund and reprint are coroutines that wait for a
 * dialog, the repository or the printer, so they check that the panel still exists before touching
 * it again.
 */
#include "presentation/history/history_panel.h"
#include "core/widgets/plain_text_labels.h"

#include "core/localization/s.h"
#include "core/logging/audit_trail.h"
#include "core/network/api_failure_message.h"
#include "core/session/auth_session_holder.h"
#include "core/theme/app_colors.h"
#include "core/widgets/app_loading.h"
#include "core/widgets/status_popup.h"
#include "domain/repositories/orders_repository.h"
#include "presentation/history/history_order_card.h"
#include "presentation/history/history_refund_dialog.h"
#include "presentation/order/printing/history_receipt.h"

#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Turns the cubit's filter into the button text. The literals have to match those of the status
// menu in the constructor, because any other value ends up as "refunded"; "fully_refunded" gets
// there the same way.
QString statusText(const std::optional<QString> &filter)
{
    if (!filter)
        return S::historyAllStatus();
    if (*filter == QLatin1String("not_refunded"))
        return S::reportsStatusCompleted();
    if (*filter == QLatin1String("partially_refunded"))
        return S::reportsStatusPartiallyRefunded();
    return S::reportsStatusRefunded();
}

// The button comes back without a parent, so the caller has to put it into a layout, which gives
// it one.
QPushButton *plainButton(const QString &objectName, const QString &text)
{
    auto *button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(36);
    button->setStyleSheet(QStringLiteral("QPushButton{background:white;border:1px solid #D1D5DB;border-radius:8px;padding:0 14px;}"
                                         "QPushButton:disabled{color:#9CA3AF;}"));
    return button;
}

} // namespace

// The cubit is created from m_deps, not from the deps argument that has been moved away. This
// relies on m_deps being declared before m_cubit in the class, since members are initialised in
// declaration order.
HistoryPanel::HistoryPanel(HistoryPanelDeps deps, const OrderLayout &layout, std::function<void()> onBack, QWidget *parent)
    : QWidget(parent), m_deps(std::move(deps)), m_layout(layout), m_onBack(std::move(onBack)),
      m_cubit(new HistoryCubit(m_deps.orders, this))
{
    setObjectName(QStringLiteral("historyPanel"));
    // A QWidget subclass does not paint its style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#historyPanel{background:#F5F6F8;}"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Header bar.
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("historyHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setFixedHeight(97);
    header->setStyleSheet(QStringLiteral("#historyHeader{background:white;border-bottom:1px solid #E5E7EB;}"));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(24, 0, 24, 0);
    // The arrow points to where the line of text begins: right in a right-to-left layout, left
    // otherwise.
    auto *back = new QPushButton((layoutDirection() == Qt::RightToLeft ? QStringLiteral("→  ") : QStringLiteral("←  "))
                                 + S::historyBack());
    back->setObjectName(QStringLiteral("historyBack"));
    back->setFlat(true);
    back->setCursor(Qt::PointingHandCursor);
    // Calling an empty std::function throws, so a panel built without a callback ignores the
    // press.
    connect(back, &QPushButton::clicked, this, [this] {
        if (m_onBack)
            m_onBack();
    });
    headerRow->addWidget(back);
    headerRow->addStretch();
    m_date = new QLabel(QLocale().toString(QDate::currentDate(), QLocale::LongFormat));
    m_date->setObjectName(QStringLiteral("historyDate"));
    m_date->setStyleSheet(QStringLiteral("border:1px solid #E5E7EB;border-radius:10px;padding:8px 14px;"));
    headerRow->addWidget(m_date);
    root->addWidget(header);

    auto *content = new QVBoxLayout;
    content->setContentsMargins(24, 16, 24, 16);
    content->setSpacing(14);
    root->addLayout(content, 1);

    // Summary cards.
    m_summary = new QWidget;
    m_summaryGrid = new QGridLayout(m_summary);
    m_summaryGrid->setContentsMargins(0, 0, 0, 0);
    m_summaryGrid->setSpacing(14);
    // The order here is a contract with render(), which fills m_summaryValues by index: 0 orders,
    // 1 revenue, 2 refund, 3 net.
    const struct
    {
        QString title;
        QRgb color;
    } summaries[] = {{S::historySummaryOrders(), AppColors::primary},
                     {S::historySummaryRevenue(), AppColors::success},
                     {S::historySummaryRefund(), AppColors::errorStrong},
                     {S::historySummaryNet(), AppColors::warning}};
    for (const auto &s : summaries) {
        auto *cardWidget = new QFrame;
        cardWidget->setObjectName(QStringLiteral("historySummaryCard"));
        cardWidget->setStyleSheet(QStringLiteral("#historySummaryCard{background:white;border:1px solid #E5E7EB;border-radius:12px;}"));
        auto *cardLayout = new QVBoxLayout(cardWidget);
        auto *title = new QLabel(s.title);
        title->setStyleSheet(QStringLiteral("color:%1;font-size:12px;font-weight:700;").arg(AppColors::css(s.color)));
        auto *value = new QLabel;
        value->setObjectName(QStringLiteral("historySummaryValue"));
        // Markup of our own around escaped amounts.
        PlainTextLabels::allowRichText(value);
        value->setStyleSheet(QStringLiteral("color:%1;").arg(AppColors::css(s.color)));
        cardLayout->addWidget(title);
        cardLayout->addWidget(value);
        m_summaryCards.append(cardWidget);
        m_summaryValues.append(value);
    }
    // Stays hidden until the first page brings amounts; render() then shows it and places the
    // cards in the grid.
    m_summary->hide();
    content->addWidget(m_summary);

    // Filters.
    auto *filters = new QHBoxLayout;
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("historySearch"));
    m_search->setPlaceholderText(S::historySearchHint());
    m_search->setMinimumHeight(40);
    connect(m_search, &QLineEdit::textChanged, m_cubit, &HistoryCubit::setSearch);
    filters->addWidget(m_search, 1);
    m_status = new QToolButton;
    m_status->setObjectName(QStringLiteral("historyStatus"));
    m_status->setPopupMode(QToolButton::InstantPopup);
    m_status->setMinimumHeight(40);
    auto *menu = new QMenu(m_status);
    const QList<std::pair<QString, std::optional<QString>>> entries{
        {S::historyAllStatus(), std::nullopt},
        {S::reportsStatusCompleted(), QStringLiteral("not_refunded")},
        {S::reportsStatusPartiallyRefunded(), QStringLiteral("partially_refunded")},
        {S::reportsStatusRefunded(), QStringLiteral("fully_refunded")}};
    for (const auto &[text, filter] : entries) {
        // The list is local to the constructor while the action lives on with the menu, so the
        // lambda gets its own copy of the filter. No value means no filter.
        const std::optional<QString> value = filter;
        menu->addAction(text, this, [this, value] { m_cubit->setStatus(value); });
    }
    m_status->setMenu(menu);
    filters->addWidget(m_status);
    content->addLayout(filters);

    // Body: spinner, failure text, the list with its pager, or the empty text.
    m_spinner = new AppLoading;
    m_spinner->setObjectName(QStringLiteral("historySpinner"));
    // The spinner, the message, the empty text and the scroll area share this place in the column.
    // The conditions in render() let at most one of them be visible at a time.
    content->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_message = new QWidget;
    auto *messageLayout = new QVBoxLayout(m_message);
    m_messageText = new QLabel;
    m_messageText->setObjectName(QStringLiteral("historyMessage"));
    m_messageText->setWordWrap(true);
    m_messageText->setAlignment(Qt::AlignCenter);
    messageLayout->addWidget(m_messageText);
    QPushButton *retry = plainButton(QStringLiteral("historyTryAgain"), S::tryAgain());
    connect(retry, &QPushButton::clicked, this, [this] { m_cubit->load(); });
    messageLayout->addWidget(retry, 0, Qt::AlignCenter);
    content->addWidget(m_message, 1);
    m_empty = new QLabel(S::reportsEmpty());
    m_empty->setObjectName(QStringLiteral("historyEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    content->addWidget(m_empty, 1);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("historyList"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *listWidget = new QWidget;
    listWidget->setObjectName(QStringLiteral("historyListBody"));
    listWidget->setStyleSheet(QStringLiteral("#historyListBody{background:transparent;}"));
    auto *listLayout = new QVBoxLayout(listWidget);
    listLayout->setContentsMargins(0, 0, 0, 0);
    m_list = new QVBoxLayout;
    m_list->setSpacing(10);
    listLayout->addLayout(m_list);
    m_pager = new QWidget;
    auto *pagerRow = new QHBoxLayout(m_pager);
    m_previous = plainButton(QStringLiteral("historyPrevious"), S::reportsPrevious());
    m_next = plainButton(QStringLiteral("historyNext"), S::reportsNext());
    m_pageOf = new QLabel;
    m_pageOf->setObjectName(QStringLiteral("historyPageOf"));
    pagerRow->addStretch();
    pagerRow->addWidget(m_previous);
    pagerRow->addWidget(m_pageOf);
    pagerRow->addWidget(m_next);
    pagerRow->addStretch();
    // The target page is worked out from the state at the moment of the press. render() disables
    // the buttons at either end, which keeps the request between 1 and lastPage.
    connect(m_previous, &QPushButton::clicked, this, [this] { m_cubit->goToPage(m_cubit->state().page - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { m_cubit->goToPage(m_cubit->state().page + 1); });
    listLayout->addWidget(m_pager);
    listLayout->addStretch();
    m_scroll->setWidget(listWidget);
    content->addWidget(m_scroll, 1);
    // While a new page loads a translucent layer with a spinner covers the list.
    m_overlay = new QWidget(m_scroll);
    m_overlay->setObjectName(QStringLiteral("historyListOverlay"));
    m_overlay->setAttribute(Qt::WA_StyledBackground);
    m_overlay->setStyleSheet(QStringLiteral("#historyListOverlay{background:rgba(255,255,255,150);}"));
    auto *overlayLayout = new QVBoxLayout(m_overlay);
    overlayLayout->addWidget(new AppLoading, 0, Qt::AlignCenter);
    m_overlay->hide();

    // This order matters: render() uses nearly every widget made above, so it can only be
    // connected now. The direct call sets the first visibilities, and loading starts last so that
    // no state change is missed.
    connect(m_cubit, &HistoryCubit::stateChanged, this, &HistoryPanel::render);
    render(m_cubit->state());
    m_cubit->load();
}

// The cubit is a child object and is deleted only by the base class destructor, after this body
// and after the panel's members. It is closed here while the panel is still whole.
HistoryPanel::~HistoryPanel()
{
    m_cubit->close();
}

void HistoryPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOutSummary();
    m_overlay->setGeometry(m_scroll->rect());
}

void HistoryPanel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    // The cards' texts come from their models: rebuild them in the new language.
    for (HistoryOrderCard *card : std::as_const(m_cards))
        card->deleteLater();
    m_cards.clear();
    // renderCards() makes new cards only when the order numbers differ from m_cardOrder. Were the
    // old numbers kept, it would look up cards that m_cards no longer holds and call setModel() on
    // null.
    m_cardOrder.clear();
    m_date->setText(QLocale().toString(QDate::currentDate(), QLocale::LongFormat));
    m_search->setPlaceholderText(S::historySearchHint());
    render(m_cubit->state());
}

// Can be called again at any width: each card is taken out of its cell and put into the new one.
// With two per row, card 3 goes to row 3 / 2 = 1, column 3 % 2 = 1.
void HistoryPanel::layOutSummary()
{
    // One row of four from 860 wide, else two per row.
    const int perRow = m_summary->width() >= summaryRowWidth || width() >= summaryRowWidth + 48 ? 4 : 2;
    for (int i = 0; i < m_summaryCards.size(); ++i) {
        m_summaryGrid->removeWidget(m_summaryCards[i]);
        m_summaryGrid->addWidget(m_summaryCards[i], i / perRow, i % perRow);
    }
}

// Maps a whole state onto the widgets and can be repeated with the same state, which reprint() and
// changeEvent() rely on. Once there is a page it stays on screen during later loads and failures;
// the spinner and the failure text are for a state without one.
void HistoryPanel::render(const HistoryState &state)
{
    const bool hasPage = state.pageData.has_value();
    // init counts as loading, so the spinner is there before the first request begins.
    const bool loading = state.status == RequestStatus::loading || state.status == RequestStatus::init;
    m_status->setText(statusText(state.filterStatus) + QStringLiteral("  ▾"));
    if (hasPage) {
        const OrderHistorySummaryEntity &summary = state.pageData->summary;
        m_summaryValues[0]->setText(QStringLiteral("<b style=\"font-size:22px\">%1</b>").arg(summary.totalOrders));
        m_summaryValues[1]->setText(HistoryOrderCard::amountHtml({}, summary.totalRevenue, 22));
        m_summaryValues[2]->setText(HistoryOrderCard::amountHtml({}, summary.totalRefund, 22));
        m_summaryValues[3]->setText(HistoryOrderCard::amountHtml({}, summary.netRevenue, 22));
        // isHidden() tells whether the summary itself was hidden. isVisible() would also be false
        // while the panel has not been shown yet, and this block would run on each render until
        // then.
        if (m_summary->isHidden()) {
            m_summary->show();
            layOutSummary();
        }
    }
    const bool hasOrders = hasPage && !state.pageData->orders.isEmpty();
    m_spinner->setVisible(!hasPage && loading);
    const bool failed = !hasPage && (state.status == RequestStatus::noInternet || state.status == RequestStatus::failure);
    m_message->setVisible(failed);
    if (failed)
        m_messageText->setText(state.status == RequestStatus::noInternet
                                   ? S::noInternetMessage()
                                   : ApiFailureMessage::resolve(state.errorMessage, S::historyLoadFailure()));
    m_scroll->setVisible(hasOrders);
    // An empty page that is being reloaded shows neither the list nor this text, as orders may be
    // about to arrive.
    m_empty->setVisible(hasPage && !hasOrders && !loading);
    m_overlay->setVisible(hasOrders && state.status == RequestStatus::loading);
    m_overlay->setGeometry(m_scroll->rect());
    m_overlay->raise();
    // On page 1 of 3 only "next" is enabled, on page 3 only "previous"; with a single page the
    // pager disappears.
    m_pager->setVisible(state.lastPage > 1);
    m_pageOf->setText(S::reportsPageOf(QString::number(state.page), QString::number(state.lastPage)));
    m_previous->setEnabled(state.page > 1);
    m_next->setEnabled(state.page < state.lastPage);
    if (hasPage)
        renderCards(state);
    // Comes last, so the popup appears over widgets that already show the new state.
    showNotice(state);
}

// Needs a state with a page. Cards are kept as long as the same order numbers come in the same
// sequence, so unfolding an order or ticking an item only hands out new models. A different
// sequence, even of the same orders, replaces the cards.
void HistoryPanel::renderCards(const HistoryState &state)
{
    QStringList numbers;
    for (const OrderHistoryOrderEntity &order : state.pageData->orders)
        numbers << order.orderNumber;
    if (numbers != m_cardOrder) {
        // A render can be the result of a card's own signal, so the cards are deleted later, once
        // that handler has returned.
        for (HistoryOrderCard *card : std::as_const(m_cards))
            card->deleteLater();
        m_cards.clear();
        for (const QString &number : numbers) {
            auto *card = new HistoryOrderCard;
            // Each connection holds its own copy of the order number and looks the order up by it,
            // so it does not depend on the position in the list or on the state the card was made
            // from. The number has to be unique within a page, as m_cards holds one card for each.
            connect(card, &HistoryOrderCard::toggleRequested, this, [this, number] { m_cubit->toggleOrder(number); });
            connect(card, &HistoryOrderCard::itemToggled, this, [this, number](int id) { m_cubit->toggleItem(number, id); });
            connect(card, &HistoryOrderCard::retryRequested, this, [this, number] { m_cubit->loadRefundable(number); });
            connect(card, &HistoryOrderCard::printRequested, this, [this, number] { reprint(number); });
            connect(card, &HistoryOrderCard::refundRequested, this, [this, number](bool all) { refund(all, number); });
            m_list->addWidget(card);
            m_cards.insert(number, card);
        }
        m_cardOrder = numbers;
    }
    // Runs for kept and new cards alike. The printing flag comes from m_printing and not from the
    // cubit, so a change to that set needs a render() to reach the card.
    for (const OrderHistoryOrderEntity &order : state.pageData->orders)
        m_cards.value(order.orderNumber)->setModel(
            HistoryCardModel::build(state, order, m_printing.contains(order.orderNumber)));
}

// render() passes the same notice again with every later state, so the sequence number decides:
// after notice 2 has been shown, another 2 is skipped and 3 opens a popup. With m_lastNotice
// starting at 0, the first notice needs a sequence of at least 1.
void HistoryPanel::showNotice(const HistoryState &state)
{
    if (!state.notice || state.notice->sequence <= m_lastNotice)
        return;
    // Noted before the popup opens, so a render during it cannot show the notice twice.
    m_lastNotice = state.notice->sequence;
    switch (state.notice->code) {
    case HistoryNoticeCode::refundSuccess:
        StatusPopup::show(S::historyRefundSuccess(), this);
        break;
    case HistoryNoticeCode::refundFailed:
        StatusPopup::show(ApiFailureMessage::resolve(state.notice->message, S::historyRefundFailure()), this);
        break;
    case HistoryNoticeCode::noInternet:
        StatusPopup::show(S::noInternetMessage(), this);
        break;
    }
}

// The order number is taken by value because the coroutine outlives the signal handler that
// started it. The card connections drop the returned task; a QCoro task starts at once and runs on
// without it.
QCoro::Task<> HistoryPanel::refund(bool all, QString orderNumber)
{
    const QList<RefundableItemEntity> targets = m_cubit->refundTargets(all, orderNumber);
    if (targets.isEmpty())
        co_return;
    const QPointer<HistoryPanel> guard(this);
    const std::optional<QString> reason = co_await HistoryRefundDialog::show(this, targets);
    // No reason means the dialog was cancelled. An empty reason is still a confirmation and goes
    // on to the refund.
    if (!guard || !reason)
        co_return;
    // Nothing of the panel is used after this wait, so it needs no further check of the guard.
    co_await m_cubit->refundOrder(all, orderNumber, *reason);
}

// Marks the order as printing, looks for a stored invoice, prints, and then clears the mark. A
// second press for the same order returns at once, while other orders can print meanwhile.
QCoro::Task<> HistoryPanel::reprint(QString orderNumber)
{
    const OrderHistoryOrderEntity *found = m_cubit->state().findOrder(orderNumber);
    if (!found || m_printing.contains(orderNumber))
        co_return;
    // The pointer leads into the cubit's state, which can change during the waits below, so the
    // order is copied first.
    const OrderHistoryOrderEntity order = *found;
    m_printing.insert(orderNumber);
    render(m_cubit->state());

    const QPointer<HistoryPanel> guard(this);
    OrdersRepository &orders = m_deps.orders;
    std::optional<EInvoiceEntity> stored;
    // A failed lookup does not stop the reprint; the receipt is then built with the order's own
    // invoice data alone.
    try {
        stored = co_await orders.findOrderInvoice(order.reference());
    } catch (...) {
        stored.reset();
    }
    // The session is reached through m_deps, a member of the panel, so the guard has to be checked
    // before the receipt is built.
    if (!guard)
        co_return;
    const OrderReceipt receipt =
        HistoryReceipt::fromOrder(m_deps.session.branchDisplayName(), m_deps.session.cashierDisplayName(),
                                  EInvoiceEntity::forReceipt(order.eInvoice, stored), order);
    // The copy lives in the coroutine, so the printer function survives if the panel is destroyed
    // while printing. Without a function the result counts as not printed.
    const auto print = m_deps.printReceipt;
    const bool printed = print ? co_await print(layoutDirection(), receipt) : false;
    // Recorded before the guard is checked, so the attempt is logged even if the page was closed
    // meanwhile. It uses only the coroutine's own values.
    AuditTrail::record(QStringLiteral("reprint"), QStringLiteral("order=") + AuditTrail::quoted(orderNumber)
                                                      + (printed ? QString() : QStringLiteral(" (did not print)")));
    if (!guard)
        co_return;
    // The mark has to go before render(), which passes it on to the card's model.
    m_printing.remove(orderNumber);
    render(m_cubit->state());
    if (!printed)
        StatusPopup::show(S::historyPrintUnavailable(), this);
}
