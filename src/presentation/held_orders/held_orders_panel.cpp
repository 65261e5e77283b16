/*
 * Shows one of the cubit's two order lists as a tab row, an items table and a bottom bar, or a
 * plain text when the list is empty. Data flows one way: the cubit's stateChanged signal leads to
 * refresh, which works out the selection and fills the widgets. A clicked tab only changes the
 * remembered id and then goes through refresh as well. Buttons and keys share openSelected and
 * deleteSelected, which start coroutines that call the cubit and report the result. Those may
 * outlive the panel, so they check that it still exists after each wait.
 */
#include "presentation/held_orders/held_orders_panel.h"

#include "core/localization/app_language.h"
#include "core/localization/s.h"
#include "core/logging/failure_log.h"
#include "core/logging/log_categories.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/launch_task.h"
#include "core/widgets/app_alert.h"
#include "core/widgets/pos_key_scope.h"
#include "core/widgets/status_popup.h"
#include "domain/barcode/pos_shortcut.h"
#include "presentation/held_orders/held_order_items_table.h"
#include "presentation/held_orders/held_order_tab_bar.h"
#include "presentation/held_orders/held_order_view.h"
#include "presentation/order/menu_cubit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Everything that differs between the saved and the held list.
struct KindTexts
{
    QString empty;
    QString open;
    QString cartNotEmpty;
    QString openFailed;
    QString confirmTitle;
    QString confirmMessage; // with the order's name
    QString deleted;
    QString deleteFailed;
};

// Only confirmMessage uses the name, so callers that need the other texts leave it out. The values
// are positional and must follow the field order of KindTexts.
KindTexts textsFor(StoredOrderKind kind, const QString &name = {})
{
    if (kind == StoredOrderKind::saved) {
        return {S::savedOrdersEmpty(),         S::orderOpen(),
                S::orderOpenCartNotEmpty(),    S::orderOpenFailure(),
                S::savedOrderDeleteConfirmTitle(), S::savedOrderDeleteConfirmMessage(name),
                S::savedOrderDeleteSuccess(),  S::savedOrderDeleteFailure()};
    }
    return {S::heldOrdersEmpty(),         S::orderUnhold(),
            S::orderUnholdCartNotEmpty(), S::orderUnholdFailure(),
            S::heldOrderDeleteConfirmTitle(), S::heldOrderDeleteConfirmMessage(name),
            S::heldOrderDeleteSuccess(),  S::heldOrderDeleteFailure()};
}

// The same key names go into the shortcut bindings and the button tooltips, which keeps the two in
// step.
const QString enterKeys = QStringLiteral("Enter");
const QString deleteKeys = QStringLiteral("Delete");

QString destructiveOutlineStyleSheet()
{
    return QString(QStringLiteral(
                       "QPushButton { background: white; color: %1; border: 1px solid %1; border-radius: 10px; padding: 0 18px; }"
                       "QPushButton:hover { background: %2; }"
                       "QPushButton:pressed { background: %3; }"))
        .arg(AppColors::css(AppColors::error), AppColors::css(AppColors::withOpacity(AppColors::error, 0.08)),
             AppColors::css(AppColors::withOpacity(AppColors::error, 0.16)));
}

} // namespace

HeldOrdersPanel::HeldOrdersPanel(MenuCubit &cubit, StoredOrderKind kind, std::function<void()> goToOrder, QWidget *parent)
    : QWidget(parent), m_cubit(cubit), m_kind(kind), m_goToOrder(std::move(goToOrder))
{
    setObjectName(QStringLiteral("heldOrdersPanel"));

    m_empty = new QLabel(this);
    m_empty->setObjectName(QStringLiteral("heldOrdersEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setStyleSheet(AppTheme::labelStyleSheet(AppColors::textSecondary, 16, 500));

    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("heldOrdersContent"));
    m_tabs = new HeldOrderTabBar(m_content);
    m_table = new HeldOrderItemsTable(m_content);

    m_bottomBar = new QWidget(m_content);
    m_bottomBar->setObjectName(QStringLiteral("heldOrdersBottomBar"));
    m_open = new QPushButton(m_bottomBar);
    m_open->setObjectName(QStringLiteral("heldOrderOpen"));
    AppTheme::styleButton(m_open, AppTheme::ButtonKind::filled, AppColors::primary, 44);
    m_open->setMinimumWidth(140);
    m_delete = new QPushButton(m_bottomBar);
    m_delete->setObjectName(QStringLiteral("heldOrderDelete"));
    AppTheme::styleButton(m_delete, AppTheme::ButtonKind::outlined, AppColors::error, 44);
    // Comes after styleButton because setStyleSheet replaces whatever sheet the button had before.
    m_delete->setStyleSheet(destructiveOutlineStyleSheet());
    m_delete->setMinimumWidth(120);
    m_quantity = new QLabel(m_bottomBar);
    m_quantity->setObjectName(QStringLiteral("heldOrderTotalQuantity"));
    m_quantity->setStyleSheet(AppTheme::labelStyleSheet(AppColors::textSecondary, 14, 600));
    m_totalLabel = new QLabel(m_bottomBar);
    m_totalLabel->setObjectName(QStringLiteral("heldOrderTotalLabel"));
    m_totalLabel->setStyleSheet(AppTheme::labelStyleSheet(AppColors::textSecondary, 14, 500));
    m_total = new QLabel(m_bottomBar);
    m_total->setObjectName(QStringLiteral("heldOrderTotal"));
    m_total->setStyleSheet(AppTheme::labelStyleSheet(AppColors::textMain, 20, 700));

    auto *bar = new QHBoxLayout(m_bottomBar);
    bar->setContentsMargins(0, 12, 0, 0);
    bar->setSpacing(10);
    bar->addWidget(m_open);
    bar->addWidget(m_delete);
    bar->addStretch(1);
    bar->addWidget(m_quantity);
    bar->addSpacing(14);
    bar->addWidget(m_totalLabel);
    bar->addWidget(m_total);

    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setSpacing(10);
    m_contentLayout->addWidget(m_tabs);
    // The stretch factor gives the table all the spare height, so the tabs stay at the top and the
    // bar at the bottom.
    m_contentLayout->addWidget(m_table, 1);
    m_contentLayout->addWidget(m_bottomBar);

    m_pages = new QStackedLayout(this);
    m_pages->setContentsMargins(0, 0, 0, 0);
    m_pages->addWidget(m_empty);
    m_pages->addWidget(m_content);

    connect(m_tabs, &HeldOrderTabBar::tabSelected, this, &HeldOrdersPanel::select);
    connect(m_open, &QPushButton::clicked, this, &HeldOrdersPanel::openSelected);
    connect(m_delete, &QPushButton::clicked, this, &HeldOrdersPanel::deleteSelected);
    // Runs on every state change of the cubit, including those that have nothing to do with this
    // list; refresh returns early for them.
    connect(&m_cubit, &MenuCubit::stateChanged, this, [this] { refresh(); });

    // Enter and Delete act on the selected order; the scope is enabled only while there is one.
    m_keys = new PosKeyScope(this);
    // The keys call the same methods as the buttons, so the busy check and the delete confirmation
    // apply to them too.
    m_keys->setBindings({{PosShortcut::key(Qt::Key_Return, enterKeys), [this] { openSelected(); }},
                         {PosShortcut::key(Qt::Key_Delete, deleteKeys), [this] { deleteSelected(); }}});
    m_keys->setEnabled(false);

    // These calls write to the labels, tabs, table, layout and key scope, so they have to come
    // after all of those are created.
    retranslate();
    applyLayout();
    refresh(true);
    // The lists were loaded with the catalog; read them again once the panel has been drawn.
    QTimer::singleShot(0, this, &HeldOrdersPanel::reload);
}

HeldOrdersPanel::~HeldOrdersPanel() = default;

void HeldOrdersPanel::setOrderLayout(const OrderLayout &layout)
{
    if (layout == m_layout)
        return;
    m_layout = layout;
    applyLayout();
}

void HeldOrdersPanel::setKind(StoredOrderKind kind)
{
    if (kind == m_kind)
        return;
    // The kind has to change first, because retranslate and refresh both read it. A remembered id
    // that the other list lacks selects that list's first order.
    m_kind = kind;
    retranslate();
    refresh(true);
}

std::optional<HeldOrderEntity> HeldOrdersPanel::selectedOrder() const
{
    const QList<HeldOrderEntity> &list = orders();
    const std::optional<qsizetype> index = selectedHeldOrderIndex(list, m_rememberedId);
    if (!index)
        return std::nullopt;
    // Returned as a copy, so an open or delete in progress keeps its order even when the list
    // changes meanwhile.
    return list.at(*index);
}

void HeldOrdersPanel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // Forced because the orders themselves have not changed: the comparison in refresh would
        // skip the redraw and leave the item names in the old language.
        refresh(true);
    }
    QWidget::changeEvent(event);
}

void HeldOrdersPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(AppColors::color(AppColors::border));
    painter.setBrush(AppColors::color(AppColors::white));
    // The half-pixel inset puts the 1px outline on pixel centres and inside the widget: at a width
    // of 400 it runs from 0.5 to 399.5.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

const QList<HeldOrderEntity> &HeldOrdersPanel::orders() const
{
    // Mind the names: the saved list is heldOrders in the state, and the held list is
    // onHoldOrders.
    return m_kind == StoredOrderKind::saved ? m_cubit.state().heldOrders : m_cubit.state().onHoldOrders;
}

void HeldOrdersPanel::select(const QString &id)
{
    // The only place that sets the remembered id. Falling back to the first order does not touch
    // it, so the picked order is selected again if it comes back into the list.
    m_rememberedId = id;
    refresh();
}

void HeldOrdersPanel::reload()
{
    // Does not wait for the load; the panel picks up new lists through stateChanged.
    launchTask(m_kind == StoredOrderKind::saved ? m_cubit.loadHeldOrders() : m_cubit.loadOnHoldOrders());
}

void HeldOrdersPanel::refresh(bool force)
{
    const QList<HeldOrderEntity> &list = orders();
    const std::optional<qsizetype> index = selectedHeldOrderIndex(list, m_rememberedId);
    const std::optional<QString> selectedId = index ? std::optional<QString>(list.at(*index).id) : std::nullopt;
    // Both the orders and the selection must match what is on screen, since picking another tab
    // changes only the selection.
    if (!force && m_rendered && list == m_shownOrders && selectedId == m_shownId)
        return;
    // QList shares its data until one side is modified, so keeping this snapshot does not copy the
    // orders right away.
    m_shownOrders = list;
    m_shownId = selectedId;
    m_rendered = true;

    m_pages->setCurrentWidget(list.isEmpty() ? static_cast<QWidget *>(m_empty) : m_content);
    // The index is missing exactly when the list is empty, so the page, the keys and the bottom
    // bar switch together.
    m_keys->setEnabled(index.has_value());
    m_bottomBar->setVisible(index.has_value());

    QList<HeldOrderTabBar::Tab> tabs;
    tabs.reserve(list.size());
    for (const HeldOrderEntity &order : list)
        tabs.append({order.id, order.name});
    m_tabs->setTabs(tabs, selectedId.value_or(QString()));

    if (!index) {
        // Drops the rows of the last order shown. Its quantity and total may stay in their labels,
        // since the bottom bar is hidden.
        m_table->setRows({});
        return;
    }
    const HeldOrderEntity &order = list.at(*index);
    // The rows are built in the current language, which is why a language change has to come
    // through here.
    m_table->setRows(heldOrderRows(order, AppLanguage::current()));
    m_quantity->setText(QString::number(order.totalQuantity()));
    m_total->setText(heldOrderMoneyText(order.total()));
}

void HeldOrdersPanel::retranslate()
{
    const KindTexts texts = textsFor(m_kind);
    m_empty->setText(texts.empty);
    m_open->setText(texts.open.toUpper());
    m_open->setToolTip(posShortcutTip(texts.open, enterKeys));
    m_delete->setText(S::savedOrderDelete().toUpper());
    m_delete->setToolTip(posShortcutTip(S::savedOrderDelete(), deleteKeys));
    // Unit prices times quantities, before tax and discount: what the cart charges is known only once
    // it is opened again, so the figure is called what it is.
    m_totalLabel->setText(S::orderSubtotal());
    m_table->retranslate();
}

void HeldOrdersPanel::applyLayout()
{
    // The cast drops the fraction: a padding of 17.6 becomes 17.
    const int side = static_cast<int>(m_layout.outerPadding());
    m_contentLayout->setContentsMargins(side, 14, side, 14);
    m_tabs->setFit(HeldOrderTabFit::fromLayout(m_layout));
    m_table->setOrderLayout(m_layout);
}

void HeldOrdersPanel::openSelected()
{
    // A second click or Enter while an order is being opened is ignored, not queued.
    if (m_busy)
        return;
    if (std::optional<HeldOrderEntity> order = selectedOrder())
        launchTask(openOrder(std::move(*order), m_kind));
}

void HeldOrdersPanel::deleteSelected()
{
    // Deletes need no busy mark: the confirmation is modal, and two deletes never conflict.
    if (std::optional<HeldOrderEntity> order = selectedOrder())
        launchTask(deleteOrder(std::move(*order), m_kind));
}

// Both parameters are taken by value, so they live in the coroutine's frame after openSelected has
// returned. The kind travels with the order because setKind may switch lists during the wait, and
// the call and the messages must still match the list the order came from.
QCoro::Task<void> HeldOrdersPanel::openOrder(HeldOrderEntity order, StoredOrderKind kind)
{
    QPointer<HeldOrdersPanel> self(this);
    // A QCoro task runs at once up to its first suspension, so the mark is set before openSelected
    // returns and there is no gap for a second open.
    m_busy = true;
    UnholdOrderResult result = UnholdOrderResult::failure;
    try {
        if (kind == StoredOrderKind::saved)
            result = co_await m_cubit.unholdOrder(order.id);
        else
            result = co_await m_cubit.resumeOnHoldOrder(order.id);
    } catch (...) {
        // Catching everything here lets control reach the line that clears m_busy; an exception
        // that escaped would leave it set and block each later open.
        logFailure(lcOrders, "Opening a parked order", std::current_exception());
        result = UnholdOrderResult::failure;
    }
    // The panel may have been destroyed during the wait. This check must come before any member is
    // used, m_busy included.
    if (!self)
        co_return;
    m_busy = false;
    // Looked up after the wait, so the message is in the language in use now.
    const KindTexts texts = textsFor(kind);
    switch (result) {
    case UnholdOrderResult::success:
        // Calling an empty std::function throws, so a panel built without a callback just stays
        // where it is.
        if (m_goToOrder)
            m_goToOrder();
        break;
    case UnholdOrderResult::cartNotEmpty:
        StatusPopup::show(texts.cartNotEmpty, this);
        break;
    // An order that no longer exists gets the same message as a failed open.
    case UnholdOrderResult::notFound:
    case UnholdOrderResult::failure:
        StatusPopup::show(texts.openFailed, this);
        break;
    }
}

QCoro::Task<void> HeldOrdersPanel::deleteOrder(HeldOrderEntity order, StoredOrderKind kind)
{
    // Tracks whether the panel survives the two waits below, the question and the delete itself.
    QPointer<HeldOrdersPanel> self(this);
    const KindTexts asked = textsFor(kind, order.name);
    // "Cancel" first, then the destructive "Delete"; only "Delete" (index 1) goes on.
    QList<AppAlertAction> actions;
    actions.append(AppAlertAction{S::alertCancel(), {}, false});
    actions.append(AppAlertAction{S::savedOrderDelete(), {}, true});
    // The answer is the index of the chosen action: 0 for "Cancel", 1 for "Delete".
    const std::optional<int> answer = co_await AppAlert::show(this, asked.confirmTitle, asked.confirmMessage,
                                                              AppAlertType::error, std::move(actions), false);
    // An answer without a value compares unequal to 1, so closing the question without a choice
    // deletes nothing.
    if (!self || answer != 1)
        co_return;
    // A false result from the cubit and an exception end in the same failure message; only the
    // exception is logged here.
    bool deleted = false;
    try {
        if (kind == StoredOrderKind::saved)
            deleted = co_await m_cubit.deleteHeldOrder(order.id);
        else
            deleted = co_await m_cubit.deleteOnHoldOrder(order.id);
    } catch (...) {
        logFailure(lcOrders, "Deleting a parked order", std::current_exception());
        deleted = false;
    }
    if (!self)
        co_return;
    // Read again instead of reusing the texts of the question, as the language may have changed
    // during the waits.
    const KindTexts texts = textsFor(kind);
    StatusPopup::show(deleted ? texts.deleted : texts.deleteFailed, this);
}
