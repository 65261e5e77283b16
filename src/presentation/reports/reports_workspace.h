#pragma once

#include "presentation/order/order_layout.h"

#include <QWidget>

class OrderHistoryCubit;
class OrderHistoryPanel;
class OrdersRepository;
class PaymentMethodsRepository;

// The "Reports" destination: its own controller for this visit, loaded at once, and the panel.
// Leaving the destination deletes the workspace, which closes the controller.
class ReportsWorkspace : public QWidget
{
    Q_OBJECT
public:
    ReportsWorkspace(PaymentMethodsRepository &paymentMethods, OrdersRepository &orders, const OrderLayout &layout,
                     QWidget *parent = nullptr);
    ~ReportsWorkspace() override;

    void setOrderLayout(const OrderLayout &layout);
    OrderHistoryCubit &cubit() const { return *m_cubit; }
    OrderHistoryPanel *panel() const { return m_panel; }

private:
    OrderHistoryCubit *m_cubit;
    OrderHistoryPanel *m_panel;
};
