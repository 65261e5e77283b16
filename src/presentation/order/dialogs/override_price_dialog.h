#pragma once

#include "presentation/order/dialogs/order_dialog.h"

class DialogTextField;
class QLabel;
class QPushButton;

// Asks for a new unit price of one cart line.
class OverridePriceDialog : public OrderDialog
{
    Q_OBJECT
public:
    using Answer = double;

    OverridePriceDialog(QWidget *parent, QString orderName, bool pricesIncludeTax, double currentUnitPrice);

    // The new price, or none when cancelled.
    static QCoro::Task<std::optional<double>> show(QWidget *context, QString orderName, bool pricesIncludeTax,
                                                   double currentUnitPrice);

    std::optional<double> answer() const { return m_answer; }
    // Save and Enter: closes with the price when it is valid, else shows why under the field.
    void submit();

protected:
    void retranslate() override;

private:
    bool m_pricesIncludeTax;
    bool m_showsError = false;
    std::optional<double> m_answer;
    QLabel *m_title;
    QLabel *m_subtitle;
    DialogTextField *m_price;
    QPushButton *m_cancel;
    QPushButton *m_save;
};
