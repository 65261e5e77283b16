#pragma once

#include <QtGlobal>

#include <functional>
#include <mutex>
#include <utility>

// How far a catalog sync has got. Written by whichever thread is doing the work (the network read,
// the answer's reader, the database writer) and read by the screen that waits for it.
class CatalogSyncProgress
{
public:
    enum class Stage
    {
        starting,
        downloading, // `done` bytes of `total` (0: the length is unknown)
        reading,     // the answer is being checked
        saving,      // `done` products of `total` written
        finishing,   // the catalog is stored; the rest of the sign-in goes on
    };

    struct Snapshot
    {
        Stage stage = Stage::starting;
        qint64 done = 0;
        qint64 total = 0;
    };

    using Observer = std::function<void(const Snapshot &)>;

    // `observer` sees every change, on the thread that made it.
    explicit CatalogSyncProgress(Observer observer = {}) : m_observer(std::move(observer)) {}

    void downloading(qint64 received, qint64 total) { set({Stage::downloading, received, total > 0 ? total : 0}); }
    void reading() { set({Stage::reading, 0, 0}); }
    void saving(qint64 saved, qint64 total) { set({Stage::saving, saved, total}); }
    void finishing() { set({Stage::finishing, 0, 0}); }

    Snapshot snapshot() const
    {
        const std::lock_guard lock(m_mutex);
        return m_snapshot;
    }

private:
    void set(Snapshot snapshot)
    {
        const std::lock_guard lock(m_mutex);
        m_snapshot = snapshot;
        if (m_observer)
            m_observer(snapshot);
    }

    const Observer m_observer;
    mutable std::mutex m_mutex;
    Snapshot m_snapshot;
};
