/*
 * The totals part of the cart: the owner passes in calculated figures through setTotals, and the
 * widget keeps them so it can write its texts again when the language changes.
 */
#pragma once

#include "domain/pricing/applied_discount.h"
#include "domain/pricing/order_tax_summary.h"
#include "domain/pricing/tax_pricing_mode.h"

#include <QWidget>

class QLabel;

// "$12.50": order screens write money with two decimals.
QString cartMoneyText(double amount);

// Subtotal, tax, discount and total of the cart.
class CartTotalsBlock : public QWidget
{
    Q_OBJECT
public:
    explicit CartTotalsBlock(QWidget *parent = nullptr);

    void setTotals(const OrderTaxSummary &summary, TaxPricingMode mode, const AppliedDiscount &discount);

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    // The last values given to setTotals; retranslate reads these three, so they must be stored
    // before it runs.
    OrderTaxSummary m_summary;
    TaxPricingMode m_mode = TaxPricingMode::exclusive;
    AppliedDiscount m_discount;
    QLabel *m_subtotalLabel;
    QLabel *m_subtotal;
    QLabel *m_taxLabel;
    QLabel *m_tax;
    QLabel *m_discountLabel;
    QLabel *m_discountValue;
    QLabel *m_totalLabel;
    QLabel *m_total;
};
