#pragma once

#include "presentation/order/dialogs/order_dialog.h"

#include <QString>

class DialogTextField;
class QLabel;
class QPushButton;

// What the miscellaneous item dialog answers.
struct MiscItemEntry
{
    QString name;
    double price = 0.0;

    friend bool operator==(const MiscItemEntry &, const MiscItemEntry &) = default;
};

// Asks for the name and price of a miscellaneous (open-price) item on this order.
class MiscItemDialog : public OrderDialog
{
    Q_OBJECT
public:
    using Answer = MiscItemEntry;

    MiscItemDialog(QWidget *parent, QString productName, bool pricesIncludeTax);

    // The trimmed name and the price, or none when cancelled.
    static QCoro::Task<std::optional<MiscItemEntry>> show(QWidget *context, QString productName, bool pricesIncludeTax);

    std::optional<MiscItemEntry> answer() const { return m_answer; }
    // Add and Enter in the price field: closes when both fields are valid, else shows why under them.
    void submit();

protected:
    void retranslate() override;

private:
    bool m_pricesIncludeTax;
    bool m_nameError = false;
    bool m_priceError = false;
    std::optional<MiscItemEntry> m_answer;
    QLabel *m_title;
    QLabel *m_subtitle;
    DialogTextField *m_name;
    DialogTextField *m_price;
    QPushButton *m_cancel;
    QPushButton *m_add;
};
