/*
 * Keeps call-center orders in one table and moves them between statuses and branches. A change
 * loads a Row, edits it, raises its version, takes a new time from the clock, saves it and then
 * publishes a short event, so whoever reacts to the event can already read the new state. Calls
 * from a branch go through requireAtBranch and fail with an ApiError; calls from the call center
 * go through pickOpen and return nothing when no order fits. Placement splits saving from
 * publishing, so that the event can wait for the caller's commit. The simulator's choices and the
 * random order lines draw on one shared generator, so the order of calls affects what each one
 * gets.
 */
#include "callcenter/call_center_service.h"

#include "api/api_error.h"
#include "common/money.h"

#include <SQLiteCpp/Statement.h>

#include <vector>

namespace vds {

namespace {

// Each row holds name, phone and internal note in that order; create() reads them by position and
// turns an empty note into JSON null.
const char *const kCustomers[][3] = {
    {"Lina Haddad", "+962790000101", "Ring the bell twice"},
    {"Sami Khoury", "+962790000102", ""},
    {"Noor Saleh", "+962790000103", "Allergic to nuts"},
    {"Karim Aziz", "+962790000104", ""},
    {"Rana Odeh", "+962790000105", "Call on arrival"},
};
const char *const kAddresses[] = {"12 Rainbow Street, Amman", "45 Garden Road, Amman", "7 Hill View, Amman",
                                  "88 Market Lane, Amman"};
// Has as many entries as kCustomers and is indexed by the same order number, so a given customer
// comes with the same note each time. Empty entries become JSON null.
const char *const kNotes[] = {"No onions please", "Extra napkins", "", "Deliver to the reception", ""};

// The SQL in incoming() and pickOpen() spells out the same two statuses, so a change to what
// counts as open has to be made in all three places.
bool isOpen(const QString &status)
{
    return status == QLatin1String("pending") || status == QLatin1String("accepted");
}

// Catalog prices are stored as text. A missing price, one of another type or text that is not a
// number gives 0.0, which randomItems() takes as a reason to skip the product.
double priceOf(const Json &variant)
{
    if (variant.contains("price") && variant["price"].is_string()) {
        return QString::fromStdString(variant["price"].get<std::string>()).toDouble();
    }
    return 0.0;
}

}  // namespace

CallCenterService::CallCenterService(Database &database, ChangeClock &clock, CatalogService &catalog)
    : m_database(database), m_clock(clock), m_catalog(catalog)
{
}

// Until a publisher is set, changes are saved but not announced; publish() returns early on an
// empty function.
void CallCenterService::setPublisher(Publisher publisher) { m_publisher = std::move(publisher); }

QString CallCenterService::channelName(int branchId)
{
    return QStringLiteral("private-call-center.branch.%1").arg(branchId);
}

// Uses the fixed branch ids 1 and 2 and leaves three pending orders and one accepted one.
void CallCenterService::seedDemoOrders(int companyId)
{
    // Counts orders in any status, so a company whose orders are all finished is not seeded again.
    SQLite::Statement count(m_database.db(), "SELECT COUNT(*) FROM call_center_orders WHERE company_id = ?");
    count.bind(1, companyId);
    count.executeStep();
    if (count.getColumn(0).getInt() > 0) {
        return;
    }
    create(companyId, 1);
    create(companyId, 1);
    const Json accepted = create(companyId, 1);
    // create() returns JSON rather than a Row, so the order is loaded again by its id. The
    // dereference holds because create() has just saved it. The step to accepted is saved without
    // an event.
    Row row = *load(fromStd(accepted["id"].get<std::string>()));
    row.status = QStringLiteral("accepted");
    row.version += 1;
    row.updatedAt = m_clock.next();
    save(row);
    create(companyId, 2);
}

// Looks the order up by id alone; requireAtBranch() and pickOpen() add the check that it belongs
// to the caller's company.
std::optional<CallCenterService::Row> CallCenterService::load(const QString &id)
{
    SQLite::Statement query(m_database.db(),
        "SELECT id, company_id, number, reference, branch_id, previous_branch_id, status, version, payload, "
        "cancel_reason, updated_at FROM call_center_orders WHERE id = ?");
    query.bind(1, id.toStdString());
    if (!query.executeStep()) {
        return std::nullopt;
    }
    Row row;
    row.id = QString::fromStdString(query.getColumn(0).getString());
    row.companyId = query.getColumn(1).getInt();
    row.number = query.getColumn(2).getInt64();
    row.reference = QString::fromStdString(query.getColumn(3).getString());
    row.branchId = query.getColumn(4).getInt();
    // NULL means the order has never been moved; the optional then stays empty instead of reading
    // as branch 0.
    if (!query.getColumn(5).isNull()) {
        row.previousBranchId = query.getColumn(5).getInt();
    }
    row.status = QString::fromStdString(query.getColumn(6).getString());
    row.version = query.getColumn(7).getInt64();
    row.payload = Json::parse(query.getColumn(8).getString());
    row.cancelReason = QString::fromStdString(query.getColumn(9).getString());
    row.updatedAt = query.getColumn(10).getInt64();
    return row;
}

// Inserts a new order or overwrites the existing one with the same id. On conflict, company,
// number and reference keep their first values, as they are fixed at creation. The column
// placed_order_id is not listed, so a later save leaves the link written by markPlaced() alone.
void CallCenterService::save(const Row &row)
{
    SQLite::Statement upsert(m_database.db(),
        "INSERT INTO call_center_orders(id, company_id, number, reference, branch_id, previous_branch_id, status, "
        "version, payload, cancel_reason, updated_at) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
        "ON CONFLICT(id) DO UPDATE SET branch_id = excluded.branch_id, previous_branch_id = excluded.previous_branch_id, "
        "status = excluded.status, version = excluded.version, payload = excluded.payload, "
        "cancel_reason = excluded.cancel_reason, updated_at = excluded.updated_at");
    upsert.bind(1, row.id.toStdString());
    upsert.bind(2, row.companyId);
    upsert.bind(3, static_cast<std::int64_t>(row.number));
    upsert.bind(4, row.reference.toStdString());
    upsert.bind(5, row.branchId);
    if (row.previousBranchId) {
        upsert.bind(6, *row.previousBranchId);
    } else {
        // bind() with only an index binds NULL.
        upsert.bind(6);
    }
    upsert.bind(7, row.status.toStdString());
    upsert.bind(8, static_cast<std::int64_t>(row.version));
    upsert.bind(9, row.payload.dump());
    // An empty reason is stored as NULL, in line with toJson(), which reports it as null.
    if (row.cancelReason.isEmpty()) {
        upsert.bind(10);
    } else {
        upsert.bind(10, row.cancelReason.toStdString());
    }
    upsert.bind(11, static_cast<std::int64_t>(row.updatedAt));
    upsert.exec();
}

// Identity, status, version and branch come from the table columns and the rest from the payload.
// Defaults fill in for absent payload keys, so clients get the same set of fields for each order.
// The payload must be a JSON object, since value() throws on other types.
Json CallCenterService::toJson(const Row &row) const
{
    const Json &p = row.payload;
    return Json{
        {"id", toStd(row.id)},
        {"number", row.number},
        {"reference", toStd(row.reference)},
        {"status", toStd(row.status)},
        {"version", row.version},
        {"type", p.value("type", "delivery")},
        {"branchId", row.branchId},
        {"channelId", p.value("channelId", Json(nullptr))},
        {"scheduledFor", p.value("scheduledFor", Json(nullptr))},
        {"customer", p.value("customer", Json(nullptr))},
        {"deliveryAddress", p.value("deliveryAddress", Json(nullptr))},
        {"notes", p.value("notes", Json(nullptr))},
        {"paymentMethod", p.value("paymentMethod", Json(nullptr))},
        {"items", p.value("items", Json::array())},
        {"subtotal", p.value("subtotal", 0.0)},
        {"taxAmount", p.value("taxAmount", 0.0)},
        {"total", p.value("total", 0.0)},
        {"taxPricingMode", p.value("taxPricingMode", "exclusive")},
        {"agent", p.value("agent", Json(nullptr))},
        {"sentAt", p.value("sentAt", Json(nullptr))},
        {"updatedAt", toStd(ChangeClock::format(row.updatedAt))},
        {"cancelReason", row.cancelReason.isEmpty() ? Json(nullptr) : Json(toStd(row.cancelReason))},
    };
}

// Works in two modes. Without a time, or with a blank one, it lists the branch's open orders by
// number. With a time, it lists what changed since then in any status, so the client also learns
// of orders that were rejected, cancelled or placed.
Json CallCenterService::incoming(int companyId, int branchId, const std::optional<QString> &updatedSince)
{
    std::optional<std::int64_t> since;
    if (updatedSince && !updatedSince->trimmed().isEmpty()) {
        since = ChangeClock::parse(*updatedSince);
        // Text that is present but cannot be parsed is refused rather than treated as absent,
        // which would quietly return the other kind of list.
        if (!since) {
            throw ApiError(422, QStringLiteral("updated_since must be an ISO-8601 date-time."));
        }
    }
    // Read before the queries. A later reading could cover a change the queries had not seen, and
    // a client sending it back as updated_since would miss that change.
    const std::int64_t serverTime = m_clock.now();
    std::vector<QString> ids;
    if (since) {
        // Matching previous_branch_id as well lets the branch that lost an order see that it has
        // moved: an order moved from 1 to 2 shows up for both, with branchId 2. The comparison is
        // strict, so an order changed exactly at the given time is not repeated.
        SQLite::Statement query(m_database.db(),
            "SELECT id FROM call_center_orders WHERE company_id = ? AND updated_at > ? "
            "AND (branch_id = ? OR previous_branch_id = ?) ORDER BY updated_at");
        query.bind(1, companyId);
        query.bind(2, static_cast<std::int64_t>(*since));
        query.bind(3, branchId);
        query.bind(4, branchId);
        while (query.executeStep()) {
            ids.push_back(QString::fromStdString(query.getColumn(0).getString()));
        }
    } else {
        SQLite::Statement query(m_database.db(),
            "SELECT id FROM call_center_orders WHERE company_id = ? AND branch_id = ? "
            "AND status IN ('pending', 'accepted') ORDER BY number");
        query.bind(1, companyId);
        query.bind(2, branchId);
        while (query.executeStep()) {
            ids.push_back(QString::fromStdString(query.getColumn(0).getString()));
        }
    }
    Json orders = Json::array();
    for (const QString &id : ids) {
        orders.push_back(toJson(*load(id)));
    }
    return Json{{"orders", orders}, {"serverTime", toStd(ChangeClock::format(serverTime))}};
}

// An unknown id, another company's order and an order since moved to another branch all end in the
// same 404, so a caller cannot tell them apart.
CallCenterService::Row CallCenterService::requireAtBranch(int companyId, int branchId, const QString &id)
{
    auto row = load(id);
    if (!row || row->companyId != companyId || row->branchId != branchId) {
        throw ApiError(404, QStringLiteral("This call-center order is no longer at this branch."));
    }
    return *row;
}

Json CallCenterService::order(int companyId, int branchId, const QString &id)
{
    return toJson(requireAtBranch(companyId, branchId, id));
}

// Needs both the exact version and the status pending. If a terminal holds version 1 and update()
// has since raised the order to 2, the call fails with 409 and hands back the current status and
// version, so the terminal knows to reload. Accepting twice fails too, even with the current
// version.
Json CallCenterService::accept(int companyId, int branchId, const QString &id, std::int64_t version)
{
    Row row = requireAtBranch(companyId, branchId, id);
    if (row.version != version || row.status != QLatin1String("pending")) {
        throw ApiError(409, QStringLiteral("The order has changed since it was last loaded."),
                       Json{{"status", toStd(row.status)}, {"version", row.version}});
    }
    row.status = QStringLiteral("accepted");
    row.version += 1;
    row.updatedAt = m_clock.next();
    save(row);
    publish(row, "accepted", row.branchId);
    return toJson(row);
}

// Unlike accept(), this also works on an accepted order, and the version is optional: without one,
// only the status is checked.
Json CallCenterService::reject(int companyId, int branchId, const QString &id, const QString &reason,
                               std::optional<std::int64_t> version)
{
    Row row = requireAtBranch(companyId, branchId, id);
    if ((version && *version != row.version) || !isOpen(row.status)) {
        throw ApiError(409, QStringLiteral("The order has changed since it was last loaded."),
                       Json{{"status", toStd(row.status)}, {"version", row.version}});
    }
    row.status = QStringLiteral("rejected");
    // A reason of nothing but spaces becomes empty, and so reaches the client as null.
    row.cancelReason = reason.trimmed();
    row.version += 1;
    row.updatedAt = m_clock.next();
    save(row);
    publish(row, "rejected", row.branchId);
    return toJson(row);
}

// Only reads, so a refused placement changes nothing. Once markPlaced() has run, the status is
// "placed" and a second attempt for the same order ends in the 409 here.
void CallCenterService::checkPlaceable(int companyId, int branchId, const QString &id)
{
    const Row row = requireAtBranch(companyId, branchId, id);
    if (!isOpen(row.status)) {
        throw ApiError(409, QStringLiteral("This call-center order is %1 and cannot be placed.").arg(row.status),
                       Json{{"status", toStd(row.status)}, {"version", row.version}});
    }
}

// Relies on checkPlaceable() having run: it does not test the status again and dereferences
// load(), so the id must exist. It publishes nothing, because the caller's transaction may still
// roll back.
void CallCenterService::markPlaced(const QString &id, std::int64_t orderId)
{
    Row row = *load(id);
    row.status = QStringLiteral("placed");
    row.version += 1;
    row.updatedAt = m_clock.next();
    save(row);
    // The id of the placed order is not part of Row, so it needs its own statement, after save().
    SQLite::Statement link(m_database.db(), "UPDATE call_center_orders SET placed_order_id = ? WHERE id = ?");
    link.bind(1, orderId);
    link.bind(2, id.toStdString());
    link.exec();
}

// Loads the order again, so the event carries the version that markPlaced() stored. An unknown id
// is passed over silently.
void CallCenterService::announce(const QString &id, const char *action)
{
    if (const auto row = load(id)) {
        publish(*row, action, row->branchId);
    }
}

// branchId chooses who is told, while row.branchId in the payload says where the order is now; the
// two differ when move() tells the old branch. The payload holds no items or customer, so a
// receiver that needs them has to fetch the order.
void CallCenterService::publish(const Row &row, const char *action, int branchId)
{
    if (!m_publisher) {
        return;
    }
    const Json payload = {{"action", action},
                          {"order", {{"id", toStd(row.id)}, {"reference", toStd(row.reference)},
                                     {"version", row.version}, {"branchId", row.branchId}}}};
    m_publisher(branchId, payload);
}

// Draws one to three lines from the catalog. Products without variants or without a price are
// skipped and not replaced, so the result can be shorter than drawn, or even empty.
Json CallCenterService::randomItems()
{
    Json items = Json::array();
    const int productTotal = m_database.db().execAndGet("SELECT COUNT(*) FROM catalog_products WHERE deleted = 0").getInt();
    // Has to come before the distributions: with no products the range for offsets would be 0 to
    // -1, which is not allowed.
    if (productTotal == 0) {
        return items;
    }
    std::uniform_int_distribution<int> lines(1, 3);
    std::uniform_int_distribution<int> quantities(1, 3);
    std::uniform_int_distribution<int> offsets(0, productTotal - 1);
    const int lineCount = lines(m_random);
    for (int i = 0; i < lineCount; ++i) {
        // Uses the same deleted = 0 filter as the count, so each offset from 0 to productTotal - 1
        // points at a row. Sorting by id makes an offset mean the same product for a given seed.
        // The same product may be drawn twice and then forms two lines.
        SQLite::Statement pick(m_database.db(),
                               "SELECT json FROM catalog_products WHERE deleted = 0 ORDER BY id LIMIT 1 OFFSET ?");
        pick.bind(1, offsets(m_random));
        if (!pick.executeStep()) {
            continue;
        }
        const Json product = Json::parse(pick.getColumn(0).getString());
        const Json &variants = product["variants"];
        if (!variants.is_array() || variants.empty()) {
            continue;
        }
        // Only the first variant is sold, and without toppings.
        const Json &variant = variants.front();
        const double unit = priceOf(variant);
        if (unit <= 0.0) {
            continue;  // the open-price item needs a cashier
        }
        const double quantity = quantities(m_random);
        const double rate = product.value("taxRatePercentage", 0.0);
        // Tax goes on top of the price and is rounded per line. With unit 2.50, quantity 3 and a
        // rate of 16, before is 7.50, tax is 1.20 and the line total is 8.70.
        const double before = roundCents(unit * quantity);
        const double tax = roundCents(before * rate / 100.0);
        items.push_back({
            {"productId", product["id"]},
            {"productVariantId", variant["id"]},
            {"productName", product["name"].value("en", "")},
            {"toppings", Json::array()},
            {"note", nullptr},
            {"quantity", quantity},
            {"unitPrice", unit},
            {"totalBeforeDiscount", before},
            {"discount", 0.0},
            {"totalAfterDiscount", before},
            {"taxRatePercentage", rate},
            {"taxAmount", tax},
            {"totalAfterTax", roundCents(before + tax)},
            {"taxClassId", nullptr},
            {"taxRateId", nullptr},
        });
    }
    return items;
}

// Builds most of the order from its number, so customer, address, type and note follow a fixed
// pattern; only the items are random. If no items come out, the order is still created, with zero
// totals.
Json CallCenterService::create(int companyId, int branchId)
{
    // The maximum runs over all companies, because the id is made from the number alone and a
    // repeat would make save() overwrite another order. An empty table gives 7001.
    const std::int64_t number =
        m_database.db().execAndGet("SELECT COALESCE(MAX(number), 7000) + 1 FROM call_center_orders").getInt64();
    // The remainder keeps the index in range: 7001 % 5 = 1 picks the second customer.
    const auto &customer = kCustomers[static_cast<std::size_t>(number) % std::size(kCustomers)];
    Json items = randomItems();
    // Adds up the line amounts that were already rounded, so the totals agree with the lines;
    // rounding the sums again removes floating-point drift.
    double subtotal = 0;
    double tax = 0;
    for (const Json &item : items) {
        subtotal += item["totalBeforeDiscount"].get<double>();
        tax += item["taxAmount"].get<double>();
    }
    // Every third number is a pickup: 7002 % 3 is 0, so it gets no delivery address, while 7001
    // and 7003 are deliveries.
    const bool delivery = number % 3 != 0;
    const char *note = kNotes[static_cast<std::size_t>(number) % std::size(kNotes)];
    Row row;
    row.id = QStringLiteral("cc-%1").arg(number);
    row.companyId = companyId;
    row.number = number;
    row.reference = QStringLiteral("CC-%1").arg(number);
    row.branchId = branchId;
    row.status = QStringLiteral("pending");
    row.version = 1;
    // Must be set before the payload, which formats it as sentAt. Later changes move updatedAt on,
    // while sentAt keeps the time of creation.
    row.updatedAt = m_clock.next();
    row.payload = {
        {"type", delivery ? "delivery" : "pickup"},
        {"channelId", 1},
        {"scheduledFor", nullptr},
        {"customer", {{"id", number}, {"name", customer[0]}, {"phone", customer[1]},
                      {"internalNotes", *customer[2] ? Json(customer[2]) : Json(nullptr)}}},
        {"deliveryAddress", delivery ? Json(kAddresses[static_cast<std::size_t>(number) % std::size(kAddresses)])
                                     : Json(nullptr)},
        {"notes", *note ? Json(note) : Json(nullptr)},
        {"paymentMethod", {{"id", 1}, {"name", "Cash"}}},
        {"items", items},
        {"subtotal", roundCents(subtotal)},
        {"taxAmount", roundCents(tax)},
        {"total", roundCents(subtotal + tax)},
        {"taxPricingMode", "exclusive"},
        {"agent", {{"id", 1}, {"name", "Call Center Agent"}}},
        {"sentAt", toStd(ChangeClock::format(row.updatedAt))},
    };
    save(row);
    publish(row, "sent", branchId);
    return toJson(row);
}

// With an id, returns that order only if it is open and belongs to the company. With an empty id,
// picks one of the company's open orders at random.
std::optional<CallCenterService::Row> CallCenterService::pickOpen(int companyId, const QString &id)
{
    if (!id.isEmpty()) {
        auto row = load(id);
        if (!row || row->companyId != companyId || !isOpen(row->status)) {
            return std::nullopt;
        }
        return row;
    }
    std::vector<QString> open;
    SQLite::Statement query(m_database.db(),
        "SELECT id FROM call_center_orders WHERE company_id = ? AND status IN ('pending', 'accepted') ORDER BY number");
    query.bind(1, companyId);
    while (query.executeStep()) {
        open.push_back(QString::fromStdString(query.getColumn(0).getString()));
    }
    // Must come before the distribution: with an empty list, size() - 1 would wrap round to a huge
    // index.
    if (open.empty()) {
        return std::nullopt;
    }
    std::uniform_int_distribution<std::size_t> pick(0, open.size() - 1);
    return load(open[pick(m_random)]);
}

// Replaces the notes and leaves the status alone, so an accepted order stays accepted. The raised
// version makes a branch that still holds the old one fail in accept() until it reloads.
std::optional<Json> CallCenterService::update(int companyId, const QString &id)
{
    auto row = pickOpen(companyId, id);
    if (!row) {
        return std::nullopt;
    }
    // Names the version the order is about to get, so it has to run before the increment: an order
    // at version 1 gets the note "version 2".
    row->payload["notes"] = toStd(QStringLiteral("Updated by the call center (version %1)").arg(row->version + 1));
    row->version += 1;
    row->updatedAt = m_clock.next();
    save(*row);
    publish(*row, "updated", row->branchId);
    return toJson(*row);
}

// Returns nothing, and changes nothing, when no open order fits, when there is no other active
// branch or when the target is the branch the order is already at.
std::optional<Json> CallCenterService::move(int companyId, const QString &id, std::optional<int> toBranch)
{
    auto row = pickOpen(companyId, id);
    if (!row) {
        return std::nullopt;
    }
    int target = toBranch.value_or(0);
    // A missing target and 0 both mean "choose one": the active branch with the lowest id other
    // than the current one. With branches 1, 2 and 3, an order at 1 goes to 2 and an order at 2
    // goes to 1.
    if (target == 0) {
        SQLite::Statement other(m_database.db(),
            "SELECT id FROM branches WHERE company_id = ? AND is_active = 1 AND id <> ? ORDER BY id LIMIT 1");
        other.bind(1, companyId);
        other.bind(2, row->branchId);
        if (!other.executeStep()) {
            return std::nullopt;
        }
        target = other.getColumn(0).getInt();
    }
    if (target == row->branchId) {
        return std::nullopt;
    }
    // Kept before branchId is overwritten, because both previousBranchId and the first event need
    // the old branch.
    const int from = row->branchId;
    row->previousBranchId = from;
    row->branchId = target;
    // Acceptance does not move with the order: the new branch has to accept it itself.
    row->status = QStringLiteral("pending");
    row->version += 1;
    row->updatedAt = m_clock.next();
    save(*row);
    // Both branches are told. The payload names the new branch in each event, so the old one can
    // see that the order has left.
    publish(*row, "moved", from);
    publish(*row, "moved", target);
    return toJson(*row);
}

// Works on pending and accepted orders alike. Once cancelled, an order is no longer open, so
// pickOpen() does not return it again.
std::optional<Json> CallCenterService::cancel(int companyId, const QString &id)
{
    auto row = pickOpen(companyId, id);
    if (!row) {
        return std::nullopt;
    }
    row->status = QStringLiteral("cancelled");
    row->cancelReason = QStringLiteral("Cancelled by the customer");
    row->version += 1;
    row->updatedAt = m_clock.next();
    save(*row);
    publish(*row, "cancelled", row->branchId);
    return toJson(*row);
}

// Out of 100 rolls, 0-24 update, 25-39 move, 40-54 cancel and 55-99 create a new order: 25, 15, 15
// and 45 percent.
std::optional<Json> CallCenterService::simulateOnce(int companyId)
{
    std::uniform_int_distribution<int> roll(0, 99);
    const int value = roll(m_random);
    std::optional<Json> changed;
    if (value < 25) {
        changed = update(companyId);
    } else if (value < 40) {
        changed = move(companyId);
    } else if (value < 55) {
        changed = cancel(companyId);
    }
    // If the chosen action found no order to work on, the code goes on to create one, so a company
    // without open orders still gets something to do.
    if (changed) {
        return changed;
    }
    // Sorted, so ids.front() is the active branch with the lowest id. With two branches it gets 70
    // percent outright plus half of the other 30, which makes 85.
    SQLite::Statement branches(m_database.db(),
                               "SELECT id FROM branches WHERE company_id = ? AND is_active = 1 ORDER BY id");
    branches.bind(1, companyId);
    std::vector<int> ids;
    while (branches.executeStep()) {
        ids.push_back(branches.getColumn(0).getInt());
    }
    if (ids.empty()) {
        return std::nullopt;
    }
    // Most new orders go to the first branch, where the demo terminal usually sits.
    const int branchId = roll(m_random) < 70 ? ids.front() : ids[static_cast<std::size_t>(roll(m_random)) % ids.size()];
    return create(companyId, branchId);
}

}  // namespace vds
