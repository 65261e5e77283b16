#pragma once

#include "presentation/order/dialogs/order_dialog.h"

#include <QString>

class DialogTextField;
class QLabel;
class QPushButton;

// Asks for the name the cart is saved (kept in its list) or held (removed when opened) under.
class HoldOrderNameDialog : public OrderDialog
{
    Q_OBJECT
public:
    using Answer = QString;

    // `temporary` is the hold flow; otherwise the save flow.
    explicit HoldOrderNameDialog(QWidget *parent, bool temporary = false);

    // The trimmed name, or none when cancelled. Whether the name is taken is not checked here.
    static QCoro::Task<std::optional<QString>> show(QWidget *context, bool temporary = false);

    std::optional<QString> answer() const { return m_answer; }
    // Confirm and Enter: closes with the trimmed name unless it is empty.
    void submit();

protected:
    QSize maximumCardSize(QSize area) const override;
    void retranslate() override;

private:
    bool m_temporary;
    bool m_showsError = false;
    std::optional<QString> m_answer;
    QLabel *m_title;
    QLabel *m_subtitle;
    DialogTextField *m_name;
    QPushButton *m_cancel;
    QPushButton *m_confirm;
};
