#pragma once

#include <QCoroTask>
#include <QObject>

#include <chrono>

// Whether leaving now would cut a sale short: a placement (with its printing) running, a cart
// operation under way, or items in the cart that were never placed. Sign-out, the online sign-in of an
// offline session, closing the window and a termination signal all ask it first.
class SaleActivity : public QObject
{
    Q_OBJECT
public:
    // Held from the moment a placement starts until its tickets and receipt are printed (or failed).
    class Hold
    {
    public:
        Hold() = default;
        explicit Hold(SaleActivity *activity);
        Hold(Hold &&other) noexcept;
        Hold &operator=(Hold &&other) noexcept;
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
        ~Hold() { release(); }
        void release();

    private:
        SaleActivity *m_activity = nullptr;
    };

    using QObject::QObject;

    [[nodiscard]] Hold holdPlacement() { return Hold(this); }
    // What the order screen shows now; a screen that goes away reports an empty, idle cart.
    void setCart(int itemCount, bool busy);

    bool isBusy() const { return m_placements > 0 || m_cartBusy; }
    int unplacedItems() const { return m_cartItems; }

    // Completes once nothing is busy, or after `limit`: answers whether it is idle.
    QCoro::Task<bool> waitUntilIdle(std::chrono::milliseconds limit);

signals:
    void changed();

private:
    void adjustPlacements(int delta);

    int m_placements = 0;
    int m_cartItems = 0;
    bool m_cartBusy = false;
};
