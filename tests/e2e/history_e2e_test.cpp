// A cashier places an order on the real window, opens the order history, refunds one of its lines
// and prints the receipt again; the reprint arrives as a PDF in the CUPS queue of
// scripts/cups_queue.sh. Screenshots in English and Arabic are kept.
#include "e2e_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

QString pdfFolder()
{
    const QString configured = qEnvironmentVariable("VANTRO_CUPS_PDF_DIR");
    return configured.isEmpty() ? QStringLiteral("/var/spool/cups-pdf/vantro") : configured;
}

QStringList pdfs(const QDir &folder)
{
    return folder.entryList({QStringLiteral("*.pdf")}, QDir::Files);
}

bool clickFirst(const e2e::Probe &probe, const QString &name)
{
    const QList<QJsonObject> found = probe.widgets(name);
    if (found.isEmpty())
        return false;
    e2e::click(e2e::Probe::centre(found.constFirst()));
    return true;
}

TEST(HistoryE2ETest, RefundALineAndReprintTheReceipt)
{
    const QDir spool(pdfFolder());
    ASSERT_TRUE(spool.exists()) << "run scripts/cups_queue.sh (or set VANTRO_CUPS_PDF_DIR)";
    e2e::SignedInTill till(QStringLiteral("History till"), QStringLiteral("e2e-history-terminal"));
    ASSERT_TRUE(till.ready()) << till.failure().toStdString();
    e2e::Client &client = till.client();
    const e2e::Probe &probe = till.probe();
    const std::optional<e2e::Window> window = till.window();

    // An order of two lines, by the cart's search field.
    for (const QString &name : {QStringLiteral("Turkish Coffee"), QStringLiteral("Mineral Water")}) {
        e2e::key(QStringLiteral("F2"));
        e2e::type(name);
        e2e::key(QStringLiteral("Return"));
    }
    ASSERT_TRUE(probe.waitUntil([](const e2e::Probe &p) { return p.widgets(QStringLiteral("cartLineTile")).size() == 2; }, 10s));
    ASSERT_TRUE(e2e::placeWithFirstPaymentMethod(probe)) << client.output().toStdString();
    ASSERT_TRUE(probe.waitUntil([](const e2e::Probe &p) { return p.modal() == QStringLiteral("placeOrderResultDialog"); }, 30s))
        << client.output().toStdString();
    ASSERT_TRUE(clickFirst(probe, QStringLiteral("orderResultOk")));
    ASSERT_TRUE(probe.waitUntil([](const e2e::Probe &p) { return p.modal().isEmpty(); }, 10s));

    // History: the order is the first card; unfolding it loads its lines.
    e2e::focus(*window);
    e2e::key(QStringLiteral("ctrl+6"));
    ASSERT_TRUE(probe.waitUntil([](const e2e::Probe &p) { return !p.widgets(QStringLiteral("historyCardHeader")).isEmpty(); }, 20s))
        << client.output().toStdString();
    ASSERT_TRUE(clickFirst(probe, QStringLiteral("historyCardHeader")));
    ASSERT_TRUE(probe.waitUntil([](const e2e::Probe &p) { return p.widgets(QStringLiteral("historyLineCheck")).size() == 2; }, 20s));
    QThread::msleep(400);
    EXPECT_TRUE(e2e::saveArtefact(e2e::screenshot(e2e::fbdir(), window->geometry), QStringLiteral("vantro_history_en")));

    // Refund the first line.
    ASSERT_TRUE(clickFirst(probe, QStringLiteral("historyLineCheck")));
    // "Refund Selected" turns enabled once the tick reached the controller; a press on it while it is
    // still disabled does nothing, so it is pressed until the dialog shows.
    bool dialogShown = false;
    for (int attempt = 0; attempt < 10 && !dialogShown; ++attempt) {
        ASSERT_TRUE(clickFirst(probe, QStringLiteral("historyRefundSelected")));
        dialogShown = probe.waitUntil([](const e2e::Probe &p) { return p.modal() == QStringLiteral("historyRefundDialog"); }, 2s);
    }
    ASSERT_TRUE(dialogShown);
    ASSERT_TRUE(clickFirst(probe, QStringLiteral("historyRefundConfirm")));
    ASSERT_TRUE(probe.waitUntil(
        [](const e2e::Probe &p) {
            return p.modal().isEmpty() && p.widgets(QStringLiteral("historyRefundedPill")).size() == 1
                   && !p.widgets(QStringLiteral("historyPartialBanner")).isEmpty();
        },
        20s))
        << client.output().toStdString();

    // Reprint: a PDF arrives in the queue's folder.
    const QStringList before = pdfs(spool);
    ASSERT_TRUE(clickFirst(probe, QStringLiteral("historyPrintButton")));
    QElapsedTimer clock;
    clock.start();
    bool arrived = false;
    while (!arrived && clock.elapsed() < 30000) {
        QThread::msleep(200);
        for (const QString &name : pdfs(spool))
            arrived = arrived || !before.contains(name);
    }
    EXPECT_TRUE(arrived) << "no new PDF in " << spool.path().toStdString();
    QThread::msleep(400);
    EXPECT_TRUE(e2e::saveArtefact(e2e::screenshot(e2e::fbdir(), window->geometry), QStringLiteral("vantro_history_refunded_en")));

    // Arabic: F1 belongs to the order workspace; the history page opens again in the new language.
    e2e::focus(*window);
    e2e::key(QStringLiteral("ctrl+1"));
    ASSERT_TRUE(probe.waitUntil([](const e2e::Probe &p) { return p.widgets(QStringLiteral("historyCardHeader")).isEmpty(); }, 10s));
    e2e::key(QStringLiteral("F1"));
    ASSERT_TRUE(probe.waitUntil(
        [](const e2e::Probe &p) {
            const QList<QJsonObject> sidebar = p.widgets(QStringLiteral("orderSidebar"));
            const QList<QJsonObject> cart = p.widgets(QStringLiteral("orderCartPanel"));
            return !sidebar.isEmpty() && !cart.isEmpty()
                   && e2e::Probe::centre(sidebar.constFirst()).x() > e2e::Probe::centre(cart.constFirst()).x();
        },
        10s));
    e2e::key(QStringLiteral("ctrl+6"));
    ASSERT_TRUE(probe.waitUntil(
        [](const e2e::Probe &p) {
            const QList<QJsonObject> badge = p.widgets(QStringLiteral("historyCardBadge"));
            return !badge.isEmpty() && !badge.constFirst().value(QStringLiteral("text")).toString().isEmpty()
                   && badge.constFirst().value(QStringLiteral("text")).toString() != QStringLiteral("Partial Refund");
        },
        20s));
    ASSERT_TRUE(clickFirst(probe, QStringLiteral("historyCardHeader")));
    ASSERT_TRUE(probe.waitUntil([](const e2e::Probe &p) { return !p.widgets(QStringLiteral("historyRefundedPill")).isEmpty(); }, 20s));
    QThread::msleep(400);
    EXPECT_TRUE(e2e::saveArtefact(e2e::screenshot(e2e::fbdir(), window->geometry), QStringLiteral("vantro_history_ar")));
    EXPECT_TRUE(client.isRunning());
}

} // namespace
