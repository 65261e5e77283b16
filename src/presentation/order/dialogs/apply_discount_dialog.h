#pragma once

#include "domain/pricing/applied_discount.h"
#include "presentation/order/dialogs/discount_selection.h"
#include "presentation/order/dialogs/order_dialog.h"

#include <QList>

#include <memory>

class AppButton;
class AppLoading;
class AuthSessionHolder;
class DiscountsRepository;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// Lets the cashier pick one of the backend's discounts or type a custom percentage for the order.
class ApplyDiscountDialog : public OrderDialog
{
    Q_OBJECT
public:
    using Answer = AppliedDiscount;

    // Starts downloading the discounts at once when the from-list permission is held.
    ApplyDiscountDialog(QWidget *parent, bool fromListAllowed, bool customAllowed,
                        std::shared_ptr<DiscountsRepository> repository, std::optional<AppliedDiscount> current);

    // The chosen discount, or none when closed. The permissions are read from `session` now; with
    // neither of them no dialog opens. `current` is none when the order has no discount.
    static QCoro::Task<std::optional<AppliedDiscount>> show(QWidget *context, const AuthSessionHolder *session,
                                                            std::shared_ptr<DiscountsRepository> repository,
                                                            std::optional<AppliedDiscount> current);

    std::optional<AppliedDiscount> answer() const { return m_answer; }
    const DiscountSelection &selection() const { return m_selection; }
    // The tiles of the backend's discounts in the order received ("discountId" property each).
    const QList<QPushButton *> &discountTiles() const { return m_tiles; }
    QLineEdit *customField() const { return m_customField; }

    void selectDiscount(int discountId);
    void selectCustom();
    // Save changes and Apply: closes with the choice when it gives a discount, else stays open.
    void submit();

protected:
    QSize maximumCardSize(QSize area) const override;
    void retranslate() override;

private:
    QCoro::Task<void> loadDiscounts();
    void rebuildTiles();
    void refresh();

    DiscountSelection m_selection;
    std::shared_ptr<DiscountsRepository> m_repository;
    std::optional<AppliedDiscount> m_answer;
    QLabel *m_title;
    QToolButton *m_close;
    AppLoading *m_spinner;
    QVBoxLayout *m_tileList;
    QList<QPushButton *> m_tiles;
    QPushButton *m_customTile = nullptr;
    QWidget *m_customRow;
    QLineEdit *m_customField;
    QPushButton *m_apply;
    AppButton *m_save;
};
