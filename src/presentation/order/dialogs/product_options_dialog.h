#pragma once

#include "domain/catalog/menu_product_entity.h"
#include "presentation/order/dialogs/order_dialog.h"
#include "presentation/order/dialogs/product_options_selection.h"

#include <QList>

class FlowLayout;
class OrderNetworkImage;
class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;

// Lets the cashier choose a product's size and extras before it is added, or change them on a line.
class ProductOptionsDialog : public OrderDialog
{
    Q_OBJECT
public:
    using Answer = ConfiguredProductLine;

    ProductOptionsDialog(QWidget *parent, MenuProductEntity product, ProductOptionsSelection selection,
                         bool pricesIncludeTax, bool editing = false);

    // The product with the chosen variant and toppings, or none when closed. A product that offers
    // no variant on the channel answers none at once without a dialog.
    static QCoro::Task<std::optional<ConfiguredProductLine>> show(QWidget *context, int channelId,
                                                                  std::optional<ProductVariantEntity> initialVariant,
                                                                  bool pricesIncludeTax, MenuProductEntity product,
                                                                  QList<SelectedToppingEntity> initialToppings = {},
                                                                  bool editing = false);

    std::optional<ConfiguredProductLine> answer() const { return m_answer; }
    const ProductOptionsSelection &selection() const { return m_selection; }
    // The picture's web address: the selected variant's, else the product's; empty for none.
    QString pictureUrl() const;

    void selectVariant(int variantId);
    void setToppingQuantity(int toppingId, int quantity);
    // Closes answering the product, the selected variant and the selected toppings.
    void confirm();

protected:
    QSize maximumCardSize(QSize area) const override;
    void retranslate() override;

private:
    void rebuildToppings();
    void refresh();

    MenuProductEntity m_product;
    ProductOptionsSelection m_selection;
    bool m_pricesIncludeTax;
    bool m_editing;
    std::optional<ConfiguredProductLine> m_answer;
    OrderNetworkImage *m_picture;
    QLabel *m_name;
    QLabel *m_taxNote;
    QLabel *m_sizeTitle = nullptr;
    QList<QPushButton *> m_sizeChips;
    QWidget *m_extras;
    QVBoxLayout *m_extrasLayout;
    QLabel *m_extrasTitle;
    QList<QFrame *> m_toppingRows;
    QLabel *m_price;
    QPushButton *m_confirm;
};
