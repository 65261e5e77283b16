#pragma once

#include "data/core/api/call_center_api.h"
#include "data/datasources/call_center_remote_data_source.h"

class ApiException;

// The call-center endpoints. Order calls turn a 409 into CallCenterConflictException (with the
// backend's current status and version) and a 404 into CallCenterNotFoundException; every other
// failure becomes NoInternetException or RemoteApiException.
class ApiCallCenterRemoteDataSource : public CallCenterRemoteDataSource
{
public:
    explicit ApiCallCenterRemoteDataSource(CallCenterApi api) : m_api(api) {}

    // Both need a successful envelope with data.
    QCoro::Task<CallCenterRealtimeSettings> getRealtimeSettings() override;
    QCoro::Task<CallCenterIncomingPage> getIncoming(QString updatedSince) override;
    // Each needs an order with a non-empty id in the data, whatever the envelope's "success" says.
    QCoro::Task<CallCenterOrderEntity> getOrder(QString id) override;
    QCoro::Task<CallCenterOrderEntity> acceptOrder(QString id, int version) override;
    QCoro::Task<CallCenterOrderEntity> rejectOrder(QString id, QString reason) override;
    // Only the first result counts: its order (none when it came without one), or its failure.
    QCoro::Task<std::optional<PlacedOrderEntity>> placeOrder(QString idempotencyKey, CallCenterOrderEntity order,
                                                             int paymentMethodId) override;

    // The failure an order call ends with.
    [[noreturn]] static void throwMapped(const ApiException &error);

private:
    CallCenterApi m_api;
};
