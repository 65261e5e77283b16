#include "data/repositories/orders_repository_impl.h"

#include "core/logging/audit_trail.h"
#include "core/logging/log_categories.h"
#include "core/network/no_internet_exception.h"
#include "core/network/remote_api_exception.h"
#include "core/no_internet/no_internet_controller.h"
#include "core/utils/uuid_v4.h"

#include <QCoroFuture>
#include <QPromise>

#include <algorithm>
#include <chrono>
#include <exception>

namespace {

// The payment to send: its amount defaults to the order total.
std::optional<PlaceOrderPaymentRequest> paymentWithAmount(const PlaceOrderRequest &request)
{
    std::optional<PlaceOrderPaymentRequest> payment = request.payment;
    if (payment && !payment->amount)
        payment->amount = request.total;
    return payment;
}

// Statuses that say the backend cannot take orders right now (or not from this session): going on
// with the queue would only pile up attempts.
bool stopsUpload(int status)
{
    return status == 0 || status == 401 || status == 403 || status == 408 || status == 429 || status >= 500;
}

// The backend refused this order for good: sending it again would be refused again.
bool refusesForGood(int status)
{
    return status >= 400 && status <= 499 && status != 401 && status != 403 && status != 408 && status != 429;
}

QString httpReason(int status)
{
    return QStringLiteral("HTTP ") + QString::number(status);
}

struct UploadSources
{
    std::shared_ptr<OrdersRemoteDataSource> remote;
    std::shared_ptr<PendingOrdersLocalDataSource> pending;
    std::shared_ptr<OrderInvoicesLocalDataSource> invoices;
    // The session uploading: only its company's and branch's rows go.
    PendingOrderOwner uploader;
};

QCoro::Task<> markBatch(std::shared_ptr<PendingOrdersLocalDataSource> pending, QList<PendingOrderEntity> batch,
                        QString reason)
{
    for (const PendingOrderEntity &order : batch)
        co_await pending->markAttempt(order.attempts + 1, order.id, reason);
}

QCoro::Task<bool> uploadBatch(UploadSources sources, QList<PendingOrderEntity> batch);

// A batch refused as a whole may hold one bad order among good ones: its halves go again, down to
// single orders, so the good ones pass and the bad one is refused alone.
QCoro::Task<bool> uploadHalves(UploadSources sources, QList<PendingOrderEntity> batch)
{
    const qsizetype half = batch.size() / 2;
    const bool goOn = co_await uploadBatch(sources, batch.mid(0, half));
    if (!goOn)
        co_return false;
    co_return co_await uploadBatch(sources, batch.mid(half));
}

// Sends one batch and settles its rows; answers whether the upload goes on with the next batch.
QCoro::Task<bool> uploadBatch(UploadSources sources, QList<PendingOrderEntity> batch)
{
    QList<KeyedPlaceOrderRequest> keyed;
    keyed.reserve(batch.size());
    for (const PendingOrderEntity &order : batch)
        keyed.append({order.idempotencyKey, order.request});

    enum class Failure { none, offline, remote, other };
    Failure failure = Failure::none;
    int failedStatus = 0;
    QString failedReason;
    try {
        const QList<BulkPlaceOrderResult> results = co_await sources.remote->placeOrdersBulk(std::move(keyed));
        // Results pair with rows by position. An answer of another length cannot be paired with
        // certainty (a lost or extra element shifts the rest), so no row is settled by it: the whole
        // batch gets an attempt and waits for the next run, where the same keys settle it.
        if (results.size() != batch.size()) {
            const QString reason = QStringLiteral("The answer held %1 results for %2 orders")
                                       .arg(results.size())
                                       .arg(batch.size());
            qCWarning(lcSync).noquote() << "Upload stopped:" << reason;
            co_await markBatch(sources.pending, batch, reason);
            co_return false;
        }
        for (qsizetype i = 0; i < results.size(); ++i) {
            const BulkPlaceOrderResult &result = results.at(i);
            const PendingOrderEntity &order = batch.at(i);
            if (result.success) {
                if (result.order)
                    co_await sources.invoices->save(result.order->eInvoice, result.order->id);
                co_await sources.pending->deleteOrder(order.id);
                continue;
            }
            const QString reason = result.message.value_or(httpReason(result.status));
            qCWarning(lcSync).noquote() << "Queued order" << order.id << "refused with status" << result.status
                                        << "-" << reason;
            co_await sources.pending->markAttempt(order.attempts + 1, order.id, reason);
            // Refused for good: set aside with its reason, so it no longer waits in front of the others.
            if (refusesForGood(result.status)) {
                AuditTrail::record(QStringLiteral("order refused"),
                                   QStringLiteral("key=") + order.id + QStringLiteral(" reason=") + AuditTrail::quoted(reason));
                co_await sources.pending->setState(order.id, PendingOrderState::refused, reason);
                continue;
            }
            // An answer without a status says nothing about the backend as a whole: the order stays
            // queued and the ones behind it still go.
            if (result.status != 0 && stopsUpload(result.status))
                co_return false;
        }
        co_return true;
    } catch (const NoInternetException &) {
        failure = Failure::offline;
    } catch (const RemoteApiException &error) {
        failure = Failure::remote;
        failedStatus = error.statusCode();
        failedReason = error.message().value_or(httpReason(error.statusCode()));
    } catch (const std::exception &error) {
        failure = Failure::other;
        failedReason = QString::fromUtf8(error.what());
    } catch (...) {
        failure = Failure::other;
        failedReason = QStringLiteral("Unknown error");
    }

    // Offline: nothing reached the backend, so no attempt is counted.
    if (failure == Failure::offline) {
        qCInfo(lcSync) << "Upload stopped: no connection";
        co_return false;
    }
    qCWarning(lcSync).noquote() << "Upload of" << batch.size() << "queued orders failed with status" << failedStatus
                                << "-" << failedReason;
    // A whole-batch refusal (a 4xx, or an envelope without success) of several orders: try them in halves.
    const bool refusedAsAWhole = failure == Failure::remote && (refusesForGood(failedStatus) || failedStatus == 0);
    if (refusedAsAWhole && batch.size() > 1)
        co_return co_await uploadHalves(sources, batch);
    co_await markBatch(sources.pending, batch, failedReason);
    if (refusedAsAWhole && refusesForGood(failedStatus)) {
        AuditTrail::record(QStringLiteral("order refused"), QStringLiteral("key=") + batch.constFirst().id
                                                                + QStringLiteral(" reason=") + AuditTrail::quoted(failedReason));
        co_await sources.pending->setState(batch.constFirst().id, PendingOrderState::refused, failedReason);
        co_return true;
    }
    // One order whose answer said nothing definite stays queued; the others still go.
    if (refusedAsAWhole)
        co_return true;
    co_return failure == Failure::remote && !stopsUpload(failedStatus);
}

QCoro::Task<> uploadQueue(UploadSources sources)
{
    const QList<PendingOrderRow> rows = co_await sources.pending->getAll();
    // A row that cannot be read must not hold back the orders behind it: it gets an attempt with
    // the reason and stays queued; the others go out.
    QList<PendingOrderEntity> readable;
    readable.reserve(rows.size());
    int othersRows = 0;
    for (const PendingOrderRow &row : rows) {
        if (row.order) {
            // An order being sent live right now, or refused for good, is not uploaded; nor one of
            // another company or branch, which this session's token would post to the wrong place.
            if (row.order->state != PendingOrderState::queued)
                continue;
            if (row.order->owner.uploadableBy(sources.uploader))
                readable.append(*row.order);
            else
                ++othersRows;
            continue;
        }
        qCWarning(lcSync).noquote() << "Queued row" << row.rowId << "cannot be read:" << row.readError;
        co_await sources.pending->markRowAttempt(row.rowId, row.attempts + 1, row.readError);
    }

    if (othersRows > 0)
        qCInfo(lcSync) << othersRows << "queued order(s) of another company or branch wait for a session of theirs";
    for (qsizetype start = 0; start < readable.size(); start += OrdersRepositoryImpl::uploadBatchSize) {
        const bool goOn = co_await uploadBatch(sources, readable.mid(start, OrdersRepositoryImpl::uploadBatchSize));
        if (!goOn)
            co_return;
    }
}

// Runs detached so that every caller, the first included, only waits on the shared outcome.
QCoro::Task<> runUpload(UploadSources sources, std::shared_ptr<std::optional<QFuture<void>>> slot,
                        std::shared_ptr<QPromise<void>> promise)
{
    std::exception_ptr failure;
    try {
        co_await uploadQueue(std::move(sources));
    } catch (const std::exception &error) {
        qCWarning(lcSync) << "Upload failed:" << error.what();
        failure = std::current_exception();
    } catch (...) {
        qCWarning(lcSync) << "Upload failed";
        failure = std::current_exception();
    }
    // Forget the run before waking the callers, so one that syncs again at once starts afresh.
    slot->reset();
    if (failure)
        promise->setException(failure);
    promise->finish();
}

} // namespace

OrdersRepositoryImpl::OrdersRepositoryImpl(std::shared_ptr<OrdersRemoteDataSource> remote,
                                           std::shared_ptr<PendingOrdersLocalDataSource> pending,
                                           std::shared_ptr<OrderInvoicesLocalDataSource> invoices,
                                           std::function<bool()> isConnected)
    : m_remote(std::move(remote))
    , m_pending(std::move(pending))
    , m_invoices(std::move(invoices))
    , m_isConnected(std::move(isConnected))
{
}

OrdersRepositoryImpl::OrdersRepositoryImpl(std::shared_ptr<OrdersRemoteDataSource> remote,
                                           std::shared_ptr<PendingOrdersLocalDataSource> pending,
                                           std::shared_ptr<OrderInvoicesLocalDataSource> invoices,
                                           const NoInternetController &connectivity)
    : OrdersRepositoryImpl(std::move(remote), std::move(pending), std::move(invoices),
                           [controller = &connectivity]() { return controller->isConnected(); })
{
}

PlaceOrderRequest OrdersRepositoryImpl::prepareLiveOrder(PlaceOrderRequest request) const
{
    return request.copyWith(paymentWithAmount(request), !m_isConnected(),
                            request.placedAt.value_or(PlaceOrderRequest::formatPlacedAt(std::chrono::system_clock::now())));
}

QCoro::Task<PlacedOrderEntity> OrdersRepositoryImpl::placeLiveOrder(PlaceOrderRequest request,
                                                                    std::optional<QString> idempotencyKey)
{
    const PlaceOrderRequest toSend = request.placedAt ? request.copyWith(paymentWithAmount(request), request.placedOffline)
                                                      : prepareLiveOrder(request);
    // Without a key from the caller every attempt is a new order as far as the backend is concerned.
    const QString key = idempotencyKey && !idempotencyKey->isEmpty() ? *idempotencyKey : UuidV4::generate();

    // Keep what the coroutine needs after the await on its own frame.
    const std::shared_ptr<OrderInvoicesLocalDataSource> invoices = m_invoices;
    const PlacedOrderEntity placed = co_await m_remote->placeLiveOrder(key, toSend);
    // The backend has the order: a local write failing now must not make it look unplaced (a retry
    // would place it again). The receipt still gets the e-invoice from the answer.
    try {
        co_await invoices->save(placed.eInvoice, placed.id);
    } catch (const std::exception &error) {
        qCWarning(lcDb) << "E-invoice of order" << placed.id << "not kept:" << error.what();
    }
    co_return placed;
}

QCoro::Task<std::optional<EInvoiceEntity>> OrdersRepositoryImpl::findOrderInvoice(QString orderId)
{
    co_return co_await m_invoices->find(std::move(orderId));
}

QCoro::Task<> OrdersRepositoryImpl::enqueueOfflineOrder(bool placedOffline, PlaceOrderRequest request,
                                                        std::optional<QString> idempotencyKey)
{
    // The queued copy keeps its key for every upload of it: the failed live attempt's key when given.
    const QString key = idempotencyKey && !idempotencyKey->isEmpty() ? *idempotencyKey : UuidV4::generate();
    const auto now = std::chrono::system_clock::now();
    const qint64 nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    PendingOrderEntity order{
        .id = key,
        .idempotencyKey = key,
        .request = request.copyWith(paymentWithAmount(request), placedOffline, PlaceOrderRequest::formatPlacedAt(now)),
        .createdAt = QDateTime::fromMSecsSinceEpoch(nowMs, Qt::UTC),
        .attempts = 0,
        .lastError = std::nullopt,
        .placedBy = m_placedBy ? m_placedBy() : std::nullopt,
        .state = PendingOrderState::queued,
        .owner = currentOwner(),
    };
    AuditTrail::record(QStringLiteral("order queued"), QStringLiteral("key=") + key + QStringLiteral(" total=")
                                                           + QString::number(order.request.total, 'f', 2)
                                                           + (placedOffline ? QStringLiteral(" offline") : QStringLiteral(" not placed live")));
    return m_pending->upsert(std::move(order));
}

PendingOrderEntity OrdersRepositoryImpl::sentOrderRow(const PlaceOrderRequest &sent, const QString &idempotencyKey,
                                                      PendingOrderState state) const
{
    const auto now = std::chrono::system_clock::now();
    const qint64 nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    const QString key = idempotencyKey.isEmpty() ? UuidV4::generate() : idempotencyKey;
    // The body as it went out; only what a caller left unprepared is filled in.
    PlaceOrderRequest request = sent.copyWith(paymentWithAmount(sent), sent.placedOffline,
                                              sent.placedAt.value_or(PlaceOrderRequest::formatPlacedAt(now)));
    return PendingOrderEntity{
        .id = key,
        .idempotencyKey = key,
        .request = std::move(request),
        .createdAt = QDateTime::fromMSecsSinceEpoch(nowMs, Qt::UTC),
        .attempts = 0,
        .lastError = std::nullopt,
        .placedBy = m_placedBy ? m_placedBy() : std::nullopt,
        .state = state,
        .owner = currentOwner(),
    };
}

QCoro::Task<> OrdersRepositoryImpl::enqueueSentOrder(PlaceOrderRequest sent, QString idempotencyKey)
{
    AuditTrail::record(QStringLiteral("order queued"), QStringLiteral("key=") + idempotencyKey + QStringLiteral(" answer unknown"));
    return m_pending->upsert(sentOrderRow(sent, idempotencyKey, PendingOrderState::queued));
}

QCoro::Task<> OrdersRepositoryImpl::journalLiveOrder(PlaceOrderRequest prepared, QString idempotencyKey,
                                                     QString printJob)
{
    return m_pending->journal(sentOrderRow(prepared, idempotencyKey, PendingOrderState::inFlight), std::move(printJob));
}

QCoro::Task<> OrdersRepositoryImpl::settleLiveOrder(QString idempotencyKey, LiveOrderSettlement settlement,
                                                    std::optional<QString> orderId)
{
    switch (settlement) {
    case LiveOrderSettlement::queued:
        AuditTrail::record(QStringLiteral("order queued"), QStringLiteral("key=") + idempotencyKey + QStringLiteral(" answer unknown"));
        return m_pending->setState(std::move(idempotencyKey), PendingOrderState::queued, std::nullopt);
    case LiveOrderSettlement::placed:
        return m_pending->settlePlaced(std::move(idempotencyKey), std::move(orderId));
    case LiveOrderSettlement::refused:
        break;
    }
    return m_pending->settleRefused(std::move(idempotencyKey));
}

QCoro::Task<> OrdersRepositoryImpl::markOrderPrinted(QString idempotencyKey)
{
    return m_pending->deletePrint(std::move(idempotencyKey));
}

QCoro::Task<QList<UnprintedOrderEntity>> OrdersRepositoryImpl::unprintedOrders()
{
    const PendingOrderOwner session = currentOwner();
    const std::shared_ptr<PendingOrdersLocalDataSource> pending = m_pending;
    QList<UnprintedOrderEntity> missed = co_await pending->missedPrints();
    // Another branch's kitchen is not this one's: those wait for a session of theirs.
    missed.removeIf([&session](const UnprintedOrderEntity &order) { return !order.owner.uploadableBy(session); });
    co_return missed;
}

QCoro::Task<> OrdersRepositoryImpl::dismissUnprintedOrder(QString idempotencyKey)
{
    AuditTrail::record(QStringLiteral("unprinted order dismissed"),
                       QStringLiteral("key=") + idempotencyKey + QStringLiteral(" (tickets not printed)"));
    return m_pending->deletePrint(std::move(idempotencyKey));
}

PendingOrderOwner OrdersRepositoryImpl::currentOwner() const
{
    return m_owner ? m_owner() : PendingOrderOwner{};
}

QCoro::Task<int> OrdersRepositoryImpl::pendingOrdersCount()
{
    // Without owners on record every row counts, as the table says.
    if (!m_owner)
        co_return co_await m_pending->count();
    const PendingOrderOwner session = currentOwner();
    const std::shared_ptr<PendingOrdersLocalDataSource> pending = m_pending;
    const QList<PendingOrderRow> rows = co_await pending->getAll();
    int count = 0;
    for (const PendingOrderRow &row : rows) {
        // An unreadable row still waits here, so it is counted; other branches' rows are not this till's to send.
        if (!row.order)
            ++count;
        else if (row.order->state != PendingOrderState::inFlight && row.order->state != PendingOrderState::setAside
                 && row.order->owner.uploadableBy(session))
            ++count;
    }
    co_return count;
}

QCoro::Task<QList<WaitingOrderEntity>> OrdersRepositoryImpl::waitingOrders()
{
    const PendingOrderOwner session = currentOwner();
    const std::shared_ptr<PendingOrdersLocalDataSource> pending = m_pending;
    const QList<PendingOrderRow> rows = co_await pending->getAll();
    QList<WaitingOrderEntity> waiting;
    for (const PendingOrderRow &row : rows) {
        if (row.order && row.order->state != PendingOrderState::setAside)
            waiting.append(WaitingOrderEntity{*row.order, row.order->owner.uploadableBy(session)});
    }
    co_return waiting;
}

QCoro::Task<> OrdersRepositoryImpl::requeueRefusedOrder(QString id)
{
    AuditTrail::record(QStringLiteral("refused order queued again"), QStringLiteral("key=") + id);
    return m_pending->setState(std::move(id), PendingOrderState::queued, std::nullopt);
}

QCoro::Task<> OrdersRepositoryImpl::setRefusedOrderAside(QString id)
{
    AuditTrail::record(QStringLiteral("refused order set aside"), QStringLiteral("key=") + id + QStringLiteral(" (kept on disk, never sent)"));
    return m_pending->setState(std::move(id), PendingOrderState::setAside, std::nullopt);
}

QCoro::Task<> OrdersRepositoryImpl::syncPendingOrders()
{
    QFuture<void> upload;
    if (*m_upload) {
        upload = **m_upload;
    } else {
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        upload = promise->future();
        *m_upload = upload;
        runUpload(UploadSources{m_remote, m_pending, m_invoices, currentOwner()}, m_upload, promise);
    }
    co_await upload;
}

QCoro::Task<OrderHistoryPageEntity> OrdersRepositoryImpl::getOrderHistory(int page, std::optional<QString> search,
                                                                          std::optional<QString> refundStatus,
                                                                          std::optional<QDate> dateFrom,
                                                                          std::optional<QDate> dateTo,
                                                                          std::optional<int> paymentMethodId)
{
    std::shared_ptr<OrderInvoicesLocalDataSource> invoices = m_invoices;
    OrderHistoryPageEntity result = co_await m_remote->getOrderHistory(page, std::move(search), std::move(refundStatus),
                                                                       dateFrom, dateTo, paymentMethodId);
    // The page is the backend's answer; keeping its e-invoices for reprints is a convenience that a
    // full disk must not turn into "history cannot be loaded".
    try {
        for (const OrderHistoryOrderEntity &order : result.orders)
            co_await invoices->save(order.eInvoice, order.reference());
    } catch (const std::exception &error) {
        qCWarning(lcDb) << "The e-invoices of a history page were not kept:" << error.what();
    }
    co_return result;
}

QCoro::Task<RefundableOrderEntity> OrdersRepositoryImpl::getRefundableItems(QString orderReference)
{
    return m_remote->getRefundableItems(std::move(orderReference));
}

QCoro::Task<RecordedRefundEntity> OrdersRepositoryImpl::recordRefund(QString idempotencyKey,
                                                                     QList<RefundLineInput> lines,
                                                                     QString orderReference,
                                                                     std::optional<int> paymentMethodId,
                                                                     QString reason)
{
    return m_remote->recordRefund(std::move(idempotencyKey), std::move(lines), std::move(orderReference),
                                  paymentMethodId, std::move(reason));
}
