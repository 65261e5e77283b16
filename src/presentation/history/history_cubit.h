#pragma once

#include "presentation/history/history_state.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QTimer>

#include <chrono>

class OrdersRepository;

// The order history page: one page of orders at a time, the cards the cashier unfolded with their
// refundable lines, the line selection and one refund at a time. Only the newest page fetch is
// applied; results that arrive after close() are dropped. No operation throws.
class HistoryCubit : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds searchDelay{350};

    // `repository` must outlive every call still running (it is a process-wide service).
    explicit HistoryCubit(OrdersRepository &repository, QObject *parent = nullptr);

    const HistoryState &state() const { return m_state; }
    bool isClosed() const { return m_closed; }

    // Fetches the current page.
    QCoro::Task<> load();
    // Fetches that page when it lies between 1 and the last page.
    QCoro::Task<> goToPage(int page);
    // Keeps the text at once and fetches page 1 with it trimmed once typing pauses for searchDelay.
    void setSearch(const QString &text);
    // Sets, or with none clears, the refund-status filter and fetches page 1.
    QCoro::Task<> setStatus(std::optional<QString> refundStatus);

    // Unfolds (loading its refundable lines when none are held) or folds an order.
    QCoro::Task<> toggleOrder(QString orderNumber);
    void toggleItem(const QString &orderNumber, int orderItemId);
    QCoro::Task<> loadRefundable(QString orderNumber);

    // The held refundable lines still refundable, and unless `all` only the selected ones; in the
    // order of the refundable data.
    QList<RefundableItemEntity> refundTargets(bool all, const QString &orderNumber) const;
    // Refunds the whole remaining quantity of every target. Repeating a refund with the same targets
    // sends the same idempotency key, so the backend records it once.
    QCoro::Task<> refundOrder(bool all, QString orderNumber, QString reason);

    // Stops the search timer; later results are dropped.
    void close();

signals:
    // Emitted on every replacement.
    void stateChanged(const HistoryState &state);

private:
    struct RefundKey
    {
        QString key;
        QString signature;
    };

    QCoro::Task<> fetch(int page);
    void setState(const HistoryState &state);
    HistoryNotice nextNotice(HistoryNoticeCode code, std::optional<QString> message = std::nullopt);

    OrdersRepository &m_repository;
    HistoryState m_state;
    QTimer m_searchTimer;
    int m_fetchSequence = 0;
    int m_noticeSequence = 0;
    bool m_closed = false;
    QHash<QString, RefundKey> m_refundKeys;
};
