/*
 * Shows the cart's subtotal, tax, discount and total in a two-column grid. The constructor creates
 * the labels without text, setTotals stores the figures, and retranslate writes captions and
 * amounts from those stored figures. Because a language change runs that same retranslate, the
 * block can redraw itself without asking its owner for the totals again. Nothing is calculated
 * here; amounts arrive finished and are turned into text.
 */
#include "presentation/order/cart_panel/cart_totals_block.h"

#include "core/localization/money_text.h"
#include "core/localization/s.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "domain/pricing/order_tax_calculator.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>

QString cartMoneyText(double amount)
{
    return MoneyText::format(amount);
}

namespace {
// Size and weight go both to the font and to the style sheet, so the two agree on how the label
// looks. The caller gives the horizontal alignment and the vertical centring is added here, which
// lines up a caption and a value of different sizes, such as 18 and 20 in the total row.
QLabel *makeTotalsLabel(QWidget *parent, const QString &objectName, int pixelSize, QFont::Weight weight, QRgb color,
                  Qt::Alignment alignment)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setFont(AppTheme::font(pixelSize, weight));
    label->setStyleSheet(AppTheme::labelStyleSheet(color, pixelSize, static_cast<int>(weight)));
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}
} // namespace

CartTotalsBlock::CartTotalsBlock(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cartTotals"));
    // Leading and trailing follow the layout direction: captions sit left and values right in a
    // left-to-right language, and the other way round in a right-to-left one.
    const Qt::Alignment start = Qt::AlignLeading;
    const Qt::Alignment end = Qt::AlignTrailing;
    m_subtotalLabel = makeTotalsLabel(this, QStringLiteral("cartSubtotalLabel"), 14, QFont::Normal, AppColors::textSecondary, start);
    m_subtotal = makeTotalsLabel(this, QStringLiteral("cartSubtotalValue"), 14, QFont::DemiBold, AppColors::textMain, end);
    m_taxLabel = makeTotalsLabel(this, QStringLiteral("cartTaxLabel"), 14, QFont::Normal, AppColors::textSecondary, start);
    m_tax = makeTotalsLabel(this, QStringLiteral("cartTaxValue"), 14, QFont::DemiBold, AppColors::textMain, end);
    m_discountLabel = makeTotalsLabel(this, QStringLiteral("cartDiscountLabel"), 14, QFont::Normal, AppColors::textSecondary, start);
    m_discountValue = makeTotalsLabel(this, QStringLiteral("cartDiscountValue"), 14, QFont::DemiBold, AppColors::textMain, end);
    m_totalLabel = makeTotalsLabel(this, QStringLiteral("cartTotalLabel"), 18, QFont::Bold, AppColors::textMain, start);
    m_total = makeTotalsLabel(this, QStringLiteral("cartTotalValue"), 20, QFont::Bold, AppColors::textMain, end);

    auto *divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(AppColors::css(AppColors::border)));

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    grid->addWidget(m_subtotalLabel, 0, 0);
    grid->addWidget(m_subtotal, 0, 1);
    grid->addWidget(m_taxLabel, 1, 0);
    grid->addWidget(m_tax, 1, 1);
    grid->addWidget(m_discountLabel, 2, 0);
    grid->addWidget(m_discountValue, 2, 1);
    // Row 3 belongs to the line alone, across both columns, so the total goes to row 4.
    grid->addWidget(divider, 3, 0, 1, 2);
    grid->addWidget(m_totalLabel, 4, 0);
    grid->addWidget(m_total, 4, 1);
    // The caption column takes the spare width, which pushes the amounts to the far edge.
    grid->setColumnStretch(0, 1);
    retranslate();
}

void CartTotalsBlock::setTotals(const OrderTaxSummary &summary, TaxPricingMode mode, const AppliedDiscount &discount)
{
    m_summary = summary;
    m_mode = mode;
    m_discount = discount;
    retranslate();
}

void CartTotalsBlock::changeEvent(QEvent *event)
{
    // The texts were fetched for the previous language, so they are set again from the kept
    // figures.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void CartTotalsBlock::retranslate()
{
    const QString rate = OrderTaxCalculator::formatTaxPercent(m_summary.displayTaxPercent);
    m_subtotalLabel->setText(S::orderSubtotal());
    m_subtotal->setText(cartMoneyText(m_summary.subtotal));
    // With inclusive pricing the tax is already part of the prices, and the caption says so; both
    // wordings carry the rate.
    m_taxLabel->setText(m_mode == TaxPricingMode::inclusive ? S::orderTaxIncluded(rate) : S::orderTax(rate));
    m_tax->setText(cartMoneyText(m_summary.taxAmount));
    m_discountLabel->setText(S::orderDiscount());
    // A backend discount worth 0 still names itself; only "no discount" reads 0%.
    m_discountValue->setText(m_discount.isNone() ? QStringLiteral("0%") : m_discount.displayLabel());
    m_totalLabel->setText(S::orderTotal());
    m_total->setText(cartMoneyText(m_summary.total));
}
