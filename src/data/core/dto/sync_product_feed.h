#pragma once

#include "data/core/dto/sync_product_dto.h"

#include <QList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>

// The products of a sync answer handed from the reader's thread to the writer's while the reader is
// still reading, so reading and writing overlap. All created products come before the updated ones.
class SyncProductFeed
{
public:
    struct Batch
    {
        bool updated = false; // from the "updated" list, else "created"
        QList<SyncProductDto> products;
    };

    // How many products each list holds, known before the first is read.
    SyncProductFeed(qsizetype createdCount, qsizetype updatedCount)
        : m_createdCount(createdCount), m_updatedCount(updatedCount)
    {
    }

    qsizetype createdCount() const { return m_createdCount; }
    qsizetype updatedCount() const { return m_updatedCount; }

    // Reader side. Waits while `maxQueued` batches are waiting for the writer, so a reader faster than
    // the writer does not hold the whole answer decoded at once.
    void push(Batch batch);
    // As push, but gives up after `patience` without room, leaving `batch` as it was.
    bool tryPush(Batch &batch, std::chrono::milliseconds patience);
    void finish();
    void fail(std::exception_ptr failure);
    // The writer stopped taking batches: the reader may stop reading.
    bool abandoned() const { return m_abandoned.load(std::memory_order_relaxed); }

    // Writer side: the next batch, waiting for it; none once everything was handed over. Rethrows the
    // reader's failure.
    std::optional<Batch> next();
    void abandon();

    static constexpr std::size_t maxQueued = 8;

private:
    const qsizetype m_createdCount;
    const qsizetype m_updatedCount;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::condition_variable m_space;
    std::deque<Batch> m_batches;
    bool m_finished = false;
    std::exception_ptr m_failure;
    std::atomic<bool> m_abandoned{false};
};
