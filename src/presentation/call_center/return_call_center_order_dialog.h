#pragma once

#include "presentation/order/dialogs/order_dialog.h"

#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// Asks why the branch cannot take a call-center order.
class ReturnCallCenterOrderDialog : public OrderDialog
{
    Q_OBJECT
public:
    using Answer = QString;
    static constexpr int maxReasonLength = 500;

    explicit ReturnCallCenterOrderDialog(QWidget *parent);

    // The trimmed reason, or none when cancelled.
    static QCoro::Task<std::optional<QString>> show(QWidget *context);

    std::optional<QString> answer() const { return m_answer; }
    QPlainTextEdit *reasonField() const { return m_reason; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    QSize maximumCardSize(QSize area) const override;
    void retranslate() override;

private:
    void onTextChanged();
    void submit();

    std::optional<QString> m_answer;
    QLabel *m_title;
    QLabel *m_subtitle;
    QPlainTextEdit *m_reason;
    QPushButton *m_cancel;
    QPushButton *m_confirm;
};

// The return dialog over the window of `context`.
inline QCoro::Task<std::optional<QString>> showReturnCallCenterOrderDialog(QWidget *context)
{
    return ReturnCallCenterOrderDialog::show(context);
}
