/*
 * Shows the reports page: filter chips and dates, summary cards, a revenue chart, a table whose
 * rows unfold, and a CSV export. Filter input goes to the cubit; its stateChanged then calls
 * render, which updates the widgets from the state and starts the chart when its filter changed.
 * The chart and the export do not use the cubit's page but walk the repository themselves, in
 * coroutines that check a QPointer to the panel before they touch a member. Which row is unfolded
 * is kept here, in m_unfolded, and passed on to the model.
 */
#include "presentation/reports/order_history_panel.h"

#include "core/localization/s.h"
#include "core/logging/failure_log.h"
#include "core/logging/log_categories.h"
#include "core/network/api_failure_message.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/launch_task.h"
#include "core/widgets/app_loading.h"
#include "core/widgets/status_popup.h"
#include "presentation/reports/order_history_cubit.h"
#include "presentation/reports/order_history_walk.h"
#include "presentation/reports/report_csv.h"
#include "presentation/reports/report_date_field.h"
#include "presentation/reports/report_formats.h"
#include "presentation/reports/report_orders_model.h"
#include "presentation/reports/revenue_chart.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

constexpr QRgb slate = 0xFF64748B;
// Height of an order row; the unfolded detail row has its own.
constexpr int rowHeight = 44;

// Slate leaves the switch and shares the final return, so a value outside the enumerators becomes
// slate too.
QColor toneColor(ReportFormat::BadgeTone tone)
{
    switch (tone) {
    case ReportFormat::BadgeTone::amber:
        return AppColors::color(AppColors::warning);
    case ReportFormat::BadgeTone::red:
        return AppColors::color(AppColors::error);
    case ReportFormat::BadgeTone::green:
        return AppColors::color(AppColors::success);
    case ReportFormat::BadgeTone::slate:
        break;
    }
    return AppColors::color(slate);
}

QString chipStyleSheet()
{
    // The three colours fill %1 to %3. A chip shows its selection through the checked rule alone,
    // so refreshChips() only has to set the checked flag.
    return QString(QStringLiteral(
                       "QPushButton { background: white; color: %1; border: 1px solid %2; border-radius: 16px;"
                       " padding: 0 14px; min-height: 32px; }"
                       "QPushButton:hover { border-color: %3; }"
                       "QPushButton:checked { background: %3; color: white; border-color: %3; }"))
        .arg(AppColors::css(AppColors::textMain), AppColors::css(AppColors::border), AppColors::css(AppColors::primary));
}

QPushButton *makeChip(const QString &objectName, QWidget *parent)
{
    auto *chip = new QPushButton(parent);
    chip->setObjectName(objectName);
    // A click flips the checked flag by itself; the state change that follows runs refreshChips(),
    // which sets the flag from the filter again, so the chosen chip stays pressed when it is
    // clicked twice.
    chip->setCheckable(true);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setStyleSheet(chipStyleSheet());
    return chip;
}

// A row of chips that scrolls sideways when it does not fit.
QScrollArea *chipStrip(QHBoxLayout *&row, QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setFixedHeight(46);
    area->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *strip = new QWidget(area);
    row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The stretch stays last and pushes the chips to the leading side, so callers insert new chips
    // at count() - 1.
    row->addStretch(1);
    area->setWidget(strip);
    return area;
}

// Status badges, row separators and the unfolded row's tint.
class ReportRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws in layers: the row's background, the line under it, then either the plain cell or a
    // badge. A cell is a badge when the model gives it a tone.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The widget set by unfold() covers this row.
        if (index.data(ReportOrdersModel::DetailRowRole).toBool())
            return;
        painter->save();
        const QVariant background = index.data(Qt::BackgroundRole);
        if (background.isValid())
            painter->fillRect(option.rect, background.value<QColor>());
        painter->setPen(AppColors::color(AppColors::border));
        // Drawn cell by cell; the pieces join into one line across the row.
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();

        const QVariant tone = index.data(ReportOrdersModel::BadgeToneRole);
        if (!tone.isValid()) {
            QStyleOptionViewItem plain = option;
            plain.backgroundBrush = Qt::NoBrush;
            plain.state.setFlag(QStyle::State_Selected, false);
            plain.state.setFlag(QStyle::State_HasFocus, false);
            QStyledItemDelegate::paint(painter, plain, index);
            return;
        }
        const QColor color = toneColor(static_cast<ReportFormat::BadgeTone>(tone.toInt()));
        const QString text = index.data(Qt::DisplayRole).toString();
        QFont font = option.font;
        font.setPixelSize(12);
        font.setWeight(QFont::DemiBold);
        const QFontMetrics metrics(font);
        // Text 60 px wide makes an 80 px badge. In a 70 px column it is held to 62 px, which
        // leaves 8 px of the column free, and the text is elided to 50 px.
        const int width = std::min(metrics.horizontalAdvance(text) + 20, option.rect.width() - 8);
        const int height = 24;
        const bool rtl = option.direction == Qt::RightToLeft;
        // The badge sits at the reading start of the cell, which is near the right edge in a
        // right-to-left layout.
        const int x = rtl ? option.rect.right() - 4 - width : option.rect.left() + 4;
        const QRectF badge(x, option.rect.center().y() - height / 2.0, width, height);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QColor fill = color;
        fill.setAlphaF(0.12f);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(badge, height / 2.0, height / 2.0);
        painter->setFont(font);
        painter->setPen(color);
        painter->drawText(badge, Qt::AlignCenter, metrics.elidedText(text, Qt::ElideRight, width - 12));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The detail row is as high as its panel, a size taken from the model; unfold() sets the
        // height before expanding.
        if (index.data(ReportOrdersModel::DetailRowRole).toBool())
            return index.data(Qt::SizeHintRole).toSize();
        return {QStyledItemDelegate::sizeHint(option, index).width(), rowHeight};
    }
};

// Columns in the proportion 3 : 2 : 1 : 1 : 2 of the width.
class ReportOrdersView : public QTreeView
{
public:
    using QTreeView::QTreeView;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QTreeView::resizeEvent(event);
        // The viewport leaves out a vertical scroll bar, so the columns fill exactly the part that
        // can be seen.
        const int width = viewport()->width();
        const int parts[] = {3, 2, 1, 1, 2};
        int used = 0;
        for (int column = 0; column < 4; ++column) {
            // Integer division drops fractions: 800 px gives 266, 177, 88 and 88, and the last
            // column takes the remaining 181 instead of 800 * 2 / 9 = 177, so no gap is left.
            const int w = width * parts[column] / 9;
            header()->resizeSection(column, w);
            used += w;
        }
        header()->resizeSection(4, std::max(0, width - used));
    }
};

// Fills one column of the grid, title in row 0 and value in row 1. The labels have no parent yet;
// they get one when the grid joins a panel's layout.
QLabel *figure(QGridLayout *grid, int column, const QString &title, const QString &value)
{
    auto *name = new QLabel(title);
    name->setObjectName(QStringLiteral("reportsDetailTitle"));
    name->setStyleSheet(AppTheme::labelStyleSheet(AppColors::textSecondary, 12));
    auto *text = new QLabel(value);
    text->setObjectName(QStringLiteral("reportsDetailValue"));
    text->setStyleSheet(AppTheme::labelStyleSheet(AppColors::textMain, 14, 600));
    // Placed by the layout at the start of the cell: a label's own alignment follows its text, which
    // puts an amount and an Arabic title at opposite ends of the same column.
    grid->addWidget(name, 0, column, Qt::AlignLeading | Qt::AlignVCenter);
    grid->addWidget(text, 1, column, Qt::AlignLeading | Qt::AlignVCenter);
    return text;
}

// The pale panel under an unfolded row: its four figures and its lines.
QWidget *orderDetail(const OrderHistoryOrderEntity &order)
{
    // Created without a parent: unfold() gives it to the table through setIndexWidget, which owns
    // it from then on.
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("reportsOrderDetail"));
    // A plain QWidget needs this attribute to paint a style sheet background.
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#reportsOrderDetail { background: #F7F9FC; border-bottom: 1px solid %1; }")
                             .arg(AppColors::css(AppColors::border)));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(6);
    auto *figures = new QGridLayout;
    figures->setHorizontalSpacing(16);
    figure(figures, 0, S::reportsColTotal(), ReportFormat::money(order.totalPrice));
    figure(figures, 1, S::reportsDetailRefunded(), ReportFormat::money(order.refundedAmount));
    figure(figures, 2, S::reportsDetailRefundable(), ReportFormat::money(order.refundableAmount));
    figure(figures, 3, S::reportsDetailRefundCount(), QString::number(order.refundCount));
    layout->addLayout(figures);
    // An order without lines shows a text in place of the grid.
    if (order.items.isEmpty()) {
        auto *none = new QLabel(S::reportsEmpty());
        none->setObjectName(QStringLiteral("reportsDetailEmpty"));
        none->setStyleSheet(AppTheme::labelStyleSheet(AppColors::textSecondary, 13));
        layout->addWidget(none);
        return panel;
    }
    auto *lines = new QGridLayout;
    // Name, quantity and subtotal share the spare width 3 : 1 : 1.
    lines->setColumnStretch(0, 3);
    lines->setColumnStretch(1, 1);
    lines->setColumnStretch(2, 1);
    lines->setVerticalSpacing(4);
    int row = 0;
    for (const OrderHistoryItemEntity &item : order.items) {
        auto *name = new QLabel(item.itemName);
        name->setObjectName(QStringLiteral("reportsDetailLine"));
        auto *quantity = new QLabel(QStringLiteral("x") + ReportFormat::quantity(item.itemQuantity));
        quantity->setAlignment(Qt::AlignCenter);
        auto *subtotal = new QLabel(ReportFormat::money(item.itemSubtotal));
        subtotal->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        lines->addWidget(name, row, 0);
        lines->addWidget(quantity, row, 1);
        lines->addWidget(subtotal, row, 2);
        ++row;
    }
    layout->addLayout(lines);
    return panel;
}

} // namespace

// Builds the widgets from top to bottom, connects them, and fills them last. The cubit is held by
// reference and must outlive the panel. Texts are mostly left to retranslate(), so the first
// showing and a language change take the same path.
OrderHistoryPanel::OrderHistoryPanel(OrderHistoryCubit &cubit, OrdersRepository &orders, const OrderLayout &layout,
                                     QWidget *parent)
    : QWidget(parent), m_cubit(cubit), m_orders(orders), m_layout(layout)
{
    setObjectName(QStringLiteral("reportsPanel"));
    m_outer = new QVBoxLayout(this);
    m_outer->setSpacing(12);

    // Title and export.
    auto *titleRow = new QHBoxLayout;
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("reportsTitle"));
    m_title->setStyleSheet(AppTheme::labelStyleSheet(AppColors::textMain, 20, 700));
    m_export = new QPushButton(this);
    m_export->setObjectName(QStringLiteral("reportsExportButton"));
    AppTheme::styleButton(m_export, AppTheme::ButtonKind::outlined, AppColors::primary, 36);
    titleRow->addWidget(m_title);
    titleRow->addStretch(1);
    titleRow->addWidget(m_export);
    m_outer->addLayout(titleRow);

    // Hidden until startExport() shows it; runExport() hides it again.
    m_exportRow = new QWidget(this);
    auto *exportLayout = new QHBoxLayout(m_exportRow);
    exportLayout->setContentsMargins(0, 0, 0, 0);
    m_exportLabel = new QLabel(m_exportRow);
    m_exportLabel->setObjectName(QStringLiteral("reportsExportLabel"));
    m_exportBar = new QProgressBar(m_exportRow);
    m_exportBar->setObjectName(QStringLiteral("reportsExportProgress"));
    m_exportBar->setTextVisible(false);
    m_exportBar->setFixedHeight(8);
    m_exportCancel = new QPushButton(m_exportRow);
    m_exportCancel->setObjectName(QStringLiteral("reportsExportCancel"));
    AppTheme::styleButton(m_exportCancel, AppTheme::ButtonKind::outlined, AppColors::primary, 32);
    exportLayout->addWidget(m_exportLabel);
    exportLayout->addWidget(m_exportBar, 1);
    exportLayout->addWidget(m_exportCancel);
    m_exportRow->hide();
    m_outer->addWidget(m_exportRow);

    // Search and refund-status chips.
    auto *firstRow = new QHBoxLayout;
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("reportsSearch"));
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumWidth(260);
    m_search->setFixedHeight(38);
    firstRow->addWidget(m_search, 2);
    firstRow->addWidget(chipStrip(m_statusChipRow, this), 3);
    // The order here matters: retranslate() and refreshChips() match their own lists to these
    // chips by index. The first text goes into the object name; the second is the filter value
    // sent to the cubit, with none for no filter.
    const QList<std::pair<QString, std::optional<QString>>> statuses{
        {QStringLiteral("all"), std::nullopt},
        {QStringLiteral("not_refunded"), QStringLiteral("not_refunded")},
        {QStringLiteral("partially_refunded"), QStringLiteral("partially_refunded")},
        {QStringLiteral("fully_refunded"), QStringLiteral("fully_refunded")}};
    for (const auto &status : statuses) {
        QPushButton *chip = makeChip(QStringLiteral("reportsStatusChip_") + status.first, this);
        // Copied for the lambda, because the list ends with the constructor.
        const std::optional<QString> value = status.second;
        connect(chip, &QPushButton::clicked, this, [this, value] { m_cubit.setStatus(value); });
        m_statusChipRow->insertWidget(m_statusChipRow->count() - 1, chip);
        m_statusChips.append(chip);
    }
    m_outer->addLayout(firstRow);

    // Payment chips and dates.
    auto *secondRow = new QHBoxLayout;
    m_paymentLabel = new QLabel(this);
    m_paymentLabel->setStyleSheet(AppTheme::labelStyleSheet(AppColors::textSecondary, 13, 500));
    secondRow->addWidget(m_paymentLabel);
    secondRow->addWidget(chipStrip(m_paymentChipRow, this), 1);
    // The range is worked out when the field calls this, so it follows the other date and the
    // current day.
    m_dateFrom = new ReportDateField(QStringLiteral("reportsDateFrom"), [this] {
        return ReportDateRange::forFrom(m_cubit.state().dateTo, QDate::currentDate());
    }, this);
    m_dateTo = new ReportDateField(QStringLiteral("reportsDateTo"), [this] {
        return ReportDateRange::forTo(m_cubit.state().dateFrom, QDate::currentDate());
    }, this);
    connect(m_dateFrom, &ReportDateField::picked, this, [this](const std::optional<QDate> &d) { m_cubit.setDateFrom(d); });
    connect(m_dateTo, &ReportDateField::picked, this, [this](const std::optional<QDate> &d) { m_cubit.setDateTo(d); });
    secondRow->addWidget(m_dateFrom);
    secondRow->addWidget(m_dateTo);
    m_outer->addLayout(secondRow);
    // Creates the "All" chip, which refreshChips() reads through front(). With no methods loaded,
    // render() would see no difference and would not create it.
    rebuildPaymentChips({});

    // Summary cards.
    m_summary = new QWidget(this);
    m_summary->setObjectName(QStringLiteral("reportsSummary"));
    auto *summaryLayout = new QHBoxLayout(m_summary);
    summaryLayout->setContentsMargins(0, 0, 0, 0);
    summaryLayout->setSpacing(12);
    // Orders, revenue, refund and net, in the order that retranslate() and render() use by index.
    for (int i = 0; i < 4; ++i) {
        auto *card = new QWidget(m_summary);
        card->setObjectName(QStringLiteral("reportsSummaryCard"));
        card->setAttribute(Qt::WA_StyledBackground);
        card->setStyleSheet(AppTheme::cardStyleSheet(QStringLiteral("reportsSummaryCard"), 12));
        auto *cardLayout = new QVBoxLayout(card);
        cardLayout->setContentsMargins(14, 10, 14, 10);
        auto *title = new QLabel(card);
        title->setStyleSheet(AppTheme::labelStyleSheet(AppColors::textSecondary, 12));
        auto *value = new QLabel(card);
        value->setObjectName(QStringLiteral("reportsSummaryValue"));
        value->setStyleSheet(AppTheme::labelStyleSheet(AppColors::textMain, 18, 700));
        cardLayout->addWidget(title);
        cardLayout->addWidget(value);
        summaryLayout->addWidget(card, 1);
        m_summaryTitles.append(title);
        m_summaryValues.append(value);
    }
    m_outer->addWidget(m_summary);

    m_chart = new RevenueChart(this);
    m_chart->setFixedHeight(150);
    // updateChart() shows it when the filter has a chart.
    m_chart->hide();
    m_outer->addWidget(m_chart);

    // Body.
    m_body = new QStackedWidget(this);
    m_body->setObjectName(QStringLiteral("reportsBody"));
    // Must stay the first page: render() selects it as index 0, while the others are selected by
    // pointer.
    auto *spinnerPage = new QWidget(m_body);
    auto *spinnerLayout = new QVBoxLayout(spinnerPage);
    m_spinner = new AppLoading(std::nullopt, spinnerPage);
    spinnerLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_body->addWidget(spinnerPage);

    m_messagePage = new QWidget(m_body);
    auto *messageLayout = new QVBoxLayout(m_messagePage);
    messageLayout->addStretch(1);
    m_message = new QLabel(m_messagePage);
    m_message->setObjectName(QStringLiteral("reportsMessage"));
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    m_retry = new QPushButton(m_messagePage);
    m_retry->setObjectName(QStringLiteral("reportsRetry"));
    AppTheme::styleButton(m_retry, AppTheme::ButtonKind::filled);
    // Loads the payment methods again as well, since they may have failed along with the page.
    connect(m_retry, &QPushButton::clicked, this, [this] { m_cubit.load(); });
    messageLayout->addWidget(m_message);
    messageLayout->addWidget(m_retry, 0, Qt::AlignCenter);
    messageLayout->addStretch(1);
    m_body->addWidget(m_messagePage);

    m_tablePage = new QWidget(m_body);
    auto *tableLayout = new QVBoxLayout(m_tablePage);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    m_model = new ReportOrdersModel(this);
    m_table = new ReportOrdersView(m_tablePage);
    m_table->setObjectName(QStringLiteral("reportsOrdersTable"));
    m_table->setModel(m_model);
    m_table->setItemDelegate(new ReportRowDelegate(m_table));
    // Rows unfold through unfold() alone: no arrows and no expanding by the user. A call to
    // expand() from code still works.
    m_table->setRootIsDecorated(false);
    m_table->setIndentation(0);
    m_table->setItemsExpandable(false);
    m_table->setExpandsOnDoubleClick(false);
    // Detail rows differ in height from order rows, so the view must not reuse one height for the
    // whole table.
    m_table->setUniformRowHeights(false);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->header()->setSectionsMovable(false);
    m_table->header()->setStretchLastSection(false);
    // The user cannot drag the columns; ReportOrdersView sizes them when it is resized.
    m_table->header()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->setStyleSheet(QStringLiteral("QTreeView { border: 1px solid %1; border-radius: 10px; background: white; }"
                                          "QHeaderView::section { background: #F8FAFC; border: none; border-bottom: 1px solid %1;"
                                          " padding: 8px 6px; color: %2; font-weight: 600; }")
                               .arg(AppColors::css(AppColors::border), AppColors::css(AppColors::textSecondary)));
    connect(m_table, &QTreeView::clicked, this, [this](const QModelIndex &index) {
        const QString number = index.data(ReportOrdersModel::OrderNumberRole).toString();
        // Top-level rows are orders; a click on a detail row, which has a parent, does nothing.
        if (index.isValid() && !index.parent().isValid())
            toggleOrder(number);
    });
    tableLayout->addWidget(m_table);
    // The translucent layer over the table while another page loads.
    m_overlay = new QWidget(m_tablePage);
    m_overlay->setObjectName(QStringLiteral("reportsTableOverlay"));
    m_overlay->setAttribute(Qt::WA_StyledBackground);
    m_overlay->setStyleSheet(QStringLiteral("#reportsTableOverlay { background: rgba(255, 255, 255, 150); }"));
    auto *overlayLayout = new QVBoxLayout(m_overlay);
    overlayLayout->addWidget(new AppLoading(std::nullopt, m_overlay), 0, Qt::AlignCenter);
    m_overlay->hide();
    // The overlay is in no layout, so the filter resizes it along with the page.
    m_tablePage->installEventFilter(this);
    m_body->addWidget(m_tablePage);

    m_empty = new QLabel(m_body);
    m_empty->setObjectName(QStringLiteral("reportsEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(AppTheme::labelStyleSheet(AppColors::textSecondary, 15));
    m_body->addWidget(m_empty);
    m_outer->addWidget(m_body, 1);

    // Pager.
    m_pager = new QWidget(this);
    m_pager->setObjectName(QStringLiteral("reportsPager"));
    auto *pagerLayout = new QHBoxLayout(m_pager);
    pagerLayout->setContentsMargins(0, 0, 0, 0);
    m_pageLabel = new QLabel(m_pager);
    m_pageLabel->setObjectName(QStringLiteral("reportsPageLabel"));
    m_previous = new QPushButton(m_pager);
    m_previous->setObjectName(QStringLiteral("reportsPrevious"));
    m_next = new QPushButton(m_pager);
    m_next->setObjectName(QStringLiteral("reportsNext"));
    for (QPushButton *button : {m_previous, m_next})
        AppTheme::styleButton(button, AppTheme::ButtonKind::outlined, AppColors::primary, 36);
    pagerLayout->addWidget(m_pageLabel);
    pagerLayout->addStretch(1);
    pagerLayout->addWidget(m_previous);
    pagerLayout->addWidget(m_next);
    m_outer->addWidget(m_pager);
    // The page is read at click time, and goToPage() ignores a number outside the known pages.
    connect(m_previous, &QPushButton::clicked, this, [this] { m_cubit.goToPage(m_cubit.state().page - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { m_cubit.goToPage(m_cubit.state().page + 1); });

    // textEdited reports the user's edits and not setText(), so filling the field from code would
    // not start a search.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString &text) { m_cubit.setSearch(text); });
    connect(m_export, &QPushButton::clicked, this, [this] { startExport(); });
    connect(m_exportCancel, &QPushButton::clicked, this, &OrderHistoryPanel::cancelExport);
    connect(&m_cubit, &OrderHistoryCubit::stateChanged, this, &OrderHistoryPanel::render);

    // Done last, because these calls reach widgets from the whole constructor. render() is called
    // by hand since the cubit may already hold a page and its signal reports later changes only.
    retranslate();
    applyLayout();
    render(m_cubit.state());
}

OrderHistoryPanel::~OrderHistoryPanel()
{
    // Asks running walks to stop. If their coroutines resume after this, the QPointer guard is
    // empty and they leave without touching the panel.
    if (m_exportWalk)
        m_exportWalk->cancel();
    if (m_chartWalk)
        m_chartWalk->cancel();
}

void OrderHistoryPanel::setOrderLayout(const OrderLayout &layout)
{
    if (layout == m_layout)
        return;
    m_layout = layout;
    applyLayout();
}

void OrderHistoryPanel::applyLayout()
{
    // A fractional padding is cut, so 12.8 gives 12.
    const int margin = static_cast<int>(m_layout.outerPadding());
    m_outer->setContentsMargins(margin, margin, margin, margin);
}

// Sets the fixed texts. Those that depend on the state, such as the page label and the messages,
// are set by render().
void OrderHistoryPanel::retranslate()
{
    m_title->setText(S::orderNavReports());
    m_export->setText(S::reportsExportCsv());
    m_exportCancel->setText(S::alertCancel());
    m_search->setPlaceholderText(S::reportsSearchHint());
    // One text per status chip, in the order the constructor created them; a chip added there
    // needs a text here, or the index runs past the list.
    const QStringList statusTexts{S::reportsStatusAll(), S::reportsStatusCompleted(), S::reportsStatusPartiallyRefunded(),
                                  S::reportsStatusRefunded()};
    for (int i = 0; i < m_statusChips.size(); ++i)
        m_statusChips[i]->setText(statusTexts[i]);
    m_paymentLabel->setText(S::reportsPaymentMethod());
    // The other payment chips carry the method's own name and need no new text.
    if (!m_paymentChips.isEmpty())
        m_paymentChips.front()->setText(S::reportsStatusAll());
    m_dateFrom->setLabel(S::reportsDateFrom());
    m_dateTo->setLabel(S::reportsDateTo());
    const QStringList summaryTexts{S::reportsSummaryOrders(), S::reportsSummaryRevenue(), S::reportsSummaryRefund(),
                                   S::reportsSummaryNet()};
    for (int i = 0; i < m_summaryTitles.size(); ++i)
        m_summaryTitles[i]->setText(summaryTexts[i]);
    m_retry->setText(S::tryAgain());
    m_empty->setText(S::reportsEmpty());
    m_previous->setText(S::reportsPrevious());
    m_next->setText(S::reportsNext());
    m_model->retranslate();
}

void OrderHistoryPanel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // Forgetting the shown status makes render() treat a loaded page as new and fill the table
        // again.
        m_shownStatus.reset();
        render(m_cubit.state());
        // Builds the unfolded panel anew, because its labels were written in the old language; in
        // a status other than success render() has not done so.
        unfold(m_unfolded);
    }
    QWidget::changeEvent(event);
}

void OrderHistoryPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(AppColors::color(AppColors::border));
    painter.setBrush(AppColors::color(AppColors::white));
    // Half a pixel inwards puts the 1 px outline on pixel centres and keeps it inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

bool OrderHistoryPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed; the page still handles its own resize.
    if (watched == m_tablePage && event->type() == QEvent::Resize)
        placeOverlay();
    return QWidget::eventFilter(watched, event);
}

void OrderHistoryPanel::placeOverlay()
{
    m_overlay->setGeometry(m_tablePage->rect());
    // Kept above the table, its sibling, so that it covers the rows.
    m_overlay->raise();
}

void OrderHistoryPanel::rebuildPaymentChips(const QList<PaymentMethodEntity> &methods)
{
    // Deleting a chip also removes it from its row, which leaves the stretch as the last item.
    for (QPushButton *chip : std::as_const(m_paymentChips))
        delete chip;
    m_paymentChips.clear();
    // "All" stays at index 0, so chip i belongs to method i - 1.
    QPushButton *all = makeChip(QStringLiteral("reportsPaymentChip_all"), this);
    all->setText(S::reportsStatusAll());
    connect(all, &QPushButton::clicked, this, [this] { m_cubit.setPaymentMethod(std::nullopt); });
    m_paymentChipRow->insertWidget(m_paymentChipRow->count() - 1, all);
    m_paymentChips.append(all);
    for (const PaymentMethodEntity &method : methods) {
        QPushButton *chip = makeChip(QStringLiteral("reportsPaymentChip_%1").arg(method.id), this);
        chip->setText(method.name.trimmed());
        const int id = method.id;
        connect(chip, &QPushButton::clicked, this, [this, id] { m_cubit.setPaymentMethod(id); });
        m_paymentChipRow->insertWidget(m_paymentChipRow->count() - 1, chip);
        m_paymentChips.append(chip);
    }
    // Kept to compare with the next state in render() and to map chips to ids in refreshChips().
    m_shownMethods = methods;
}

void OrderHistoryPanel::refreshChips(const OrderHistoryState &state)
{
    // Same order as the chips. A status that is not listed leaves them all unchecked.
    const QList<std::optional<QString>> values{std::nullopt, QStringLiteral("not_refunded"),
                                               QStringLiteral("partially_refunded"), QStringLiteral("fully_refunded")};
    for (int i = 0; i < m_statusChips.size(); ++i)
        m_statusChips[i]->setChecked(values[i] == state.filterStatus);
    m_paymentChips.front()->setChecked(!state.paymentMethodId);
    // With methods 4 and 9 and a filter of 9, chip 2 compares m_shownMethods[1] and is checked;
    // chip 0 is "All" and was set above.
    for (int i = 1; i < m_paymentChips.size(); ++i)
        m_paymentChips[i]->setChecked(state.paymentMethodId && m_shownMethods[i - 1].id == *state.paymentMethodId);
}

// Brings the widgets in line with a state; runs at the start, on stateChanged and after a language
// change. It also runs for small changes such as a typed letter, so the costly parts (payment
// chips, table, chart) compare with what is shown and skip equal work.
void OrderHistoryPanel::render(const OrderHistoryState &state)
{
    // A chip's click gets here through stateChanged while the chip is still emitting; the methods
    // are unchanged then, so the chip is not deleted under its own signal.
    if (state.paymentMethods != m_shownMethods)
        rebuildPaymentChips(state.paymentMethods);
    refreshChips(state);
    m_dateFrom->setDate(state.dateFrom);
    m_dateTo->setDate(state.dateTo);

    const bool hasPage = state.pageData.has_value();
    // A page is shown anew only once per fetch; other changes (the payment methods) keep the table.
    if (state.status == RequestStatus::success && m_shownStatus != RequestStatus::success)
        showOrders(state.pageData->orders);
    // Remembered after the check: the loading state in between turns the next success into a new
    // page.
    m_shownStatus = state.status;

    // The figures of the held page stay while the next one loads.
    m_summary->setVisible(hasPage);
    if (hasPage) {
        const OrderHistorySummaryEntity &summary = state.pageData->summary;
        m_summaryValues[0]->setText(QString::number(summary.totalOrders));
        m_summaryValues[1]->setText(ReportFormat::money(summary.totalRevenue));
        m_summaryValues[2]->setText(ReportFormat::money(summary.totalRefund));
        m_summaryValues[3]->setText(ReportFormat::money(summary.netRevenue));
    }

    // The held page decides before the status: its rows stay up while another page loads. The
    // spinner and the messages are for a panel with no page yet; a page without orders ends at the
    // empty text.
    if (hasPage && !state.pageData->orders.isEmpty()) {
        m_body->setCurrentWidget(m_tablePage);
    } else if (!hasPage && (state.status == RequestStatus::loading || state.status == RequestStatus::init)) {
        m_body->setCurrentIndex(0);
    } else if (!hasPage && state.status == RequestStatus::noInternet) {
        m_message->setText(S::noInternetMessage());
        m_body->setCurrentWidget(m_messagePage);
    } else if (!hasPage && state.status == RequestStatus::failure) {
        m_message->setText(ApiFailureMessage::resolve(state.errorMessage, S::reportsLoadFailure()));
        m_body->setCurrentWidget(m_messagePage);
    } else {
        m_body->setCurrentWidget(m_empty);
    }
    // The overlay dims rows that are about to be replaced; without rows the spinner page or the
    // empty text is shown instead.
    const bool overlay = state.status == RequestStatus::loading && hasPage && !state.pageData->orders.isEmpty();
    m_overlay->setVisible(overlay);
    if (overlay)
        placeOverlay();

    // Hidden while loading, so a second step cannot start from a page that has not arrived.
    m_pager->setVisible(hasPage && state.status == RequestStatus::success);
    m_pageLabel->setText(S::reportsPageOf(QString::number(state.page), QString::number(state.lastPage)));
    m_previous->setEnabled(state.page > 1);
    m_next->setEnabled(state.page < state.lastPage);

    updateChart(state);
}

// Fills the table and unfolds the same order again when the new page still has it.
void OrderHistoryPanel::showOrders(const QList<OrderHistoryOrderEntity> &orders)
{
    // A copy, because unfold() clears m_unfolded.
    const std::optional<QString> keep = m_unfolded;
    // Folds before the orders change: the old row is looked up by number in the model, which must
    // still hold the old page.
    unfold(std::nullopt);
    m_model->setOrders(orders);
    if (keep && m_model->rowOf(*keep))
        unfold(keep);
    else
        m_unfolded.reset();
}

void OrderHistoryPanel::toggleOrder(const QString &orderNumber)
{
    // Clicking the unfolded order folds it; clicking another one moves the detail there, as
    // unfold() closes the old row first.
    if (m_unfolded == orderNumber)
        unfold(std::nullopt);
    else
        unfold(orderNumber);
}

// Keeps at most one order unfolded: folds the old row, then opens the new one, or none for an
// empty value. Model, table and m_unfolded change together.
void OrderHistoryPanel::unfold(const std::optional<QString> &orderNumber)
{
    if (m_unfolded) {
        if (const std::optional<int> row = m_model->rowOf(*m_unfolded)) {
            const QModelIndex order = m_model->index(*row, 0);
            m_table->collapse(order);
            // Clearing the index widget lets the view delete the old panel.
            m_table->setIndexWidget(m_model->index(0, 0, order), nullptr);
        }
    }
    m_unfolded = orderNumber;
    m_model->setUnfolded(orderNumber);
    if (!orderNumber)
        return;
    const std::optional<int> row = m_model->rowOf(*orderNumber);
    // The number is not on this page, so nothing stays marked as unfolded.
    if (!row) {
        m_unfolded.reset();
        m_model->setUnfolded(std::nullopt);
        return;
    }
    const QModelIndex order = m_model->index(*row, 0);
    QWidget *detail = orderDetail(m_model->orders()[*row]);
    // The detail row is child 0 of the order. Spanning its first column lets the widget take the
    // full width rather than that of one column.
    m_table->setFirstColumnSpanned(0, order, true);
    // The height must be known before expand(), when the view lays the row out with the delegate's
    // sizeHint().
    m_model->setDetailHeight(detail->sizeHint().height());
    m_table->setIndexWidget(m_model->index(0, 0, order), detail);
    m_table->expand(order);
}

// Decides whether the chart fits the filter and loads it once per filter. m_chartQuery is the
// filter that the chart was last started for.
void OrderHistoryPanel::updateChart(const OrderHistoryState &state)
{
    const ReportFilter query = state.query();
    if (!DailyRevenueWalk::applies(query)) {
        if (m_chartWalk)
            m_chartWalk->cancel();
        // Forgotten, so that coming back to the same filter loads the chart again.
        m_chartQuery.reset();
        m_chart->hide();
        return;
    }
    // The chart follows the page's filter once it has loaded.
    if (state.status != RequestStatus::success || m_chartQuery == query)
        return;
    // Set before the task starts, because runChart() compares it with its own filter to see
    // whether its days are still wanted.
    m_chartQuery = query;
    if (m_chartWalk)
        m_chartWalk->cancel();
    // Empties the old bars, which belong to another filter.
    m_chart->setDays({});
    m_chart->setLoading(true);
    m_chart->show();
    launchTask(runChart(query));
}

// Reads the revenue per day and shows it if the filter is still current. The filter is taken by
// value, as the task outlives the call that started it.
QCoro::Task<> OrderHistoryPanel::runChart(ReportFilter query)
{
    const QPointer<OrderHistoryPanel> guard(this);
    // A child of the panel, so it is deleted with the panel if that goes first.
    auto *walk = new DailyRevenueWalk(m_orders, query, this);
    m_chartWalk = walk;
    std::optional<QList<DailyRevenue>> days;
    std::exception_ptr failure;
    try {
        days = co_await walk->run();
    } catch (...) {
        failure = std::current_exception();
    }
    // Logged before the guard check: this touches no member, so a failure is recorded even without
    // the panel.
    if (failure)
        logFailure(lcOrders, "Loading the revenue per day", failure);
    if (!guard)
        co_return;
    walk->deleteLater();
    // A failed walk has no days, and a changed m_chartQuery means the chart now belongs to another
    // filter or is hidden.
    if (!days || m_chartQuery != query)
        co_return;
    m_chart->setDays(*days);
}

QString OrderHistoryPanel::suggestedExportPath() const
{
    const OrderHistoryState &state = m_cubit.state();
    // Dates A and B give orders-from-A-to-B.csv, one date gives its half, and no date gives the
    // current day, so the name tells which days were asked for.
    QString name = QStringLiteral("orders");
    if (state.dateFrom)
        name += QStringLiteral("-from-") + ReportFormat::filterDate(*state.dateFrom);
    if (state.dateTo)
        name += QStringLiteral("-to-") + ReportFormat::filterDate(*state.dateTo);
    if (!state.dateFrom && !state.dateTo)
        name += QStringLiteral("-") + ReportFormat::filterDate(QDate::currentDate());
    // Empty when the system names no documents folder; the home folder is used then.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QDir(folder).filePath(name + QStringLiteral(".csv"));
}

// Returns true once an export has started; false if one is running already or no path was chosen.
// m_exportWalk doubles as the running flag.
bool OrderHistoryPanel::startExport()
{
    if (m_exportWalk)
        return false;
    QString path;
    // A set m_chooseExportPath replaces the file dialog and gets the suggested path.
    if (m_chooseExportPath) {
        path = m_chooseExportPath(suggestedExportPath());
    } else {
        QFileDialog dialog(this, S::reportsExportTitle(), suggestedExportPath(), QStringLiteral("CSV (*.csv)"));
        dialog.setObjectName(QStringLiteral("reportsExportDialog"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("csv"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().constFirst();
    }
    if (path.isEmpty())
        return false;
    // The filter is read after the path is chosen, not when the button was pressed.
    m_exportWalk = new OrderHistoryWalk(m_orders, m_cubit.state().query(), this);
    connect(m_exportWalk, &OrderHistoryWalk::progress, this, [this](int done, int total) {
        m_exportBar->setRange(0, total);
        m_exportBar->setValue(done);
        // The label names the step being worked on: 2 of 5 done shows 3, and 5 of 5 stays at 5.
        m_exportLabel->setText(S::reportsExportProgress(QString::number(std::min(done + 1, total)), QString::number(total)));
    });
    // A range of 0 to 0 makes the bar a busy indicator until the first progress signal sets the
    // total.
    m_exportBar->setRange(0, 0);
    m_exportLabel->setText(S::reportsExportTitle());
    m_exportRow->show();
    m_export->setEnabled(false);
    // Comes last because runExport() reads m_exportWalk, and a QCoro task runs at once up to its
    // first suspension.
    launchTask(runExport(path));
    return true;
}

void OrderHistoryPanel::cancelExport()
{
    // The row and the button are left alone here; runExport() resets them once the walk has ended.
    if (m_exportWalk)
        m_exportWalk->cancel();
}

// Waits for the walk, resets the export row, then writes the file. exportFinished carries the path
// and the number of orders, or an empty path and 0 after a cancel or a failure.
QCoro::Task<> OrderHistoryPanel::runExport(QString path)
{
    const QPointer<OrderHistoryPanel> guard(this);
    OrderHistoryWalk *walk = m_exportWalk;
    std::optional<QList<OrderHistoryOrderEntity>> orders;
    std::exception_ptr failure;
    try {
        orders = co_await walk->run();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        logFailure(lcOrders, "Reading the report for the export", failure);
    if (!guard)
        co_return;
    // Reset before the outcome is looked at, so that a new export can start after success, cancel
    // and failure alike.
    walk->deleteLater();
    m_exportWalk = nullptr;
    m_exportRow->hide();
    m_export->setEnabled(true);
    if (!orders) {
        // No orders and no failure means the walk was cancelled, which needs no popup.
        if (failure)
            StatusPopup::show(S::reportsExportFailed(), this);
        emit exportFinished(QString(), 0);
        co_return;
    }
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failed write
    // leaves an existing file as it was.
    QSaveFile file(path);
    const QByteArray csv = ReportCsv::document(*orders);
    // A short write counts as a failure, and commit() is reached only after a full one.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(csv) == csv.size() && file.commit();
    if (!written) {
        qCWarning(lcOrders).noquote() << "Writing the report export failed:" << file.errorString();
        StatusPopup::show(S::reportsExportFailed(), this);
        emit exportFinished(QString(), 0);
        co_return;
    }
    StatusPopup::show(S::reportsExportDone(QString::number(orders->size()), QDir::toNativeSeparators(path)), this);
    emit exportFinished(path, static_cast<int>(orders->size()));
}
