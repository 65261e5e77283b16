/*
 * Draws one order card from a HistoryCardModel and reports clicks as signals, changing no order
 * data itself. setModel is the entry: a different model replaces the old one and rebuild makes the
 * whole content anew rather than updating widgets in place. The card's own frame and outer layout
 * last, while m_content, m_layout and m_header point at the latest build. A click travels out as a
 * signal, and its effect comes back as a new model.
 */
#include "presentation/history/history_order_card.h"
#include "core/widgets/plain_text_labels.h"

#include "core/localization/money_text.h"
#include "core/localization/s.h"
#include "core/theme/app_colors.h"
#include "core/widgets/app_loading.h"
#include "presentation/history/history_format.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Sets the look through a style sheet without a selector, so callers can append further
// declarations to styleSheet(). With no parent given, the label gets one when its layout is
// attached to a widget.
QLabel *label(const QString &text, QRgb color, int pixelSize, int weight = 400, QWidget *parent = nullptr)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color:%1;font-size:%2px;font-weight:%3;background:transparent;")
                         .arg(AppColors::css(color))
                         .arg(pixelSize)
                         .arg(weight));
    return l;
}

// A fixed style sheet colour would hide the disabled look, so a disabled button swaps its accent
// for grey. The outlined form uses the one colour twice, for text and border.
QPushButton *footerButton(const QString &objectName, const QString &text, bool enabled, bool filled, QRgb accent)
{
    auto *button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setEnabled(enabled);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(38);
    const QRgb colour = enabled ? accent : 0xFF9CA3AF;
    button->setStyleSheet(filled ? QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:8px;"
                                                  "padding:0 14px;font-weight:600;}")
                                       .arg(AppColors::css(colour))
                                 : QStringLiteral("QPushButton{background:white;color:%1;border:1px solid %1;"
                                                  "border-radius:8px;padding:0 14px;font-weight:600;}")
                                       .arg(AppColors::css(colour)));
    return button;
}

} // namespace

// Callers pass plain text: label, amount and currency are escaped here before they enter the
// markup. An empty label leaves out the bold lead.
QString HistoryOrderCard::amountHtml(const QString &label, const QString &amount, int size, bool struck)
{
    const QString open = struck ? QStringLiteral("<s>") : QString();
    const QString close = struck ? QStringLiteral("</s>") : QString();
    QString html;
    if (!label.isEmpty())
        html += QStringLiteral("<b>%1</b> ").arg(label.toHtmlEscaped());
    // With a shop currency the amount carries its symbol; otherwise the currency name follows in grey.
    const QString currency = MoneyText::shopCurrency() ? QString() : S::historyCurrency();
    // The single arg() calls fill %1 to %4 in turn and the last one fills %5 and %6 together. Size
    // 15 gives the currency 11 pixels, size 20 or more gives it 12. With a shop currency the span
    // stays but is empty.
    html += QStringLiteral("%1<b style=\"font-size:%2px\">%3</b> <span style=\"color:#9CA3AF;font-size:%4px\">%5</span>%6")
                .arg(open)
                .arg(size)
                .arg(formatHistoryAmount(amount).toHtmlEscaped())
                .arg(size >= 20 ? 12 : 11)
                .arg(currency.toHtmlEscaped(), close);
    return html;
}

HistoryOrderCard::HistoryOrderCard(QWidget *parent)
    : QFrame(parent), m_outer(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("historyOrderCard"));
    m_outer->setContentsMargins(16, 14, 16, 14);
}

void HistoryOrderCard::setModel(const HistoryCardModel &model)
{
    // An equal model changes nothing, which spares the widgets and the table's sideways scroll
    // position. m_built lets the first model through even when it equals a default one.
    if (m_built && model == m_model)
        return;
    m_model = model;
    m_built = true;
    rebuild();
}

bool HistoryOrderCard::eventFilter(QObject *watched, QEvent *event)
{
    // Clicks on the header's labels reach it too, since a plain label leaves mouse events to its
    // parent. Matching m_header ignores releases meant for a header already replaced.
    if (watched == m_header && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        emit toggleRequested();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void HistoryOrderCard::rebuild()
{
    // The old content may be sending the signal that led here: it leaves the card now and is
    // deleted once that signal is done.
    if (m_content) {
        // hide() comes first because a widget without a parent counts as a window. Losing its
        // parent also takes it out of m_outer, so the new content gets the place alone.
        m_content->hide();
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    m_content = new QWidget(this);
    m_layout = new QVBoxLayout(m_content);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(10);
    m_outer->addWidget(m_content);
    const HistoryCardModel &m = m_model;
    // The object name selector limits border and background to the card itself; without it the
    // child widgets would take them too.
    setStyleSheet(m.fullyRefunded ? QStringLiteral("#historyOrderCard{background:#F3FBF5;border:1px solid #86EFAC;border-radius:12px;}")
                                  : QStringLiteral("#historyOrderCard{background:white;border:1px solid #E5E7EB;border-radius:12px;}"));

    // Header: number, badge and meta at the start; amount, caption and chevron at the end.
    m_header = new QWidget(m_content);
    m_header->setObjectName(QStringLiteral("historyCardHeader"));
    m_header->setCursor(Qt::PointingHandCursor);
    m_header->installEventFilter(this);
    auto *header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    auto *start = new QVBoxLayout;
    auto *titleRow = new QHBoxLayout;
    QLabel *number = label(QStringLiteral("#") + m.orderNumber, AppColors::textMain, 16, 700);
    number->setObjectName(QStringLiteral("historyCardNumber"));
    titleRow->addWidget(number);
    QLabel *badge = new QLabel(m.badge.text);
    badge->setObjectName(QStringLiteral("historyCardBadge"));
    badge->setStyleSheet(QStringLiteral("color:%1;background:%2;border-radius:9px;padding:2px 8px;font-size:12px;font-weight:600;")
                             .arg(AppColors::css(m.badge.foreground), AppColors::css(m.badge.background)));
    titleRow->addWidget(badge);
    titleRow->addStretch();
    start->addLayout(titleRow);
    start->addWidget(label(m.meta, AppColors::textSecondary, 13));
    header->addLayout(start, 1);
    auto *end = new QVBoxLayout;
    QLabel *total = new QLabel(amountHtml({}, m.totalPrice, 15, m.fullyRefunded));
    total->setObjectName(QStringLiteral("historyCardTotal"));
    PlainTextLabels::allowRichText(total);
    // Greys the number of a refunded order; the currency span keeps the colour set in its own
    // markup.
    total->setStyleSheet(m.fullyRefunded ? QStringLiteral("color:#9CA3AF;") : QStringLiteral("color:#101010;"));
    total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    end->addWidget(total);
    QLabel *caption = label(m.caption, m.captionColor, 12, 600);
    caption->setObjectName(QStringLiteral("historyCardCaption"));
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    end->addWidget(caption);
    header->addLayout(end);
    header->addWidget(label(m.expanded ? QStringLiteral("⌃") : QStringLiteral("⌄"), AppColors::textSecondary, 18));
    m_layout->addWidget(m_header);
    // A folded card ends with its header; banner, lines and footer buttons are built once it is
    // unfolded.
    if (!m.expanded)
        return;

    if (!m.banner.isEmpty()) {
        QLabel *banner = label(QStringLiteral("↺  ") + m.banner, 0xFF92400E, 13, 600);
        banner->setObjectName(QStringLiteral("historyPartialBanner"));
        // The later background overrides the transparent one that label() wrote.
        banner->setStyleSheet(banner->styleSheet() + QStringLiteral("background:#FEF3C7;border-radius:8px;padding:8px;"));
        m_layout->addWidget(banner);
    }
    // The spinner takes the place of the table only; error row and footer follow in either case.
    // The model asks for it only while no refundable lines are held, so a reload leaves the table
    // standing.
    if (m.loadingLines) {
        auto *spinner = new AppLoading(20);
        spinner->setObjectName(QStringLiteral("historyLinesSpinner"));
        m_layout->addWidget(spinner, 0, Qt::AlignHCenter);
    } else {
        // The lines table: at least 720 wide, scrolling sideways in a narrower card.
        auto *table = new QWidget;
        table->setObjectName(QStringLiteral("historyLinesTable"));
        table->setMinimumWidth(720);
        auto *grid = new QGridLayout(table);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(8);
        // Every cell sits at the start of its column, placed by the layout: a label's own alignment
        // follows its text, which would put an amount and an Arabic heading at opposite ends.
        const Qt::Alignment start = Qt::AlignLeading | Qt::AlignVCenter;
        QStringList heads{S::historyColNo(), S::historyColItem(), S::historyColPrice(), S::historyColQty(),
                          S::historyColSubtotal()};
        if (m.showRefundColumn)
            heads << S::historyColRefund();
        // One entry per possible column, so a new heading needs a width here too. Zero sets no
        // minimum: the item column takes the spare width through its stretch. The sixth is used
        // only with the refund column, when heads has six entries instead of five.
        const int widths[] = {50, 0, 110, 90, 120, 80};
        for (int c = 0; c < heads.size(); ++c) {
            QLabel *head = label(heads[c], AppColors::textSecondary, 12, 600);
            head->setObjectName(QStringLiteral("historyLinesHead"));
            if (widths[c] > 0)
                grid->setColumnMinimumWidth(c, widths[c]);
            grid->addWidget(head, 0, c, start);
        }
        grid->setColumnStretch(1, 1);
        int row = 1;
        for (const HistoryLineRow &line : m.lines) {
            const QRgb textColor = line.refunded ? 0xFF9CA3AF : AppColors::textMain;
            const QString strike = line.refunded ? QStringLiteral("text-decoration:line-through;") : QString();
            grid->addWidget(label(QString::number(line.number), AppColors::textSecondary, 13), row, 0, start);
            QLabel *name = label(line.name, textColor, 14, 500);
            name->setStyleSheet(name->styleSheet() + strike);
            grid->addWidget(name, row, 1, start);
            QLabel *price = label(formatHistoryAmount(line.price), AppColors::textMain, 13);
            price->setObjectName(QStringLiteral("historyLinePrice"));
            grid->addWidget(price, row, 2, start);
            QLabel *qty = label(line.quantity, AppColors::textMain, 12, 600);
            qty->setStyleSheet(qty->styleSheet() + QStringLiteral("background:#F3F4F6;border-radius:9px;padding:2px 8px;"));
            grid->addWidget(qty, row, 3, start);
            QLabel *subtotal = label(line.subtotal, textColor, 13, 600);
            subtotal->setObjectName(QStringLiteral("historyLineSubtotal"));
            subtotal->setStyleSheet(subtotal->styleSheet() + strike);
            grid->addWidget(subtotal, row, 4, start);
            if (m.showRefundColumn) {
                // The cell stays empty for a line that is neither refunded nor selectable, for
                // example one without an id.
                if (line.refunded) {
                    QLabel *pill = label(S::historyRefundedBadge(), 0xFF1E3A8A, 11, 600);
                    pill->setObjectName(QStringLiteral("historyRefundedPill"));
                    pill->setStyleSheet(pill->styleSheet() + QStringLiteral("background:#DBEAFE;border-radius:9px;padding:2px 6px;"));
                    grid->addWidget(pill, row, 5, start);
                } else if (line.selectable && line.orderItemId) {
                    auto *box = new QCheckBox;
                    box->setObjectName(QStringLiteral("historyLineCheck"));
                    box->setChecked(line.selected);
                    // Only the box itself takes the click (a text-less check box ignores presses beside it).
                    box->setFixedSize(box->sizeHint());
                    // The id is copied because line refers into m_model, which the next setModel
                    // replaces.
                    const int id = *line.orderItemId;
                    // clicked fires for the user's click and not for setChecked, so building the
                    // box sends no signal.
                    connect(box, &QCheckBox::clicked, this, [this, id] { emit itemToggled(id); });
                    grid->addWidget(box, row, 5, start);
                }
            }
            ++row;
        }
        auto *scroll = new QScrollArea;
        // Ownership of the table passes to the scroll area. The table widens with the card, and
        // below its minimum width the area scrolls sideways.
        scroll->setWidget(table);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // With no vertical bar, the area must be tall enough for every row: a table hint of 150
        // gives 170, leaving 20 pixels spare for the sideways bar.
        scroll->setMinimumHeight(table->sizeHint().height() + 20);
        scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
        m_layout->addWidget(scroll);
    }
    // The table above still shows the order's own items after a failed load, so the error stands
    // below it with a way to try again.
    if (m.linesError) {
        auto *row = new QHBoxLayout;
        QLabel *error = label(*m.linesError, AppColors::errorStrong, 13);
        error->setObjectName(QStringLiteral("historyLinesError"));
        row->addWidget(error, 1);
        QPushButton *retry = footerButton(QStringLiteral("historyLinesRetry"), S::tryAgain(), true, false, AppColors::primary);
        connect(retry, &QPushButton::clicked, this, &HistoryOrderCard::retryRequested);
        row->addWidget(retry);
        m_layout->addLayout(row);
    }

    // Footer.
    auto *footer = new QHBoxLayout;
    QLabel *summary = label(m.footerSummary, AppColors::textSecondary, 13);
    summary->setObjectName(QStringLiteral("historyFooterSummary"));
    footer->addWidget(summary, 1);
    // Shows for printing as well as for a running refund of this order.
    if (m.busy) {
        auto *spinner = new AppLoading(18);
        spinner->setObjectName(QStringLiteral("historyCardBusy"));
        footer->addWidget(spinner);
    }
    auto *footerAmount = new QLabel(amountHtml(m.footerAmountLabel, m.footerAmount, 14));
    PlainTextLabels::allowRichText(footerAmount);
    footer->addWidget(footerAmount);
    QPushButton *print = footerButton(QStringLiteral("historyPrintButton"), m.printText, m.printEnabled, false, AppColors::primary);
    connect(print, &QPushButton::clicked, this, &HistoryOrderCard::printRequested);
    footer->addWidget(print);
    // Hidden, rather than disabled, when the lines cannot be selected; refundSelectedEnabled
    // covers the rest, such as an empty selection.
    if (m.showRefundSelected) {
        QPushButton *selected = footerButton(QStringLiteral("historyRefundSelected"), S::historyRefundSelected(),
                                             m.refundSelectedEnabled, false, AppColors::errorStrong);
        // false asks for the selected lines, true below for everything left. The lambda passes
        // this choice, as clicked's own argument is the button's checked state.
        connect(selected, &QPushButton::clicked, this, [this] { emit refundRequested(false); });
        footer->addWidget(selected);
    }
    if (m.showRefundAll) {
        QPushButton *all = footerButton(QStringLiteral("historyRefundAll"), m.refundAllText, m.refundAllEnabled, true,
                                        AppColors::errorStrong);
        connect(all, &QPushButton::clicked, this, [this] { emit refundRequested(true); });
        footer->addWidget(all);
    }
    m_layout->addLayout(footer);
}
