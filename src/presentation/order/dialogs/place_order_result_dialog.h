#pragma once

#include "domain/entities/placed_order_entity.h"
#include "presentation/order/dialogs/order_dialog.h"

#include <QString>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

// Reports how placing an order went. Only its OK button closes it.
class PlaceOrderResultDialog : public OrderDialog
{
    Q_OBJECT
public:
    enum class State { queued, success, failure };

    PlaceOrderResultDialog(QWidget *parent, bool success, bool isQueued = false,
                           std::optional<QString> message = std::nullopt,
                           std::optional<PlacedOrderEntity> order = std::nullopt);

    // Completes when the dialog is closed.
    static QCoro::Task<void> show(QWidget *context, bool success, bool isQueued = false,
                                  std::optional<QString> message = std::nullopt,
                                  std::optional<PlacedOrderEntity> order = std::nullopt);

    // A queued order is reported as queued even though it carries the success flag.
    static State stateFor(bool success, bool isQueued);
    State state() const { return m_state; }
    QRgb accent() const;

protected:
    void retranslate() override;

private:
    // A caption and its value on one line; gives the caption (the value is named `objectName`).
    QLabel *addRow(const QString &objectName, const QString &value, int valueSize, int valueWeight);

    State m_state;
    std::optional<QString> m_message;
    std::optional<PlacedOrderEntity> m_order;
    QLabel *m_title = nullptr;
    QLabel *m_queuedMessage = nullptr;
    QLabel *m_failureMessage = nullptr;
    QLabel *m_pill = nullptr;
    // Captions of the rows, each beside its value; absent rows stay null.
    QLabel *m_statusCaption = nullptr;
    QLabel *m_orderCaption = nullptr;
    QLabel *m_subtotalCaption = nullptr;
    QLabel *m_discountCaption = nullptr;
    QLabel *m_totalCaption = nullptr;
    QPushButton *m_ok = nullptr;
    QVBoxLayout *m_rows = nullptr;
};
