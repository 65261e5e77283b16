/*
 * Runs a one-field form that starts from the current unit price and resolves to a new one, or to
 * nothing when it is cancelled. submit parses the text, lets retranslate show or clear the error,
 * and closes only with a parsed price. The tax flag changes only the helper text under the field;
 * the number is handed back as it was typed, with no tax worked in or out.
 */
#include "presentation/order/dialogs/override_price_dialog.h"

#include "core/localization/money_text.h"
#include "core/localization/s.h"
#include "core/theme/app_theme.h"
#include "presentation/order/dialogs/dialog_text_field.h"
#include "presentation/order/dialogs/price_text.h"

#include "domain/pricing/order_tax_calculator.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

OverridePriceDialog::OverridePriceDialog(QWidget *parent, QString orderName, bool pricesIncludeTax,
                                         double currentUnitPrice)
    : OrderDialog(parent), m_pricesIncludeTax(pricesIncludeTax),
      m_title(makeLabel(card(), QStringLiteral("overridePriceTitle"), AppColors::textMain, 20, 700)),
      m_subtitle(makeLabel(card(), QStringLiteral("overridePriceSubtitle"), AppColors::textSecondary, 14)),
      m_price(new DialogTextField(QStringLiteral("overridePrice"), card())),
      m_cancel(makeButton(card(), QStringLiteral("overridePriceCancel"), false)),
      m_save(makeButton(card(), QStringLiteral("overridePriceSave"), true))
{
    setObjectName(QStringLiteral("overridePriceDialog"));
    // The name comes from the caller and is no translated text, so retranslate does not set it
    // again.
    m_title->setText(orderName);
    m_price->makePriceField();
    // Filled in before the selection is made, as there would be nothing to select otherwise.
    // Pressing Enter straight away therefore submits the current price.
    m_price->setText(MoneyText::figure(currentUnitPrice));
    // Typing replaces the current price.
    m_price->edit()->selectAll();
    m_price->edit()->setFocus();

    layOutFormCard(m_title, m_subtitle, {m_price}, m_cancel, m_save);
    connect(m_save, &QPushButton::clicked, this, &OverridePriceDialog::submit);
    connect(m_price->edit(), &QLineEdit::returnPressed, this, &OverridePriceDialog::submit);
    retranslate();
}

QCoro::Task<std::optional<double>> OverridePriceDialog::show(QWidget *context, QString orderName,
                                                             bool pricesIncludeTax, double currentUnitPrice)
{
    auto *dialog = new OverridePriceDialog(hostFor(context), std::move(orderName), pricesIncludeTax, currentUnitPrice);
    // By the time this resumes the dialog is being deleted or went with its window, so only the
    // returned answer may be used.
    const std::optional<double> answer = co_await presentOrderDialog(dialog);
    co_return answer;
}

void OverridePriceDialog::submit()
{
    const std::optional<double> price = PriceText::parse(m_price->text());
    // Tests for a missing value, not for zero, so a parsed 0 is not treated as an error here.
    m_showsError = !price;
    // Runs on success too, which clears the message left by an earlier failed attempt.
    retranslate();
    if (!price)
        return;
    // Must be set before finish, since an accepted result makes the waiting code read it. Cancel
    // never reaches this line and so leaves no price.
    m_answer = price;
    finish(QDialog::Accepted);
}

void OverridePriceDialog::retranslate()
{
    m_subtitle->setText(S::overridePriceSubtitle());
    m_price->setLabel(S::miscItemPriceLabel());
    m_price->setHint(S::miscItemPriceHint());
    m_price->setHelper(m_pricesIncludeTax ? S::orderInclTax() : S::orderExclTax());
    m_price->setError(m_showsError ? S::miscItemPriceInvalid() : QString());
    m_cancel->setText(S::alertCancel());
    m_save->setText(S::overridePriceSave());
}
