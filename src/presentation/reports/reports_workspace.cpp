/*
 * Ties one order-history controller to the panel that shows it, and starts the first load only
 * when both exist.
 */
#include "presentation/reports/reports_workspace.h"

#include "presentation/reports/order_history_cubit.h"
#include "presentation/reports/order_history_panel.h"

#include <QVBoxLayout>

ReportsWorkspace::ReportsWorkspace(PaymentMethodsRepository &paymentMethods, OrdersRepository &orders,
                                   const OrderLayout &layout, QWidget *parent)
    : QWidget(parent), m_cubit(new OrderHistoryCubit(paymentMethods, orders, this))
{
    setObjectName(QStringLiteral("reportsWorkspace"));
    m_panel = new OrderHistoryPanel(*m_cubit, orders, layout, this);
    auto *layoutBox = new QVBoxLayout(this);
    layoutBox->setContentsMargins(0, 0, 0, 0);
    layoutBox->addWidget(m_panel);
    m_cubit->load();
}

ReportsWorkspace::~ReportsWorkspace()
{
    // A destructor body runs before QWidget deletes its children, so the cubit is still alive here
    // and can be closed in order.
    m_cubit->close();
}

void ReportsWorkspace::setOrderLayout(const OrderLayout &layout)
{
    m_panel->setOrderLayout(layout);
}
