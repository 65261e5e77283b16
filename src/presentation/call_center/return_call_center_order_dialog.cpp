/*
 * Collects a required, length-limited reason and hands it back to an awaiting caller. Each edit
 * passes through onTextChanged(), which cuts the text to the limit and decides whether the confirm
 * button is enabled. submit() stores the trimmed text as the answer and closes the dialog; show()
 * wraps the whole exchange in one awaitable call.
 */
#include "presentation/call_center/return_call_center_order_dialog.h"

#include "core/localization/s.h"
#include "core/theme/app_theme.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include <algorithm>

ReturnCallCenterOrderDialog::ReturnCallCenterOrderDialog(QWidget *parent)
    : OrderDialog(parent),
      m_title(makeLabel(card(), QStringLiteral("returnCallCenterTitle"), AppColors::textMain, 20, 700)),
      m_subtitle(makeLabel(card(), QStringLiteral("returnCallCenterHint"), AppColors::textSecondary, 14)),
      m_reason(new QPlainTextEdit(card())),
      m_cancel(makeButton(card(), QStringLiteral("returnCallCenterCancel"), false)),
      m_confirm(makeButton(card(), QStringLiteral("returnCallCenterConfirm"), true))
{
    setObjectName(QStringLiteral("returnCallCenterOrderDialog"));
    m_reason->setObjectName(QStringLiteral("returnCallCenterReason"));
    // Tab moves on to the next control instead of putting a tab character into the reason.
    m_reason->setTabChangesFocus(true);
    m_reason->setFont(AppTheme::font(15));
    // Three lines tall at first, growing to five.
    const int line = QFontMetrics(m_reason->font()).lineSpacing();
    // With a line spacing of 20 the field is at least 76 and at most 116 pixels tall.
    m_reason->setMinimumHeight(line * 3 + 16);
    m_reason->setMaximumHeight(line * 5 + 16);
    m_reason->setFocus();

    layOutFormCard(m_title, m_subtitle, {m_reason}, m_cancel, m_confirm);
    connect(m_reason, &QPlainTextEdit::textChanged, this, &ReturnCallCenterOrderDialog::onTextChanged);
    connect(m_confirm, &QPushButton::clicked, this, &ReturnCallCenterOrderDialog::submit);
    retranslate();
    // No edit has happened yet, so the check is run by hand; the empty field leaves the confirm
    // button disabled.
    onTextChanged();
}

QCoro::Task<std::optional<QString>> ReturnCallCenterOrderDialog::show(QWidget *context)
{
    auto *dialog = new ReturnCallCenterOrderDialog(hostFor(context));
    const std::optional<QString> answer = co_await presentOrderDialog(dialog);
    co_return answer;
}

void ReturnCallCenterOrderDialog::onTextChanged()
{
    const QString text = m_reason->toPlainText();
    if (text.size() > maxReasonLength) {
        // Typing or pasting past the limit keeps the first characters.
        QTextCursor cursor = m_reason->textCursor();
        // Read before setPlainText(), which moves the cursor to the start. A position of 510 after
        // a paste at the end becomes 500, since a place past the new end would not be valid.
        const int position = std::min(cursor.position(), maxReasonLength);
        m_reason->setPlainText(text.left(maxReasonLength));
        cursor = m_reason->textCursor();
        cursor.setPosition(position);
        m_reason->setTextCursor(cursor);
        // setPlainText() has emitted textChanged again, and that nested call, seeing a text within
        // the limit, has already set the confirm button.
        return;
    }
    // Spaces and line breaks alone do not count as a reason.
    m_confirm->setEnabled(!text.trimmed().isEmpty());
}

void ReturnCallCenterOrderDialog::submit()
{
    // Checked again here, so an empty answer is ruled out whatever the state of the button.
    const QString reason = m_reason->toPlainText().trimmed();
    if (reason.isEmpty())
        return;
    // Stored before finish(), so the answer is in place when the dialog closes.
    m_answer = reason;
    finish(QDialog::Accepted);
}

// The card may use the full height on offer but grows no wider than 440.
QSize ReturnCallCenterOrderDialog::maximumCardSize(QSize area) const
{
    return {440, area.height()};
}

void ReturnCallCenterOrderDialog::retranslate()
{
    m_title->setText(S::callCenterReturnTitle());
    m_subtitle->setText(S::callCenterReturnHint());
    m_reason->setPlaceholderText(S::callCenterReasonRequired());
    m_cancel->setText(S::alertCancel());
    m_confirm->setText(S::callCenterReturnConfirm());
}
