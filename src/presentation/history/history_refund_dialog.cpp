/*
 * Asks the cashier to confirm a refund, listing the lines and offering a field for a reason.
 * show() builds the dialog and waits for its answer, which stays without a value unless the
 * confirm button sets it.
 */
#include "presentation/history/history_refund_dialog.h"

#include "core/localization/s.h"
#include "presentation/history/history_format.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

HistoryRefundDialog::HistoryRefundDialog(QWidget *parent, const QList<RefundableItemEntity> &targets)
    : OrderDialog(parent), m_reason(new QPlainTextEdit(card())),
      m_cancel(makeButton(card(), QStringLiteral("historyRefundCancel"), false)),
      m_confirm(makeButton(card(), QStringLiteral("historyRefundConfirm"), true, AppColors::errorStrong))
{
    setObjectName(QStringLiteral("historyRefundDialog"));
    auto *layout = new QVBoxLayout(card());
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    QLabel *title = makeLabel(card(), QStringLiteral("historyRefundTitle"), AppColors::textMain, 20, 700);
    title->setText(S::historyRefundConfirmTitle());
    layout->addWidget(title);
    QLabel *body = makeLabel(card(), QStringLiteral("historyRefundBody"), AppColors::textSecondary, 14);
    body->setWordWrap(true);
    // This is the number of lines, not of units: 3 of one product and 1 of another give 2.
    body->setText(S::historyRefundConfirmBody(QString::number(targets.size())));
    layout->addWidget(body);

    auto *list = new QWidget;
    auto *lines = new QVBoxLayout(list);
    lines->setContentsMargins(0, 0, 0, 0);
    for (const RefundableItemEntity &target : targets) {
        auto *line = new QLabel(target.productName + QStringLiteral("  ×  ") + formatHistoryQty(target.remainingQuantity));
        line->setObjectName(QStringLiteral("historyRefundLine"));
        lines->addWidget(line);
    }
    auto *scroll = new QScrollArea(card());
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // A long list scrolls from this height on instead of pushing the reason and the buttons down.
    scroll->setMaximumHeight(220);
    layout->addWidget(scroll);

    m_reason->setObjectName(QStringLiteral("historyRefundReason"));
    m_reason->setPlaceholderText(S::historyRefundReasonHint());
    // The field grows from one to three lines of text plus 16: with a line spacing of 18, from 34
    // to 70.
    const int line = m_reason->fontMetrics().lineSpacing();
    m_reason->setMinimumHeight(line + 16);
    m_reason->setMaximumHeight(line * 3 + 16);
    // setPlainText() emits textChanged again, but by then the text fits and the second pass does
    // nothing: 1005 characters become 1000 and stay so.
    connect(m_reason, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_reason->toPlainText();
        if (text.size() > maxReasonLength)
            m_reason->setPlainText(text.left(maxReasonLength));
    });
    layout->addWidget(m_reason);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel->setText(S::alertCancel());
    m_confirm->setText(S::historyRefundConfirmAction());
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    layout->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, [this] { finish(QDialog::Rejected); });
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        // Set before finish(), so the answer is ready when the dialog ends. A blank reason becomes
        // an empty string, which is still an answer, unlike the missing value after a cancel.
        m_answer = m_reason->toPlainText().trimmed();
        finish(QDialog::Accepted);
    });
}

QCoro::Task<std::optional<QString>> HistoryRefundDialog::show(QWidget *context, QList<RefundableItemEntity> targets)
{
    auto *dialog = new HistoryRefundDialog(hostFor(context), targets);
    const std::optional<QString> answer = co_await presentOrderDialog(dialog);
    co_return answer;
}

// Limits only the width; the card may use the full height of the area.
QSize HistoryRefundDialog::maximumCardSize(QSize area) const
{
    return {420, area.height()};
}
