/*
 * Shows the call centre orders held by the cubit's state as a searchable list, a detail of the
 * selected order and three actions on it. Each state change, search edit or new selection runs
 * refresh(), which picks the page, filters the orders, settles the selected id and then updates
 * the list, the detail and the buttons from it. The actions run as coroutines that call the cubit,
 * and their outcomes come back through showOutcome(). The selection is kept as an order id and
 * looked up in the state whenever it is needed, so the view and the detail follow that id, not a
 * row number.
 */
#include "presentation/call_center/call_center_panel.h"
#include "core/widgets/plain_text_labels.h"

#include "core/app_shell/no_internet_handler.h"
#include "core/localization/s.h"
#include "core/session/auth_session_holder.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/launch_task.h"
#include "core/widgets/app_loading.h"
#include "core/widgets/pos_key_scope.h"
#include "core/widgets/status_popup.h"
#include "presentation/call_center/call_center_cubit.h"
#include "presentation/call_center/call_center_orders_model.h"
#include "presentation/call_center/call_center_view.h"
#include "presentation/call_center/return_call_center_order_dialog.h"
#include "presentation/order/dialogs/select_payment_method_dialog.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QStyledItemDelegate>

namespace {

// The list column has one fixed dimension at a time: this width beside the detail, or the height
// below when it is stacked above the detail.
constexpr int listWidth = 320;
constexpr int listHeight = 280;
// The limit is inclusive: a layout 1024 wide puts the columns side by side, one 1023 wide stacks
// them.
constexpr int sideBySideFrom = 1024;

// Draws a group header or an order tile. Everything is laid out left to right and mirrored as a whole
// for a right-to-left view.
class OrderTileDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Heights must agree with what paint() draws, so the conditions for the optional lines are the
    // same in both. A plain order has three lines (reference, customer, type and total) and takes
    // 20 + 3 * 20 = 80; with a phone and the changed notice it has five and takes 120. A header
    // row takes 30.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The cast is unchecked, so the view must use CallCenterOrdersModel directly. With a proxy
        // model in between, index.model() would be the proxy and the cast would be invalid.
        const auto *model = static_cast<const CallCenterOrdersModel *>(index.model());
        if (model->isHeader(index.row()))
            return {option.rect.width(), 30};
        const CallCenterOrderEntity *order = model->orderAt(index.row());
        int lines = 3;
        if (order && order->customer && order->customer->phone)
            ++lines;
        if (order && order->updatedByCallCenter)
            ++lines;
        return {option.rect.width(), 20 + lines * 20};
    }

    // Walks down the tile with a running y: reference and chip first, then one text line after
    // another. Optional lines are skipped without leaving a gap, which is why sizeHint() has to
    // leave them out too.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const auto *model = static_cast<const CallCenterOrdersModel *>(index.model());
        const Qt::LayoutDirection direction = option.direction;
        const QRect all = option.rect;
        // Mirrors a rectangle inside the tile for right-to-left. In a tile 320 wide starting at 0,
        // a box at x = 14 that is 100 wide lands at 320 - 114 = 206.
        const auto visual = [&](const QRect &logical) { return QStyle::visualRect(direction, all, logical); };
        const auto align = [&](Qt::Alignment a) { return QStyle::visualAlignment(direction, a); };
        // The painter is shared with the other rows, so each way out of this method, including the
        // two early returns, must call restore().
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setLayoutDirection(direction);

        if (model->isHeader(index.row())) {
            painter->setFont(AppTheme::font(12, QFont::DemiBold));
            painter->setPen(AppColors::color(AppColors::textSecondary));
            const QRect text(all.x() + 6, all.y(), all.width() - 12, all.height());
            painter->drawText(visual(text), align(Qt::AlignLeft | Qt::AlignBottom), index.data().toString());
            painter->restore();
            return;
        }
        const CallCenterOrderEntity *order = model->orderAt(index.row());
        if (!order) {
            painter->restore();
            return;
        }
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        // The inset leaves a gap of 3.5 + 3.5 = 7 between neighbouring cards. The half pixels put
        // a one-pixel border on pixel centres, so it stays crisp with antialiasing.
        const QRectF card = QRectF(all).adjusted(2.5, 3.5, -2.5, -3.5);
        painter->setPen(selected ? AppColors::color(AppColors::primary) : AppColors::color(AppColors::border));
        painter->setBrush(selected ? AppColors::withOpacity(AppColors::primary, 0.10) : AppColors::color(AppColors::white));
        painter->drawRoundedRect(card, 12, 12);

        const int left = all.x() + 14;
        const int width = all.width() - 28;
        int y = all.y() + 12;
        // Reference and status chip.
        QFont bold = AppTheme::font(15, QFont::Bold);
        painter->setFont(bold);
        painter->setPen(AppColors::color(AppColors::textMain));
        // A little slack: the advance is rounded, and elision must not cut a reference that fits.
        const int referenceWidth = std::min(width - 80, QFontMetrics(bold).horizontalAdvance(order->reference) + 4);
        painter->drawText(visual(QRect(left, y, referenceWidth, 20)), align(Qt::AlignLeft | Qt::AlignVCenter),
                          QFontMetrics(bold).elidedText(order->reference, Qt::ElideRight, referenceWidth));
        const QString chip = CallCenterView::statusLabel(order->status);
        const QFont chipFont = AppTheme::font(11, QFont::DemiBold);
        const int chipWidth = QFontMetrics(chipFont).horizontalAdvance(chip) + 14;
        // This rectangle is already mirrored, so the drawing calls below use it as it is; passing
        // it through visual() again would undo the mirroring.
        const QRect chipRect = visual(QRect(left + referenceWidth + 8, y + 1, chipWidth, 18));
        const QRgb chipColor = order->status == CallCenterOrderStatus::accepted ? AppColors::success : AppColors::primary;
        painter->setPen(Qt::NoPen);
        painter->setBrush(AppColors::withOpacity(chipColor, 0.14));
        painter->drawRoundedRect(chipRect, 9, 9);
        painter->setFont(chipFont);
        painter->setPen(AppColors::color(chipColor));
        painter->drawText(chipRect, Qt::AlignCenter, chip);
        // The first line after the reference starts at 12 + 22 = 34 from the top of the tile.
        y += 22;

        // Draws one elided line and moves y, captured by reference, down by 20, so the order of
        // the calls is the order on screen. Any call added here needs a matching line in
        // sizeHint(): with five lines the last one ends at 34 + 4 * 20 = 114, inside the 120
        // reserved.
        const auto line = [&](const QString &text, QRgb color, int size = 13, QFont::Weight weight = QFont::Normal) {
            const QFont font = AppTheme::font(size, weight);
            painter->setFont(font);
            painter->setPen(AppColors::color(color));
            painter->drawText(visual(QRect(left, y, width, 20)), align(Qt::AlignLeft | Qt::AlignVCenter),
                              QFontMetrics(font).elidedText(text, Qt::ElideRight, width));
            y += 20;
        };
        // Drawn even without a customer: the empty line keeps the three base lines that sizeHint()
        // counts.
        line(order->customer ? order->customer->name : QString(), AppColors::textMain, 14, QFont::Medium);
        if (order->customer && order->customer->phone)
            line(*order->customer->phone, AppColors::textSecondary);
        line(CallCenterView::typeLabel(order->type) + QStringLiteral(" · ") + CallCenterView::money(order->total),
             AppColors::textSecondary);
        if (order->updatedByCallCenter)
            line(S::callCenterChanged(), AppColors::warning, 12, QFont::DemiBold);
        painter->restore();
    }
};

// Leaves the text unset; it is filled in by retranslate(), refresh() or refreshDetail(), depending
// on whether it follows the language, the state or the selected order.
QLabel *makeHeaderLabel(QWidget *parent, const QString &name, QRgb color, int size, int weight = 400)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setStyleSheet(AppTheme::labelStyleSheet(color, size, weight));
    return label;
}

// An action button: its spinner takes the label's place while its action runs.
class ActionButton : public QPushButton
{
public:
    // The spinner is a child of the button but in no layout, so resizeEvent() has to place it.
    ActionButton(const QString &name, AppTheme::ButtonKind kind, QWidget *parent)
        : QPushButton(parent), m_spinner(new AppLoading(20, this))
    {
        setObjectName(name);
        AppTheme::styleButton(this, kind, AppColors::primary, 44);
        setMinimumWidth(120);
        m_spinner->hide();
    }

    // While busy, the new label is only stored and setBusy(false) brings it back, so a language
    // change during a running action does not draw text under the spinner. The accessible name is
    // set either way, so the button keeps a name while its text is empty.
    void setLabel(const QString &label)
    {
        m_label = label;
        setText(m_busy ? QString() : label);
        setAccessibleName(label);
    }
    // Only swaps the label and the spinner. Whether the button can be clicked is decided
    // separately in refreshActions().
    void setBusy(bool busy)
    {
        m_busy = busy;
        m_spinner->setVisible(busy);
        setText(busy ? QString() : m_label);
    }
    bool isBusy() const { return m_busy; }

protected:
    // Centres the spinner at each new size, also while it is hidden, so it is in place when
    // setBusy() shows it.
    void resizeEvent(QResizeEvent *event) override
    {
        QPushButton::resizeEvent(event);
        m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    }

private:
    AppLoading *m_spinner;
    QString m_label;
    bool m_busy = false;
};

// Unchecked cast: valid only for m_accept, m_return and m_place, which the constructor creates as
// ActionButton.
ActionButton *asAction(QPushButton *button)
{
    return static_cast<ActionButton *>(button);
}

} // namespace

// Builds the widgets once; later updates only change texts, pages and geometry, except for the
// detail, which is rebuilt. The cubit is held by reference and read on each refresh, so it must
// outlive the panel's use of it; the coroutines and the retry handler hold it through a QPointer
// instead.
CallCenterPanel::CallCenterPanel(CallCenterCubit &cubit, CallCenterPanelServices services, QWidget *parent)
    : QWidget(parent), m_cubit(cubit), m_services(services)
{
    setObjectName(QStringLiteral("callCenterPanel"));

    m_header = new QWidget(this);
    m_title = makeHeaderLabel(m_header, QStringLiteral("callCenterTitle"), AppColors::textMain, 20, 700);
    m_pill = makeHeaderLabel(m_header, QStringLiteral("callCenterPendingPill"), AppColors::white, 12, 700);
    // setStyleSheet() replaces the sheet set by makeHeaderLabel() and does not merge with it, so
    // colour, size and weight are given again here.
    m_pill->setStyleSheet(QStringLiteral("QLabel { background: #1D3948; color: white; border-radius: 10px; padding: 1px 8px; "
                                         "font-size: 12px; font-weight: 700; }"));
    m_connection = makeHeaderLabel(m_header, QStringLiteral("callCenterConnection"), AppColors::textSecondary, 13, 500);
    // The coloured dot is markup of our own; the rest is a catalogue text.
    PlainTextLabels::allowRichText(m_connection);
    auto *headerLayout = new QHBoxLayout(m_header);
    headerLayout->setContentsMargins(32, 20, 32, 8);
    headerLayout->setSpacing(10);
    headerLayout->addWidget(m_title);
    headerLayout->addWidget(m_pill);
    headerLayout->addStretch(1);
    headerLayout->addWidget(m_connection);

    // Pages are addressed by the order in which they are added, and refresh() selects them by
    // these numbers. Inserting a page or moving one means changing the numbers there as well.
    m_body = new QStackedWidget(this);
    // 0: loading
    auto *loading = new QWidget(m_body);
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new AppLoading(std::nullopt, loading), 0, Qt::AlignCenter);
    m_body->addWidget(loading);
    // 1: failure with a retry
    auto *failure = new QWidget(m_body);
    auto *failureLayout = new QVBoxLayout(failure);
    failureLayout->addStretch(1);
    m_failure = makeHeaderLabel(failure, QStringLiteral("callCenterFailure"), AppColors::textSecondary, 15, 500);
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    failureLayout->addWidget(m_failure);
    m_retry = new QPushButton(failure);
    m_retry->setObjectName(QStringLiteral("callCenterRetry"));
    AppTheme::styleButton(m_retry, AppTheme::ButtonKind::filled, AppColors::primary, 44);
    failureLayout->addWidget(m_retry, 0, Qt::AlignCenter);
    failureLayout->addStretch(1);
    m_body->addWidget(failure);
    // 2: nothing waiting
    m_empty = makeHeaderLabel(m_body, QStringLiteral("callCenterEmpty"), AppColors::textSecondary, 16, 500);
    m_empty->setAlignment(Qt::AlignCenter);
    m_body->addWidget(m_empty);
    // 3: the list and the detail
    m_content = new QWidget(m_body);
    m_listColumn = new QWidget(m_content);
    m_search = new QLineEdit(m_listColumn);
    m_search->setObjectName(QStringLiteral("callCenterSearch"));
    m_search->setClearButtonEnabled(true);
    m_search->setFixedHeight(40);
    m_listStack = new QStackedWidget(m_listColumn);
    m_list = new QListView(m_listStack);
    m_list->setObjectName(QStringLiteral("callCenterList"));
    m_model = new CallCenterOrdersModel(this);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new OrderTileDelegate(m_list));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows differ in height: 30 for a header and from 80 to 120 for an order. With uniform sizes
    // the view would reuse one row's height for the others.
    m_list->setUniformItemSizes(false);
    m_list->setFrameShape(QFrame::NoFrame);
    // Clicking an order leaves the keyboard focus where it was, for example in the search field.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_noMatches = makeHeaderLabel(m_listStack, QStringLiteral("callCenterNoMatches"), AppColors::textSecondary, 14, 500);
    m_noMatches->setAlignment(Qt::AlignCenter);
    m_noMatches->setWordWrap(true);
    // Index 0 is the list and index 1 the message; refresh() switches between them by these
    // numbers.
    m_listStack->addWidget(m_list);
    m_listStack->addWidget(m_noMatches);
    auto *listLayout = new QVBoxLayout(m_listColumn);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(8);
    listLayout->addWidget(m_search);
    listLayout->addWidget(m_listStack, 1);

    auto *detailColumn = new QWidget(m_content);
    m_detailScroll = new QScrollArea(detailColumn);
    m_detailScroll->setObjectName(QStringLiteral("callCenterDetailScroll"));
    m_detailScroll->setWidgetResizable(true);
    m_detailScroll->setFrameShape(QFrame::NoFrame);
    m_actionBar = new QWidget(detailColumn);
    m_actionBar->setObjectName(QStringLiteral("callCenterActions"));
    // All three must stay ActionButton objects, because asAction() casts them back without a
    // check.
    m_accept = new ActionButton(QStringLiteral("callCenterAccept"), AppTheme::ButtonKind::filled, m_actionBar);
    m_return = new ActionButton(QStringLiteral("callCenterReturn"), AppTheme::ButtonKind::outlined, m_actionBar);
    m_place = new ActionButton(QStringLiteral("callCenterPlace"), AppTheme::ButtonKind::filled, m_actionBar);
    auto *bar = new QHBoxLayout(m_actionBar);
    bar->setContentsMargins(0, 10, 0, 0);
    bar->setSpacing(10);
    bar->addWidget(m_accept);
    bar->addWidget(m_return);
    bar->addStretch(1);
    bar->addWidget(m_place);
    auto *detailLayout = new QVBoxLayout(detailColumn);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->addWidget(m_detailScroll, 1);
    detailLayout->addWidget(m_actionBar);

    // The direction and margins given here are only a start; applyLayout() sets both again before
    // the constructor ends.
    m_contentLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_content);
    m_contentLayout->setContentsMargins(32, 8, 32, 20);
    m_contentLayout->setSpacing(20);
    m_contentLayout->addWidget(m_listColumn);
    m_contentLayout->addWidget(detailColumn, 1);
    m_body->addWidget(m_content);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(m_header);
    outer->addWidget(m_body, 1);

    // Becomes null when the cubit is destroyed, so a later click on retry does nothing.
    QPointer<CallCenterCubit> guard(&m_cubit);
    connect(m_retry, &QPushButton::clicked, this, [guard] {
        if (guard)
            launchTask(guard->reload());
    });
    // Filters the orders already in the state and loads nothing. The text is trimmed, so a search
    // of blanks only counts as no search.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_searchText = text.trimmed();
        refresh();
    });
    // Must come after setModel(), which gives the view a new selection model; a connection made
    // earlier would listen to the old one. m_syncingSelection separates the user's choice from
    // changes made by refresh() and syncSelectionToView(). When the current row carries no order,
    // such as a group header, the previous selection is put back.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        if (m_syncingSelection)
            return;
        if (const CallCenterOrderEntity *order = m_model->orderAt(current.row()))
            selectOrder(order->id);
        else
            syncSelectionToView();
    });
    connect(m_accept, &QPushButton::clicked, this, &CallCenterPanel::acceptSelected);
    connect(m_return, &QPushButton::clicked, this, &CallCenterPanel::returnSelected);
    connect(m_place, &QPushButton::clicked, this, &CallCenterPanel::placeSelected);
    connect(&m_cubit, &CallCenterCubit::stateChanged, this, &CallCenterPanel::onState);

    m_keys = new PosKeyScope(this);
    // The keys call the same methods as the buttons but do not go through the buttons, so a hidden
    // or disabled button does not stop them. That is why each action method checks for itself
    // whether it may run.
    m_keys->setBindings({{PosShortcut::key(Qt::Key_F3, QStringLiteral("F3")), [this] { focusField(m_search); }},
                         {PosShortcut::key(Qt::Key_F6, QStringLiteral("F6")), [this] { acceptSelected(); }},
                         {PosShortcut::key(Qt::Key_F8, QStringLiteral("F8")), [this] { returnSelected(); }},
                         {PosShortcut::key(Qt::Key_F10, QStringLiteral("F10")), [this] { placeSelected(); }}});

    // The first refresh is forced and comes last: it reads all the widgets built above and fills
    // the texts that depend on the state.
    retranslate();
    applyLayout();
    refresh(true);
}

CallCenterPanel::~CallCenterPanel() = default;

void CallCenterPanel::setOrderLayout(const OrderLayout &layout)
{
    if (layout == m_layout)
        return;
    m_layout = layout;
    applyLayout();
}

// Also true in a right-to-left view: Qt mirrors the columns when it places them, while direction()
// still returns LeftToRight.
bool CallCenterPanel::isSideBySide() const
{
    return m_contentLayout->direction() == QBoxLayout::LeftToRight;
}

// Safe to call repeatedly, because each branch sets every size limit that the other one may have
// left behind.
void CallCenterPanel::applyLayout()
{
    const int margin = m_layout.width < 1600 ? 26 : 32; // 25.6 rounded
    m_header->layout()->setContentsMargins(margin, 20, margin, 8);
    m_contentLayout->setContentsMargins(margin, 8, margin, 20);
    const bool sideBySide = m_layout.width >= sideBySideFrom;
    m_contentLayout->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (sideBySide) {
        // setFixedWidth() sets the minimum and the maximum alike. The stacked branch therefore has
        // to release both, or the column would stay 320 wide above the detail; the same holds here
        // for the fixed height.
        m_listColumn->setFixedWidth(listWidth);
        m_listColumn->setMinimumHeight(0);
        m_listColumn->setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        m_listColumn->setMinimumWidth(0);
        m_listColumn->setMaximumWidth(QWIDGETSIZE_MAX);
        m_listColumn->setFixedHeight(listHeight);
    }
}

void CallCenterPanel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // Forced because the order itself has not changed: without it refreshDetail() would keep
        // the detail with its labels in the old language.
        refresh(true);
    } else if (event->type() == QEvent::LayoutDirectionChange) {
        // The detail's rows align by the direction they were built in.
        refresh(true);
    }
    QWidget::changeEvent(event);
}

void CallCenterPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(AppColors::color(AppColors::border));
    painter.setBrush(AppColors::color(AppColors::white));
    // Half a pixel of inset keeps the one-pixel border inside the widget; on the bare rectangle
    // its outer half would be cut off.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

// Covers only texts that do not depend on the state. The connection, failure and no-match texts
// are set in refresh(), so a language change needs both calls.
void CallCenterPanel::retranslate()
{
    m_title->setText(S::orderNavCallCenter());
    m_search->setPlaceholderText(S::callCenterSearchHint());
    m_retry->setText(S::callCenterRetry());
    m_empty->setText(S::callCenterEmpty());
    asAction(m_accept)->setLabel(S::callCenterAccept());
    asAction(m_return)->setLabel(S::callCenterReturn());
    asAction(m_place)->setLabel(S::callCenterPlace());
    m_accept->setToolTip(posShortcutTip(S::callCenterAccept(), QStringLiteral("F6")));
    m_return->setToolTip(posShortcutTip(S::callCenterReturn(), QStringLiteral("F8")));
    m_place->setToolTip(posShortcutTip(S::callCenterPlace(), QStringLiteral("F10")));
}

void CallCenterPanel::onState(const CallCenterState &)
{
    refresh();
}

// The one path that brings the widgets in line with the state. Without force the detail is rebuilt
// only when the order it shows has changed.
void CallCenterPanel::refresh(bool force)
{
    const CallCenterState &state = m_cubit.state();
    const int pending = state.pendingCount();
    m_pill->setVisible(pending > 0);
    m_pill->setText(QString::number(pending));
    if (state.liveConnected)
        m_connection->setText(QStringLiteral("<span style='color:#16A34A'>●</span> ") + S::callCenterLive());
    else if (state.polling)
        m_connection->setText(QStringLiteral("⟳ ") + S::callCenterPolling());
    else
        m_connection->clear();

    // Loading, failure and empty pages appear only when there are no orders at all. Once orders
    // are there, a reload or a failed request leaves the list on screen.
    const bool noOrders = state.orders.isEmpty();
    int page = 3;
    if (noOrders && (state.status == RequestStatus::loading || state.status == RequestStatus::init)) {
        page = 0;
    } else if (noOrders && (state.status == RequestStatus::failure || state.status == RequestStatus::noInternet)) {
        // A missing message and an empty one both give the general text, so the dereference is
        // reached only when there is a message.
        m_failure->setText(state.errorMessage.value_or(QString()).isEmpty() ? S::callCenterLoadFailure()
                                                                            : *state.errorMessage);
        page = 1;
    } else if (noOrders) {
        page = 2;
    }
    m_body->setCurrentIndex(page);

    // From here on the order of steps matters: the model needs the filtered orders, the selection
    // is chosen among them, and the three calls at the end read the id that results.
    m_shown = CallCenterView::filter(state.orders, m_searchText);
    // Rows going away move the view's current row; the selection is settled below, not by that.
    m_syncingSelection = true;
    m_model->setOrders(m_shown);
    m_syncingSelection = false;
    m_selected = CallCenterView::selection(m_shown, m_selected);
    // This label is shown whenever the filtered list is empty, so its text has to tell an empty
    // search from one that found nothing.
    m_noMatches->setText(m_searchText.isEmpty() ? S::callCenterEmpty() : S::callCenterNoMatches());
    m_listStack->setCurrentIndex(m_shown.isEmpty() ? 1 : 0);
    syncSelectionToView();
    refreshDetail(force);
    refreshActions();
}

// Stores the id and runs a full refresh, so the new choice is checked against the filtered orders
// like any other. Choosing the selected order again does nothing.
void CallCenterPanel::selectOrder(const QString &id)
{
    if (m_selected == id)
        return;
    m_selected = id;
    refresh();
}

// Null when nothing is selected or the id is not found. The pointer leads into the cubit's state,
// which may change while a coroutine waits, so the action methods copy the id and do not keep the
// pointer.
const CallCenterOrderEntity *CallCenterPanel::selectedOrder() const
{
    return m_selected ? m_cubit.state().find(*m_selected) : nullptr;
}

// Carries m_selected over to the view, never the other way round. The flag keeps the
// currentChanged handler from taking this change for a click and starting another refresh.
void CallCenterPanel::syncSelectionToView()
{
    m_syncingSelection = true;
    const int row = m_selected ? m_model->rowOf(*m_selected) : -1;
    QItemSelectionModel *selection = m_list->selectionModel();
    if (row < 0) {
        selection->clear();
    } else if (selection->currentIndex().row() != row || !selection->isRowSelected(row)) {
        selection->setCurrentIndex(m_model->index(row), QItemSelectionModel::ClearAndSelect);
    }
    m_syncingSelection = false;
}

// Builds a new detail widget and swaps it in whole. Without an order it is an empty widget, so the
// previous order does not stay on screen.
void CallCenterPanel::refreshDetail(bool force)
{
    const CallCenterOrderEntity *order = selectedOrder();
    // A copy, not a pointer, because it is compared with the state of a later refresh. An equal
    // order keeps the present widget and with it the scroll position. The test of m_detail makes
    // the first call build even when both sides hold no order.
    const std::optional<CallCenterOrderEntity> wanted = order ? std::optional(*order) : std::nullopt;
    if (!force && m_detail && wanted == m_shownDetail)
        return;
    m_shownDetail = wanted;
    auto *detail = new QWidget;
    detail->setObjectName(QStringLiteral("callCenterDetail"));
    auto *layout = new QVBoxLayout(detail);
    layout->setContentsMargins(0, 0, 8, 0);
    layout->setSpacing(6);
    if (order) {
        auto *titleRow = new QHBoxLayout;
        auto *reference = makeHeaderLabel(detail, QStringLiteral("callCenterDetailReference"), AppColors::textMain, 24, 700);
        reference->setText(order->reference);
        auto *chip = makeHeaderLabel(detail, QStringLiteral("callCenterDetailStatus"), AppColors::primary, 12, 600);
        chip->setText(CallCenterView::statusLabel(order->status));
        titleRow->addWidget(reference);
        titleRow->addWidget(chip);
        titleRow->addStretch(1);
        layout->addLayout(titleRow);
        auto *when = makeHeaderLabel(detail, QStringLiteral("callCenterDetailWhen"), AppColors::textSecondary, 14, 500);
        when->setText(CallCenterView::typeLabel(order->type) + QStringLiteral(" · ") + CallCenterView::whenLabel(*order));
        layout->addWidget(when);
        if (order->updatedByCallCenter) {
            auto *changed = makeHeaderLabel(detail, QStringLiteral("callCenterDetailChanged"), AppColors::warning, 13, 600);
            changed->setText(S::callCenterChanged());
            layout->addWidget(changed);
        }
        layout->addSpacing(8);
        // Adds a line only for a value that is present and not empty, so missing data leaves
        // neither a bare label nor a gap. The plain text format shows markup characters as they
        // were typed.
        const auto field = [&](const QString &name, const QString &label, const std::optional<QString> &value) {
            if (!value || value->isEmpty())
                return;
            auto *line = makeHeaderLabel(detail, name, AppColors::textMain, 14);
            line->setWordWrap(true);
            line->setTextFormat(Qt::PlainText);
            line->setText(label + QStringLiteral(": ") + *value);
            layout->addWidget(line);
        };
        const std::optional<CallCenterCustomer> &customer = order->customer;
        if (customer) {
            // Written out instead of using field(), so the customer line appears even when the
            // name is empty.
            auto *line = makeHeaderLabel(detail, QStringLiteral("callCenterDetailCustomer"), AppColors::textMain, 14);
            line->setTextFormat(Qt::PlainText);
            line->setText(S::callCenterCustomer() + QStringLiteral(": ") + customer->name);
            layout->addWidget(line);
        }
        field(QStringLiteral("callCenterDetailPhone"), S::callCenterPhone(), customer ? customer->phone : std::nullopt);
        field(QStringLiteral("callCenterDetailInternalNotes"), S::callCenterInternalNotes(),
              customer ? customer->internalNotes : std::nullopt);
        field(QStringLiteral("callCenterDetailAddress"), S::callCenterAddress(), order->deliveryAddress);
        field(QStringLiteral("callCenterDetailNotes"), S::callCenterBranchNotes(), order->notes);
        field(QStringLiteral("callCenterDetailAgent"), S::callCenterAgent(), order->agentName);
        // For display only: placeSelected() asks for the payment method and does not pass this
        // name on.
        field(QStringLiteral("callCenterDetailPayment"), S::callCenterPaymentSaid(), order->paymentMethodName);
        layout->addSpacing(8);
        auto *items = makeHeaderLabel(detail, QStringLiteral("callCenterDetailItems"), AppColors::textMain, 16, 700);
        items->setText(S::callCenterItems());
        layout->addWidget(items);
        // A label aligns plain text by the text's own direction: an English product name on an Arabic
        // screen would sit at the far side, beside the amount. Rows keep the screen's direction.
        const Qt::Alignment start =
            Qt::AlignAbsolute | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
        for (const CallCenterOrderItemEntity &item : order->items) {
            auto *row = new QHBoxLayout;
            auto *quantity = makeHeaderLabel(detail, QStringLiteral("callCenterItemQuantity"), AppColors::textMain, 14, 600);
            quantity->setText(CallCenterView::quantityText(item.quantity) + QStringLiteral("×"));
            quantity->setAlignment(Qt::AlignTop);
            auto *texts = new QVBoxLayout;
            texts->setSpacing(2);
            auto *name = makeHeaderLabel(detail, QStringLiteral("callCenterItemName"), AppColors::textMain, 14, 500);
            name->setTextFormat(Qt::PlainText);
            // The absolute alignment in start stops the label from mirroring it again by the
            // direction of the product name.
            name->setAlignment(start | Qt::AlignTop);
            name->setText(item.productName);
            texts->addWidget(name);
            if (!item.toppings.isEmpty()) {
                auto *toppings = makeHeaderLabel(detail, QStringLiteral("callCenterItemToppings"), AppColors::textSecondary, 12);
                toppings->setTextFormat(Qt::PlainText);
                toppings->setAlignment(start | Qt::AlignTop);
                toppings->setWordWrap(true);
                toppings->setText(CallCenterView::toppingsText(item));
                texts->addWidget(toppings);
            }
            if (item.note) {
                auto *note = makeHeaderLabel(detail, QStringLiteral("callCenterItemNote"), AppColors::textSecondary, 12);
                note->setTextFormat(Qt::PlainText);
                note->setAlignment(start | Qt::AlignTop);
                note->setWordWrap(true);
                note->setText(*item.note);
                texts->addWidget(note);
            }
            auto *total = makeHeaderLabel(detail, QStringLiteral("callCenterItemTotal"), AppColors::textMain, 14, 600);
            total->setText(CallCenterView::money(item.totalAfterTax));
            total->setAlignment(Qt::AlignTop);
            row->addWidget(quantity, 0, Qt::AlignTop);
            row->addLayout(texts, 1);
            row->addWidget(total, 0, Qt::AlignTop);
            layout->addLayout(row);
        }
        auto *totalRow = new QHBoxLayout;
        auto *totalLabel = makeHeaderLabel(detail, QStringLiteral("callCenterTotalLabel"), AppColors::textMain, 16, 700);
        totalLabel->setText(S::orderTotal());
        auto *total = makeHeaderLabel(detail, QStringLiteral("callCenterTotal"), AppColors::textMain, 18, 700);
        // The total is the order's own value, not a sum of the rows above.
        total->setText(CallCenterView::money(order->total));
        totalRow->addWidget(totalLabel);
        totalRow->addStretch(1);
        totalRow->addWidget(total);
        layout->addSpacing(8);
        layout->addLayout(totalRow);
    }
    layout->addStretch(1);
    // The scroll area deletes the detail it showed before.
    m_detailScroll->setWidget(detail);
    m_detail = detail;
}

// True when an order is selected and no action is running for it. An action running for another
// order does not block this one.
bool CallCenterPanel::canAct() const
{
    const CallCenterOrderEntity *order = selectedOrder();
    return order && !m_cubit.state().busy.contains(order->id);
}

void CallCenterPanel::refreshActions()
{
    const CallCenterOrderEntity *order = selectedOrder();
    const CallCenterState &state = m_cubit.state();
    // Empty when nothing is running, and an empty value equals none of the actions, so no spinner
    // shows. While an accept runs, for example, only the accept button spins, but all three are
    // disabled.
    const std::optional<CallCenterBusyAction> running = order ? state.busyActionOf(order->id) : std::nullopt;
    const bool busy = running.has_value();
    m_actionBar->setVisible(order != nullptr);
    m_accept->setVisible(order && order->status == CallCenterOrderStatus::pending);
    const auto set = [&](QPushButton *button, CallCenterBusyAction action) {
        asAction(button)->setBusy(running == action);
        button->setEnabled(order && !busy);
    };
    set(m_accept, CallCenterBusyAction::accept);
    set(m_return, CallCenterBusyAction::reject);
    set(m_place, CallCenterBusyAction::place);
}

// Starts the accept call for a pending order and reports the outcome if the panel still exists by
// then.
void CallCenterPanel::acceptSelected()
{
    const CallCenterOrderEntity *order = selectedOrder();
    // canAct() has to come first: it rules out a null order before the status is read. The status
    // check matters for F6, which works even when the button is hidden.
    if (!canAct() || order->status != CallCenterOrderStatus::pending)
        return;
    const QString id = order->id;
    QPointer<CallCenterPanel> self(this);
    // The lambda captures nothing and takes its values as parameters. Parameters are copied into
    // the coroutine's frame, while captures would live in the lambda object, which is gone once
    // this method returns and the coroutine is still waiting.
    auto run = [](QPointer<CallCenterPanel> self, QPointer<CallCenterCubit> cubit, QString id) -> QCoro::Task<> {
        if (!cubit)
            co_return;
        const CallCenterActionOutcome outcome = co_await cubit->acceptOrder(id);
        // The panel may have been closed during the wait; the action has then run its course and
        // only the message is dropped.
        if (self)
            self->showOutcome(CallCenterBusyAction::accept, outcome);
    };
    launchTask(run(self, QPointer<CallCenterCubit>(&m_cubit), id));
}

void CallCenterPanel::returnSelected()
{
    if (!canAct())
        return;
    // Fixes the order before the dialog opens, so a selection that changes in the meantime does
    // not redirect the return to another order.
    const QString id = selectedOrder()->id;
    QPointer<CallCenterPanel> self(this);
    auto run = [](QPointer<CallCenterPanel> self, QPointer<CallCenterCubit> cubit, QString id) -> QCoro::Task<> {
        const std::optional<QString> reason = co_await showReturnCallCenterOrderDialog(self.data());
        // No reason means nothing is sent. The panel and the cubit are both checked again, since
        // either may have been destroyed while the dialog was open.
        if (!reason || !self || !cubit)
            co_return;
        const CallCenterActionOutcome outcome = co_await cubit->rejectOrder(id, *reason);
        if (self)
            self->showOutcome(CallCenterBusyAction::reject, outcome);
    };
    launchTask(run(self, QPointer<CallCenterCubit>(&m_cubit), id));
}

void CallCenterPanel::placeSelected()
{
    if (!canAct())
        return;
    const QString id = selectedOrder()->id;
    // Read at each attempt, so the choice offered reflects the session at that moment. With no
    // active method there is nothing to choose, so a message takes the place of the dialog.
    const QList<PaymentMethodEntity> methods = m_services.session.activePaymentMethods();
    if (methods.isEmpty()) {
        StatusPopup::show(S::callCenterNoPaymentMethods(), this);
        return;
    }
    QPointer<CallCenterPanel> self(this);
    auto run = [](QPointer<CallCenterPanel> self, QPointer<CallCenterCubit> cubit, QString id,
                  QList<PaymentMethodEntity> methods) -> QCoro::Task<> {
        const std::optional<PaymentMethodEntity> method = co_await SelectPaymentMethodDialog::show(self.data(), methods);
        // Leaving the dialog without a method ends the attempt before the cubit is called.
        if (!method || !self || !cubit)
            co_return;
        const CallCenterActionOutcome outcome = co_await cubit->placeOrder(id, method->id);
        if (self)
            self->showOutcome(CallCenterBusyAction::place, outcome);
    };
    launchTask(run(self, QPointer<CallCenterCubit>(&m_cubit), id, methods));
}

// Turns an outcome into one popup text. The action matters only on success, where each of the
// three has its own wording.
void CallCenterPanel::showOutcome(CallCenterBusyAction action, const CallCenterActionOutcome &outcome)
{
    // Prefers the message that came with the outcome and uses the fallback when it is missing or
    // only blanks. Trimming serves the test alone; the message is shown unchanged.
    const auto orElse = [&](const QString &fallback) {
        return outcome.message && !outcome.message->trimmed().isEmpty() ? *outcome.message : fallback;
    };
    QString text;
    switch (outcome.result) {
    case CallCenterActionResult::success:
        text = action == CallCenterBusyAction::accept   ? S::callCenterAcceptedSuccess()
               : action == CallCenterBusyAction::reject ? S::callCenterReturnedSuccess()
                                                        : S::callCenterPlacedSuccess();
        break;
    case CallCenterActionResult::conflict: text = orElse(S::callCenterConflict()); break;
    case CallCenterActionResult::notFound: text = orElse(S::callCenterNotFound()); break;
    case CallCenterActionResult::failure: text = orElse(S::callCenterLoadFailure()); break;
    case CallCenterActionResult::missingChannel: text = S::callCenterMissingChannel(); break;
    case CallCenterActionResult::noInternet:
        // The offline prompt; its retry does nothing more.
        if (m_services.noInternet)
            launchTask(m_services.noInternet->handleAction([] {}));
        // Leaves before the popup below, so the offline prompt is not followed by a second, empty
        // message.
        return;
    }
    StatusPopup::show(text, this);
}
