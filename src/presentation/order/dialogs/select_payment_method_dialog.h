#pragma once

#include "domain/entities/payment_method_entity.h"
#include "presentation/order/dialogs/order_dialog.h"

#include <QList>

class QLabel;
class QPushButton;

// Asks how a normal-channel order is paid.
class SelectPaymentMethodDialog : public OrderDialog
{
    Q_OBJECT
public:
    using Answer = PaymentMethodEntity;

    // `methods` must not be empty; the first one starts selected.
    SelectPaymentMethodDialog(QWidget *parent, QList<PaymentMethodEntity> methods);

    // The chosen method, or none when cancelled. An empty list answers none without a dialog.
    static QCoro::Task<std::optional<PaymentMethodEntity>> show(QWidget *context, QList<PaymentMethodEntity> methods);

    std::optional<PaymentMethodEntity> answer() const { return m_answer; }
    std::optional<int> selectedId() const { return m_selectedId; }
    // The option cards in the given order; each carries its method's id in the "methodId" property.
    const QList<QPushButton *> &optionCards() const { return m_cards; }
    void select(int methodId);
    // Continue: closes with the method whose id is selected.
    void confirm();

protected:
    QSize maximumCardSize(QSize area) const override;
    void retranslate() override;

private:
    void refreshCards();

    QList<PaymentMethodEntity> m_methods;
    std::optional<int> m_selectedId;
    std::optional<PaymentMethodEntity> m_answer;
    QList<QPushButton *> m_cards;
    QLabel *m_title;
    QLabel *m_subtitle;
    QPushButton *m_cancel;
    QPushButton *m_continue;
};
