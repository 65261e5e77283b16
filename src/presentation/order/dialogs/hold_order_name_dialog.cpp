/*
 * Runs a one-field form that resolves to a non-empty trimmed name, or to nothing when it is
 * cancelled. The awaiting caller gets its result through presentOrderDialog, which reads the
 * stored answer once submit has closed the dialog as accepted. One flag picks between two sets of
 * title and subtitle; the rest of the form is shared.
 */
#include "presentation/order/dialogs/hold_order_name_dialog.h"

#include "core/localization/s.h"
#include "presentation/order/dialogs/dialog_text_field.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

HoldOrderNameDialog::HoldOrderNameDialog(QWidget *parent, bool temporary)
    : OrderDialog(parent), m_temporary(temporary),
      m_title(makeLabel(card(), QStringLiteral("holdOrderNameTitle"), AppColors::textMain, 20, 700)),
      m_subtitle(makeLabel(card(), QStringLiteral("holdOrderNameSubtitle"), AppColors::textSecondary, 14)),
      m_name(new DialogTextField(QStringLiteral("holdOrderName"), card())),
      m_cancel(makeButton(card(), QStringLiteral("holdOrderNameCancel"), false)),
      m_confirm(makeButton(card(), QStringLiteral("holdOrderNameConfirm"), true))
{
    setObjectName(QStringLiteral("holdOrderNameDialog"));
    m_name->edit()->setFocus();

    layOutFormCard(m_title, m_subtitle, {m_name}, m_cancel, m_confirm);
    connect(m_confirm, &QPushButton::clicked, this, &HoldOrderNameDialog::submit);
    connect(m_name->edit(), &QLineEdit::returnPressed, this, &HoldOrderNameDialog::submit);
    // Fills in the texts for the first time. The base constructor could not do this, as a virtual
    // call there does not reach this class.
    retranslate();
}

QCoro::Task<std::optional<QString>> HoldOrderNameDialog::show(QWidget *context, bool temporary)
{
    auto *dialog = new HoldOrderNameDialog(hostFor(context), temporary);
    // The dialog must not be used after this wait: it is by then due for deletion or already gone
    // with its window.
    const std::optional<QString> answer = co_await presentOrderDialog(dialog);
    co_return answer;
}

void HoldOrderNameDialog::submit()
{
    const QString name = m_name->text().trimmed();
    // Set on each attempt, so a name of only spaces shows the error and a later good name clears
    // it.
    m_showsError = name.isEmpty();
    retranslate();
    if (m_showsError)
        return;
    // Stored before closing, because the waiting code reads the answer once the dialog has
    // finished.
    m_answer = name;
    finish(QDialog::Accepted);
}

QSize HoldOrderNameDialog::maximumCardSize(QSize area) const
{
    // placeCard also bounds this to the area, so an area 300 wide gives a card 300 wide.
    return {420, area.height()};
}

void HoldOrderNameDialog::retranslate()
{
    m_title->setText(m_temporary ? S::holdOrderNameTitle() : S::saveOrderNameTitle());
    m_subtitle->setText(m_temporary ? S::holdOrderNameSubtitle() : S::saveOrderNameSubtitle());
    m_name->setHint(S::saveOrderNameHint());
    m_name->setError(m_showsError ? S::saveOrderNameRequired() : QString());
    m_cancel->setText(S::alertCancel());
    m_confirm->setText(S::saveOrderNameConfirm());
}
