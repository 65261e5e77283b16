#pragma once

#include "domain/history/refund_entities.h"
#include "presentation/order/dialogs/order_dialog.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

// Confirms a refund of the given lines and asks for an optional reason. The backend prices it.
class HistoryRefundDialog : public OrderDialog
{
    Q_OBJECT
public:
    using Answer = QString;
    static constexpr int maxReasonLength = 1000;

    HistoryRefundDialog(QWidget *parent, const QList<RefundableItemEntity> &targets);

    // The trimmed reason, or none when cancelled (a press outside counts as cancel).
    static QCoro::Task<std::optional<QString>> show(QWidget *context, QList<RefundableItemEntity> targets);

    std::optional<QString> answer() const { return m_answer; }
    QPlainTextEdit *reasonEdit() const { return m_reason; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    QSize maximumCardSize(QSize area) const override;

private:
    std::optional<QString> m_answer;
    QPlainTextEdit *m_reason;
    QPushButton *m_cancel;
    QPushButton *m_confirm;
};
