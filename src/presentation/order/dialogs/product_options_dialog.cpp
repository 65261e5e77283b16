/*
 * Shows a card for picking a product's size and extras and hands back the configured line. show()
 * opens the selection first and builds a dialog only if that succeeds. The constructor creates the
 * fixed widgets, rebuildToppings() the rows of the selected variant, retranslate() their texts,
 * and refresh() whatever depends on the current choice. Clicks change m_selection first and the
 * widgets are then redrawn from it; chips and rows carry just an id that leads back to their
 * variant or topping. Since retranslate() ends in refresh(), a new set of rows needs
 * rebuildToppings() followed by retranslate().
 */
#include "presentation/order/dialogs/product_options_dialog.h"

#include "core/localization/app_language.h"
#include "core/localization/s.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icon.h"
#include "presentation/order/dialogs/flow_layout.h"
#include "presentation/order/dialogs/price_text.h"
#include "presentation/order/menu_panel/order_network_image.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString chipSheet(bool selected)
{
    if (selected) {
        return QString(QStringLiteral("QPushButton { background: %1; color: white; border: 1px solid %1;"
                                      " border-radius: 10px; padding: 8px 14px; font-weight: 600; }"))
            .arg(AppColors::css(AppColors::primary));
    }
    return QString(QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %2;"
                                  " border-radius: 10px; padding: 8px 14px; font-weight: 500; }"
                                  "QPushButton:hover { border-color: %3; background: %4; }"))
        .arg(AppColors::css(AppColors::textMain), AppColors::css(AppColors::border),
             AppColors::css(AppColors::orderHoverBorder()), AppColors::css(AppColors::inkOverlay(AppColors::Ink::hover)));
}

// The selector names the row itself, so the background and border don't spread to the labels
// inside it, which are QFrames too.
QString rowSheet(bool tinted)
{
    return QString(QStringLiteral("#productOptionsToppingRow { background: %1; border: 1px solid %2; border-radius: 12px; }"))
        .arg(tinted ? AppColors::css(AppColors::withOpacity(AppColors::primary, 0.08)) : QStringLiteral("white"),
             tinted ? AppColors::css(AppColors::withOpacity(AppColors::primary, 0.45)) : AppColors::css(AppColors::border));
}

QString stepSheet()
{
    return QString(QStringLiteral("QToolButton { background: white; color: %1; border: 1px solid %2; border-radius: 8px;"
                                  " font-size: 18px; font-weight: 600; }"
                                  "QToolButton:hover { background: %3; }"
                                  "QToolButton:disabled { color: %4; background: white; }"))
        .arg(AppColors::css(AppColors::primary), AppColors::css(AppColors::border),
             AppColors::css(AppColors::inkOverlay(AppColors::Ink::hover)), AppColors::css(AppColors::border));
}

// A missing text and one of nothing but spaces both come back empty, so callers need a single
// isEmpty() test.
QString optionTrimmedOrEmpty(const std::optional<QString> &text)
{
    return text ? text->trimmed() : QString();
}

QToolButton *makeStepButton(QWidget *parent, const QString &objectName, const QString &text)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(text);
    button->setFixedSize(32, 32);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(stepSheet());
    return button;
}

} // namespace

// Members are initialized in the order the header declares them: m_extras has to come before
// m_extrasLayout and m_extrasTitle, which are built on it. It starts without a parent because the
// scrolled body is created later, in the constructor's own block.
ProductOptionsDialog::ProductOptionsDialog(QWidget *parent, MenuProductEntity product,
                                           ProductOptionsSelection selection, bool pricesIncludeTax, bool editing)
    : OrderDialog(parent), m_product(std::move(product)), m_selection(std::move(selection)),
      m_pricesIncludeTax(pricesIncludeTax), m_editing(editing), m_picture(new OrderNetworkImage(card())),
      m_name(makeLabel(card(), QStringLiteral("productOptionsName"), AppColors::textMain, 20, 700)),
      m_taxNote(makeLabel(card(), QStringLiteral("productOptionsTaxNote"), AppColors::textSecondary, 13)),
      m_extras(new QWidget), m_extrasLayout(new QVBoxLayout(m_extras)),
      m_extrasTitle(makeLabel(m_extras, QStringLiteral("productOptionsExtrasTitle"), AppColors::textMain, 15, 600)),
      m_price(makeLabel(card(), QStringLiteral("productOptionsPrice"), AppColors::textMain, 22, 700)),
      m_confirm(makeButton(card(), QStringLiteral("productOptionsConfirm"), true, AppColors::primary, 48))
{
    setObjectName(QStringLiteral("productOptionsDialog"));
    m_picture->setObjectName(QStringLiteral("productOptionsPicture"));
    m_picture->setFixedSize(72, 72);
    m_picture->setCornerRadius(12);
    m_price->setWordWrap(false);

    QToolButton *close = makeCloseButton(card(), QStringLiteral("productOptionsClose"));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(m_name);
    titles->addWidget(m_taxNote);
    titles->addStretch(1);
    auto *header = new QHBoxLayout;
    header->setSpacing(14);
    header->addWidget(m_picture, 0, Qt::AlignTop);
    header->addLayout(titles, 1);
    header->addWidget(close, 0, Qt::AlignTop);

    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(18);
    // With a single variant there is nothing to choose: m_sizeTitle stays null and m_sizeChips
    // empty, which retranslate() and refresh() must cope with.
    if (m_selection.offersSizeChoice()) {
        auto *sizes = new QWidget(body);
        sizes->setObjectName(QStringLiteral("productOptionsSizes"));
        auto *sizesLayout = new QVBoxLayout(sizes);
        sizesLayout->setContentsMargins(0, 0, 0, 0);
        sizesLayout->setSpacing(10);
        m_sizeTitle = makeLabel(sizes, QStringLiteral("productOptionsSizeTitle"), AppColors::textMain, 15, 600);
        sizesLayout->addWidget(m_sizeTitle);
        auto *chipArea = new QWidget(sizes);
        auto *chips = new FlowLayout(chipArea, 8);
        for (const ProductVariantEntity &variant : m_selection.variants()) {
            auto *chip = new QPushButton(chipArea);
            chip->setObjectName(QStringLiteral("productOptionsSizeChip"));
            // refresh() and retranslate() read this property to find the chip's variant again.
            chip->setProperty("variantId", variant.id);
            // Keeps a focused chip from acting as the dialog's default button, which the Enter key
            // would press.
            chip->setAutoDefault(false);
            chip->setCursor(Qt::PointingHandCursor);
            chip->setFont(AppTheme::font(14));
            // The id is copied into the lambda because the loop's reference is gone by the time of
            // a click.
            connect(chip, &QPushButton::clicked, this, [this, id = variant.id] { selectVariant(id); });
            chips->addWidget(chip);
            m_sizeChips.append(chip);
        }
        sizesLayout->addWidget(chipArea);
        bodyLayout->addWidget(sizes);
    }
    m_extras->setObjectName(QStringLiteral("productOptionsExtras"));
    m_extrasLayout->setContentsMargins(0, 0, 0, 0);
    m_extrasLayout->setSpacing(8);
    m_extrasLayout->addWidget(m_extrasTitle);
    // The section needs its parent before rebuildToppings() sets its visibility; a widget shown
    // without one would open as a window of its own.
    m_extras->setParent(body);
    bodyLayout->addWidget(m_extras);
    bodyLayout->addStretch(1);
    auto *scroll = new DialogScrollArea(card());
    scroll->setWidget(body);

    auto *divider = new QFrame(card());
    divider->setObjectName(QStringLiteral("productOptionsDivider"));
    divider->setFixedHeight(1);
    divider->setStyleSheet(QString(QStringLiteral("#productOptionsDivider { background: %1; border: none; }"))
                               .arg(AppColors::css(AppColors::border)));
    auto *footer = new QHBoxLayout;
    footer->setSpacing(14);
    footer->addWidget(m_price);
    footer->addStretch(1);
    footer->addWidget(m_confirm);

    auto *layout = new QVBoxLayout(card());
    layout->setContentsMargins(22, 22, 22, 20);
    layout->setSpacing(16);
    layout->addLayout(header);
    // The stretch gives spare height to the options alone, so header and footer keep their place
    // while a long list scrolls.
    layout->addWidget(scroll, 1);
    layout->addWidget(divider);
    layout->addLayout(footer);

    // Closing this way leaves m_answer unset, so the dialog answers none.
    connect(close, &QToolButton::clicked, this, [this] { finish(QDialog::Rejected); });
    connect(m_confirm, &QPushButton::clicked, this, &ProductOptionsDialog::confirm);
    setPrimaryButton(m_confirm);
    // Rows must exist before retranslate() can write their names and prices. Its closing refresh()
    // then sets quantities, colours and the total, so the dialog is complete before it is first
    // shown.
    rebuildToppings();
    retranslate();
    m_confirm->setFocus();
}

// The arguments are taken by value because the coroutine outlives the call that starts it: it
// suspends until the dialog has been answered.
QCoro::Task<std::optional<ConfiguredProductLine>> ProductOptionsDialog::show(
    QWidget *context, int channelId, std::optional<ProductVariantEntity> initialVariant, bool pricesIncludeTax,
    MenuProductEntity product, QList<SelectedToppingEntity> initialToppings, bool editing)
{
    // Must run before the product is moved into the dialog, since open() reads its variants.
    std::optional<ProductOptionsSelection> selection =
        ProductOptionsSelection::open(product, channelId, initialVariant, initialToppings);
    if (!selection)
        co_return std::nullopt;
    auto *dialog = new ProductOptionsDialog(hostFor(context), std::move(product), std::move(*selection),
                                            pricesIncludeTax, editing);
    const std::optional<ConfiguredProductLine> answer = co_await presentOrderDialog(dialog);
    co_return answer;
}

// A variant address made only of spaces counts as missing, so the product's picture is used then
// as well.
QString ProductOptionsDialog::pictureUrl() const
{
    const QString variantUrl = optionTrimmedOrEmpty(m_selection.selectedVariant().imageUrl);
    if (!variantUrl.isEmpty())
        return variantUrl;
    return m_product.imageUrl.trimmed();
}

// Comparing ids before and after tells whether the selection accepted the change: an unknown id or
// the current one leaves it as it was, and the rows are kept. Otherwise the rows belong to the old
// variant and have to be replaced, then filled by retranslate().
void ProductOptionsDialog::selectVariant(int variantId)
{
    const int before = m_selection.selectedVariant().id;
    m_selection.selectVariant(variantId);
    if (m_selection.selectedVariant().id == before)
        return;
    rebuildToppings();
    retranslate();
}

// The selection limits the quantity, and refresh() reads back what was really stored. The rows
// stay in place here, which matters because the call comes from a button inside one of them.
void ProductOptionsDialog::setToppingQuantity(int toppingId, int quantity)
{
    m_selection.setToppingQuantity(toppingId, quantity);
    refresh();
}

void ProductOptionsDialog::confirm()
{
    // The answer has to be stored before finish(), because closing is what lets the waiting side
    // read it.
    m_answer = ConfiguredProductLine{m_product, m_selection.selectedVariant(), m_selection.selectedToppings()};
    finish(QDialog::Accepted);
}

QSize ProductOptionsDialog::maximumCardSize(QSize area) const
{
    Q_UNUSED(area);
    return {520, 680};
}

// Replaces all topping rows with those of the selected variant, leaving names, prices and
// quantities blank for retranslate() and refresh(). The old rows are deleted at once, so this must
// not be called from a row's own plus or minus button, which would be destroyed while its click is
// still being handled.
void ProductOptionsDialog::rebuildToppings()
{
    // Deleting a row also removes it from m_extrasLayout and destroys its labels and buttons. The
    // list is cleared next so that no dangling pointers remain.
    qDeleteAll(m_toppingRows);
    m_toppingRows.clear();
    const ProductVariantEntity &variant = m_selection.selectedVariant();
    for (const ProductToppingEntity &topping : variant.toppings) {
        auto *row = new QFrame(m_extras);
        row->setObjectName(QStringLiteral("productOptionsToppingRow"));
        row->setProperty("toppingId", topping.toppingId);
        const QString imageUrl = optionTrimmedOrEmpty(topping.imageUrl);
        QWidget *picture = nullptr;
        if (!imageUrl.isEmpty()) {
            auto *image = new OrderNetworkImage(row);
            image->setCornerRadius(8);
            image->setUrl(imageUrl);
            picture = image;
        } else {
            picture = new AppIcon(QStringLiteral("add"), 24, AppColors::color(AppColors::primary), row);
        }
        // Photo and substitute icon share one name and size, so the texts line up from row to row.
        picture->setObjectName(QStringLiteral("toppingPicture"));
        picture->setFixedSize(44, 44);
        // The object names given to the labels and step buttons must match the ones refresh() and
        // retranslate() look up, as both use the found widget directly.
        QLabel *name = makeLabel(row, QStringLiteral("toppingName"), AppColors::textMain, 14, 700);
        QLabel *price = makeLabel(row, QStringLiteral("toppingPrice"), AppColors::textSecondary, 12);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(name);
        texts->addWidget(price);

        QToolButton *minus = makeStepButton(row, QStringLiteral("toppingMinus"), QStringLiteral("\u2212"));
        QToolButton *plus = makeStepButton(row, QStringLiteral("toppingPlus"), QStringLiteral("+"));
        QLabel *quantity = makeLabel(row, QStringLiteral("toppingQuantity"), AppColors::textMain, 15, 600);
        quantity->setWordWrap(false);
        quantity->setAlignment(Qt::AlignCenter);
        quantity->setMinimumWidth(28);
        const int id = topping.toppingId;
        // The quantity is read at the moment of the click, not when the row is built, so repeated
        // presses add up: 0, 1, 2 and so on up to the maximum.
        connect(minus, &QToolButton::clicked, this,
                [this, id] { setToppingQuantity(id, m_selection.quantityOf(id) - 1); });
        connect(plus, &QToolButton::clicked, this,
                [this, id] { setToppingQuantity(id, m_selection.quantityOf(id) + 1); });

        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(10, 8, 10, 8);
        rowLayout->setSpacing(12);
        rowLayout->addWidget(picture);
        rowLayout->addLayout(texts, 1);
        rowLayout->addWidget(minus);
        rowLayout->addWidget(quantity);
        rowLayout->addWidget(plus);
        m_extrasLayout->addWidget(row);
        m_toppingRows.append(row);
    }
    // Hides the title along with the rows when the variant has no toppings.
    m_extras->setVisible(!variant.toppings.isEmpty());
}

// Redraws what depends on the choice: picture, highlighted chip, row quantities and price. Expects
// m_toppingRows to match the selected variant already.
void ProductOptionsDialog::refresh()
{
    const ProductVariantEntity &variant = m_selection.selectedVariant();
    m_picture->setUrl(pictureUrl());
    for (QPushButton *chip : std::as_const(m_sizeChips))
        chip->setStyleSheet(chipSheet(chip->property("variantId").toInt() == variant.id));
    for (QFrame *row : std::as_const(m_toppingRows)) {
        const int id = row->property("toppingId").toInt();
        const std::optional<ProductToppingEntity> topping = variant.toppingById(id);
        const int quantity = m_selection.quantityOf(id);
        // A topping the variant doesn't offer gets a maximum of 0, which disables plus.
        const int maximum = topping ? topping->maxQuantity : 0;
        row->setStyleSheet(rowSheet(quantity > 0));
        row->findChild<QLabel *>(QStringLiteral("toppingQuantity"))->setText(QString::number(quantity));
        row->findChild<QToolButton *>(QStringLiteral("toppingMinus"))->setEnabled(quantity > 0);
        // A quantity kept from another variant may exceed the maximum. With 5 kept and a maximum
        // of 3, plus is disabled, and pressing minus asks for 4, which the selection lowers to 3.
        row->findChild<QToolButton *>(QStringLiteral("toppingPlus"))->setEnabled(quantity < maximum);
    }
    const QString price = PriceText::money(m_selection.unitPrice());
    m_price->setText(price);
    m_confirm->setText(m_editing ? S::productUpdateWithPrice(price) : S::productAddWithPrice(price));
}

// Writes the texts that depend on the language. The constructor uses it for the first fill and
// selectVariant() for new rows.
void ProductOptionsDialog::retranslate()
{
    m_name->setText(m_product.localizedName(AppLanguage::current()));
    m_taxNote->setText(m_pricesIncludeTax ? S::orderInclTax() : S::orderExclTax());
    if (m_sizeTitle)
        m_sizeTitle->setText(S::productSize());
    for (QPushButton *chip : std::as_const(m_sizeChips)) {
        const int id = chip->property("variantId").toInt();
        for (const ProductVariantEntity &variant : m_selection.variants()) {
            if (variant.id != id)
                continue;
            // A variant without a name of its own shows the product's name. The chip then reads,
            // for example, "Large  $12.50", with the price of the size alone, so changing toppings
            // never alters it.
            const QString name = variant.localizedName(AppLanguage::current()).value_or(m_product.localizedName(AppLanguage::current()));
            chip->setText(QString(name + u"  " + PriceText::money(m_selection.variantPrice(variant))));
            break;
        }
    }
    m_extrasTitle->setText(S::productExtras());
    for (QFrame *row : std::as_const(m_toppingRows)) {
        const std::optional<ProductToppingEntity> topping =
            m_selection.selectedVariant().toppingById(row->property("toppingId").toInt());
        if (!topping)
            continue;
        row->findChild<QLabel *>(QStringLiteral("toppingName"))->setText(topping->localizedName(AppLanguage::current()));
        // A topping priced 1.5 shows "+$1.50", a middle dot and the translated per-item wording.
        row->findChild<QLabel *>(QStringLiteral("toppingPrice"))
            ->setText(QString(u"+" + PriceText::money(topping->price) + u" \u00B7 " + S::productPerItem()));
    }
    // The confirm button's wording is translated too, and refresh() is where it is combined with
    // the price.
    refresh();
}
