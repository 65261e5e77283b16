/*
 * A bounded queue between two threads, guarded by one mutex. The reader adds batches and ends with
 * finish() or fail(); the writer takes them in arrival order through next() until it gives none or
 * throws. m_ready wakes the writer, m_space a reader that waits for room.
 */
#include "data/core/dto/sync_product_feed.h"

void SyncProductFeed::push(Batch batch)
{
    while (!tryPush(batch, std::chrono::hours(1))) {
    }
}

bool SyncProductFeed::tryPush(Batch &batch, std::chrono::milliseconds patience)
{
    {
        std::unique_lock lock(m_mutex);
        const bool room = m_space.wait_for(lock, patience, [this] {
            return m_batches.size() < maxQueued || m_abandoned.load(std::memory_order_relaxed);
        });
        if (!room)
            return false;
        // After abandon() the batch is not queued, yet the result is true, so push() leaves its
        // loop instead of waiting again.
        if (!m_abandoned.load(std::memory_order_relaxed))
            m_batches.push_back(std::move(batch));
    }
    m_ready.notify_one();
    return true;
}

void SyncProductFeed::finish()
{
    {
        const std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_ready.notify_one();
}

void SyncProductFeed::fail(std::exception_ptr failure)
{
    {
        const std::lock_guard lock(m_mutex);
        m_failure = std::move(failure);
        m_finished = true;
    }
    m_ready.notify_one();
}

std::optional<SyncProductFeed::Batch> SyncProductFeed::next()
{
    std::unique_lock lock(m_mutex);
    m_ready.wait(lock, [this] { return !m_batches.empty() || m_finished; });
    // Checked before the queue, so a failure overtakes waiting batches: with three queued, the
    // next call throws and none of them is delivered.
    if (m_failure)
        std::rethrow_exception(m_failure);
    if (m_batches.empty())
        return std::nullopt;
    Batch batch = std::move(m_batches.front());
    m_batches.pop_front();
    lock.unlock();
    m_space.notify_one();
    return batch;
}

void SyncProductFeed::abandon()
{
    {
        const std::lock_guard lock(m_mutex);
        m_abandoned.store(true, std::memory_order_relaxed);
        m_batches.clear();
    }
    m_space.notify_all();
}
