/*
 * Counts running placements and mirrors the cart's state, emitting changed() so that waiters can
 * look again. A Hold adds one placement when created and takes it off when released or destroyed;
 * moving it transfers that duty without touching the count. It keeps a bare pointer, so the
 * activity must outlive it. Unplaced items alone do not make the activity busy.
 */
#include "core/session/sale_activity.h"

#include <QCoroSignal>
#include <QDeadlineTimer>
#include <QPointer>

#include <algorithm>
#include <utility>

SaleActivity::Hold::Hold(SaleActivity *activity) : m_activity(activity)
{
    if (m_activity)
        m_activity->adjustPlacements(1);
}

SaleActivity::Hold::Hold(Hold &&other) noexcept : m_activity(std::exchange(other.m_activity, nullptr)) {}

SaleActivity::Hold &SaleActivity::Hold::operator=(Hold &&other) noexcept
{
    if (this != &other) {
        // Gives up the placement held so far; otherwise its count would never come down.
        release();
        m_activity = std::exchange(other.m_activity, nullptr);
    }
    return *this;
}

void SaleActivity::Hold::release()
{
    // The pointer is cleared before the count drops, so a second release(), even from a changed()
    // handler, does nothing.
    if (SaleActivity *activity = std::exchange(m_activity, nullptr))
        activity->adjustPlacements(-1);
}

void SaleActivity::adjustPlacements(int delta)
{
    m_placements = std::max(0, m_placements + delta);
    emit changed();
}

void SaleActivity::setCart(int itemCount, bool busy)
{
    // Repeated reports of the same state wake nobody.
    if (itemCount == m_cartItems && busy == m_cartBusy)
        return;
    m_cartItems = itemCount;
    m_cartBusy = busy;
    emit changed();
}

QCoro::Task<bool> SaleActivity::waitUntilIdle(std::chrono::milliseconds limit)
{
    // The activity may be destroyed during the wait; the loop then ends and the answer is true.
    const QPointer<SaleActivity> self(this);
    // A steady deadline: the wall clock may jump while we wait.
    const QDeadlineTimer deadline(limit);
    while (self && self->isBusy()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline.remainingTimeAsDuration());
        if (left <= std::chrono::milliseconds::zero())
            co_return false;
        // One change need not mean idle: with two holds, releasing the first wakes the loop, which
        // waits again for the time left.
        co_await qCoro(self.data(), &SaleActivity::changed, left);
    }
    co_return true;
}
