/*
 * Runs a two-field form that resolves to a name and a price, or to nothing when it is cancelled.
 * Both fields are checked together on each submit, and the two error flags carry the outcome to
 * retranslate, which writes the messages. Only when neither flag is set is the entry stored and
 * the dialog closed as accepted, which lets the waiting show return it.
 */
#include "presentation/order/dialogs/misc_item_dialog.h"

#include "core/localization/s.h"
#include "presentation/order/dialogs/dialog_text_field.h"
#include "presentation/order/dialogs/price_text.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

MiscItemDialog::MiscItemDialog(QWidget *parent, QString productName, bool pricesIncludeTax)
    : OrderDialog(parent), m_pricesIncludeTax(pricesIncludeTax),
      m_title(makeLabel(card(), QStringLiteral("miscItemTitle"), AppColors::textMain, 20, 700)),
      m_subtitle(makeLabel(card(), QStringLiteral("miscItemSubtitle"), AppColors::textSecondary, 14)),
      m_name(new DialogTextField(QStringLiteral("miscItemName"), card())),
      m_price(new DialogTextField(QStringLiteral("miscItemPrice"), card())),
      m_cancel(makeButton(card(), QStringLiteral("miscItemCancel"), false)),
      m_add(makeButton(card(), QStringLiteral("miscItemAdd"), true))
{
    setObjectName(QStringLiteral("miscItemDialog"));
    // The product name is data, not a translated text, so it is set once here and retranslate
    // leaves it alone. It also serves as the suggested name in the field.
    m_title->setText(productName);
    m_name->setText(productName);
    m_name->edit()->setFocus();
    m_price->makePriceField();

    layOutFormCard(m_title, m_subtitle, {m_name, m_price}, m_cancel, m_add);
    connect(m_add, &QPushButton::clicked, this, &MiscItemDialog::submit);
    // Enter in the name field only moves on to the price. The form is submitted from the price
    // field or the button.
    connect(m_name->edit(), &QLineEdit::returnPressed, m_price->edit(), [this] { m_price->edit()->setFocus(); });
    connect(m_price->edit(), &QLineEdit::returnPressed, this, &MiscItemDialog::submit);
    retranslate();
}

QCoro::Task<std::optional<MiscItemEntry>> MiscItemDialog::show(QWidget *context, QString productName,
                                                               bool pricesIncludeTax)
{
    auto *dialog = new MiscItemDialog(hostFor(context), std::move(productName), pricesIncludeTax);
    // presentOrderDialog disposes of the dialog, so nothing here may touch it after the wait.
    const std::optional<MiscItemEntry> answer = co_await presentOrderDialog(dialog);
    co_return answer;
}

void MiscItemDialog::submit()
{
    const QString name = m_name->text().trimmed();
    const std::optional<double> price = PriceText::parse(m_price->text());
    m_nameError = name.isEmpty();
    // Both flags are set before the return below, so an empty name and an unreadable price are
    // reported in one go. A price of zero that parse accepts is no error: the test is for a
    // missing value, not for 0.0.
    m_priceError = !price;
    retranslate();
    if (m_nameError || m_priceError)
        return;
    // The price can be dereferenced here because a missing one has already returned.
    m_answer = MiscItemEntry{name, *price};
    finish(QDialog::Accepted);
}

void MiscItemDialog::retranslate()
{
    m_subtitle->setText(S::miscItemDialogSubtitle());
    m_name->setLabel(S::miscItemNameLabel());
    m_name->setHint(S::miscItemNameHint());
    m_name->setError(m_nameError ? S::miscItemNameRequired() : QString());
    m_price->setLabel(S::miscItemPriceLabel());
    m_price->setHint(S::miscItemPriceHint());
    m_price->setHelper(m_pricesIncludeTax ? S::orderInclTax() : S::orderExclTax());
    m_price->setError(m_priceError ? S::miscItemPriceInvalid() : QString());
    m_cancel->setText(S::alertCancel());
    m_add->setText(S::orderAdd());
}
