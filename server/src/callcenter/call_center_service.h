#pragma once

#include "catalog/catalog_service.h"
#include "common/change_clock.h"
#include "common/json.h"
#include "store/database.h"

#include <QString>

#include <functional>
#include <optional>
#include <random>

namespace vds {

// Orders taken by the call center and assigned to branches. Each change raises the order's version
// and its change time, and is announced on the branch's realtime channel.
class CallCenterService {
public:
    // branch id, event payload {"action", "order": {"id", "reference", "version", "branchId"}}
    using Publisher = std::function<void(int, const Json &)>;

    CallCenterService(Database &database, ChangeClock &clock, CatalogService &catalog);

    void setPublisher(Publisher publisher);
    static QString channelName(int branchId);

    // Seeds a few waiting orders when the company has none yet.
    void seedDemoOrders(int companyId);

    Json incoming(int companyId, int branchId, const std::optional<QString> &updatedSince);
    Json order(int companyId, int branchId, const QString &id);
    Json accept(int companyId, int branchId, const QString &id, std::int64_t version);
    Json reject(int companyId, int branchId, const QString &id, const QString &reason,
                std::optional<std::int64_t> version);

    // Placement through the bulk order endpoint: check first, then mark inside the order's
    // transaction, then announce once it is committed.
    void checkPlaceable(int companyId, int branchId, const QString &id);
    void markPlaced(const QString &id, std::int64_t orderId);
    void announce(const QString &id, const char *action);

    // What the call center does; each returns the order after the change, or nothing when no order fits.
    Json create(int companyId, int branchId);
    std::optional<Json> update(int companyId, const QString &id = {});
    std::optional<Json> move(int companyId, const QString &id = {}, std::optional<int> toBranch = {});
    std::optional<Json> cancel(int companyId, const QString &id = {});
    // One random call-center action, as the simulator runs it.
    std::optional<Json> simulateOnce(int companyId);
    void reseed(unsigned int seed) { m_random.seed(seed); }

private:
    struct Row {
        QString id;
        int companyId = 0;
        std::int64_t number = 0;
        QString reference;
        int branchId = 0;
        std::optional<int> previousBranchId;
        QString status;
        std::int64_t version = 0;
        Json payload;
        QString cancelReason;
        std::int64_t updatedAt = 0;
    };
    std::optional<Row> load(const QString &id);
    Row requireAtBranch(int companyId, int branchId, const QString &id);
    void save(const Row &row);
    Json toJson(const Row &row) const;
    std::optional<Row> pickOpen(int companyId, const QString &id);
    Json randomItems();
    void publish(const Row &row, const char *action, int branchId);

    Database &m_database;
    ChangeClock &m_clock;
    CatalogService &m_catalog;
    Publisher m_publisher;
    std::mt19937 m_random{7u};
};

}  // namespace vds
