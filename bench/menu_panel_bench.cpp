// The menu panel with the generated catalog (20,000 products unless --products N) in an offscreen window. Each step (a key typed
// into the menu search, a wheel turn or a jump of the grid, a channel or category change) is timed from
// the input until the grid has painted the result, which is how long the interface thread is held.
// Goal: no step above 50 ms; a search keystroke within one frame (16.7 ms).
//
//   menu_panel_bench [--images] [--products N]
//
// --images gives every product a picture address served from 127.0.0.1, so the run includes
// downloading, decoding and scaling pictures while scrolling.
#include "catalog_generator.h"

#include "core/localization/app_language.h"
#include "core/session/auth_session_holder.h"
#include "core/theme/app_theme.h"
#include "domain/repositories/held_orders_repository.h"
#include "domain/repositories/menu_repository.h"
#include "domain/repositories/orders_repository.h"
#include "presentation/order/menu_cubit.h"
#include "presentation/order/menu_panel/category_chip_row.h"
#include "presentation/order/menu_panel/menu_product_grid.h"
#include "presentation/order/menu_panel/menu_product_grid_model.h"
#include "presentation/order/menu_panel/order_image_cache.h"
#include "presentation/order/menu_panel/order_menu_panel.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

// The catalog comes from memory: this run measures the screen, not the store.
class MemoryMenuRepository : public MenuRepository
{
public:
    // Takes the catalog by value and moves it in, so the caller's own copy stays usable.
    explicit MemoryMenuRepository(MenuCatalogEntity catalog) : m_catalog(std::move(catalog)) {}
    QCoro::Task<bool> hasCachedCatalog() override { co_return true; }
    QCoro::Task<> syncCatalog(bool, std::shared_ptr<CatalogSyncProgress>) override { co_return; }
    // Hands out a copy, so the stored catalog is intact for the next load. There is no co_await in
    // these methods, so they finish without suspending.
    QCoro::Task<MenuCatalogEntity> loadCatalog() override { co_return MenuCatalogEntity(m_catalog); }
    // Ignores the list it is given: the catalog comes back with its favourites unchanged.
    QCoro::Task<MenuCatalogEntity> saveFavorites(QList<int>) override { co_return MenuCatalogEntity(m_catalog); }

private:
    MenuCatalogEntity m_catalog;
};

// A store that stays empty: loads answer an empty list, and saves and deletes are dropped. It
// exists to satisfy the cubit's constructor.
class NoHeldOrders : public HeldOrdersRepository
{
public:
    QCoro::Task<QList<HeldOrderEntity>> loadHeldOrders() override { co_return {}; }
    QCoro::Task<> saveHeldOrder(HeldOrderEntity) override { co_return; }
    QCoro::Task<> deleteHeldOrder(QString) override { co_return; }
    QCoro::Task<QList<HeldOrderEntity>> loadOnHoldOrders() override { co_return {}; }
    QCoro::Task<> saveOnHoldOrder(HeldOrderEntity) override { co_return; }
    QCoro::Task<> deleteOnHoldOrder(QString) override { co_return; }
};

// Stands in for the order backend with empty answers. Placing a live order is the one call that
// throws, so a run that reached it would not pass for a normal one.
class NoOrders : public OrdersRepository
{
public:
    PlaceOrderRequest prepareLiveOrder(PlaceOrderRequest request) const override { return request; }
    QCoro::Task<PlacedOrderEntity> placeLiveOrder(PlaceOrderRequest, std::optional<QString>) override
    {
        throw std::runtime_error("not used");
        // Never reached, but the co_return makes this function a coroutine. The exception above is
        // therefore stored in the task and comes out where the task is awaited, not at the call.
        co_return {};
    }
    QCoro::Task<std::optional<EInvoiceEntity>> findOrderInvoice(QString) override { co_return std::nullopt; }
    QCoro::Task<> enqueueOfflineOrder(bool, PlaceOrderRequest, std::optional<QString>) override { co_return; }
    QCoro::Task<> enqueueSentOrder(PlaceOrderRequest, QString) override { co_return; }
    QCoro::Task<> journalLiveOrder(PlaceOrderRequest, QString, QString) override { co_return; }
    QCoro::Task<> settleLiveOrder(QString, LiveOrderSettlement, std::optional<QString>) override { co_return; }
    QCoro::Task<> markOrderPrinted(QString) override { co_return; }
    QCoro::Task<QList<UnprintedOrderEntity>> unprintedOrders() override { co_return {}; }
    QCoro::Task<> dismissUnprintedOrder(QString) override { co_return; }
    QCoro::Task<int> pendingOrdersCount() override { co_return 0; }
    QCoro::Task<QList<WaitingOrderEntity>> waitingOrders() override { co_return {}; }
    QCoro::Task<> requeueRefusedOrder(QString) override { co_return; }
    QCoro::Task<> setRefusedOrderAside(QString) override { co_return; }
    QCoro::Task<> syncPendingOrders() override { co_return; }
    QCoro::Task<OrderHistoryPageEntity> getOrderHistory(int, std::optional<QString>, std::optional<QString>,
                                                        std::optional<QDate>, std::optional<QDate>,
                                                        std::optional<int>) override
    {
        co_return {};
    }
    QCoro::Task<RefundableOrderEntity> getRefundableItems(QString) override { co_return {}; }
    QCoro::Task<RecordedRefundEntity> recordRefund(QString, QList<RefundLineInput>, QString, std::optional<int>,
                                                   QString) override
    {
        co_return {};
    }
};

// Serves one of a few JPEG pictures for any path, one request per connection, on 127.0.0.1.
class PictureServer : public QObject
{
public:
    // Draws and encodes the eight pictures up front, so a request costs only a lookup and a write.
    // The sockets live on the thread that creates the server, here the interface thread, so
    // serving shares its event loop with the steps being timed.
    PictureServer()
    {
        for (int i = 0; i < 8; ++i) {
            QImage image(640, 480, QImage::Format_RGB32);
            QPainter painter(&image);
            painter.fillRect(image.rect(), QColor::fromHsv(i * 45, 160, 220));
            painter.setPen(Qt::white);
            painter.drawEllipse(QRect(100 + i * 20, 80, 300, 300));
            // Painting has to be finished before the image is encoded.
            painter.end();
            // The buffer writes straight into the new vector element. It is gone by the end of
            // this pass, before the next emplace_back can move the elements.
            QBuffer buffer(&m_pictures.emplace_back());
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "JPG", 85);
        }
        // Port 0 lets the system pick a free port, so origin() is meaningful only after this call.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is drained.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // A request may arrive in pieces; they are collected until the blank line that
                    // ends the header. The path is not looked at.
                    m_buffers[socket] += socket->readAll();
                    if (!m_buffers[socket].contains("\r\n\r\n"))
                        return;
                    // Pictures go round by order of request, not by product: the ninth request
                    // gets the first picture again.
                    const QByteArray &body = m_pictures.at(static_cast<size_t>(m_served++ % 8));
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nConnection: close\r\nContent-Length: "
                                  + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    // Closes only once the pending bytes are written, so the reply queued above
                    // still goes out whole.
                    socket->disconnectFromHost();
                    m_buffers.remove(socket);
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    int served() const { return m_served; }

private:
    QTcpServer m_server;
    std::vector<QByteArray> m_pictures;
    // Request bytes received so far, by socket, until the header is complete.
    QHash<QTcpSocket *, QByteArray> m_buffers;
    int m_served = 0;
};

// CPU time of this (the interface) thread: on a shared, loaded machine wall time mostly measures the
// other processes.
qint64 threadCpuNs()
{
    timespec now{};
    // Counts the calling thread alone: work done on worker threads shows up in the wall time if
    // the step waits for it, but not here.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<qint64>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

struct Step
{
    double wall = 0;
    double cpu = 0;
};

// The two vectors run in parallel: add() appends to both, so the same index means the same step.
// The merge at the end of main relies on that.
struct Figures
{
    std::vector<double> ms;
    std::vector<double> cpu;
    void add(Step step)
    {
        ms.push_back(step.wall);
        cpu.push_back(step.cpu);
    }
    // Takes the values by copy, so sorting leaves the recorded order alone and the pairing of ms
    // with cpu holds.
    static double percentileOf(std::vector<double> sorted, double p)
    {
        if (sorted.empty())
            return 0;
        std::sort(sorted.begin(), sorted.end());
        // The position is cut down to a whole index, with no interpolation. With 10 values, p =
        // 0.95 gives 8.55, so index 8, the second largest; p = 0.5 gives 4.5, so index 4.
        return sorted.at(static_cast<size_t>(p * static_cast<double>(sorted.size() - 1)));
    }
    double percentile(double p) const { return percentileOf(ms, p); }
    double cpuPercentile(double p) const { return percentileOf(cpu, p); }
    double max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
    double cpuMax() const { return cpu.empty() ? 0 : *std::max_element(cpu.begin(), cpu.end()); }
};

// Runs the step, then lets the view lay out and paint what it changed; answers the milliseconds.
Step timed(const std::function<void()> &step)
{
    QElapsedTimer timer;
    timer.start();
    const qint64 cpuStart = threadCpuNs();
    // Runs synchronously on this thread; the rounds below then handle what it left in the queue.
    // Anything else waiting there, such as a picture reply, is counted too.
    step();
    // Delayed layout, then the paint it requests.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return {static_cast<double>(timer.nsecsElapsed()) / 1e6, static_cast<double>(threadCpuNs() - cpuStart) / 1e6};
}

// A group without steps prints zeros, since the percentiles and maxima answer 0 for an empty list.
void report(const char *name, const Figures &figures)
{
    std::printf("%-32s %4zu steps | wall median %6.2f p95 %6.2f max %6.2f ms | cpu median %6.2f p95 %6.2f max %6.2f ms\n",
                name, figures.ms.size(), figures.percentile(0.5), figures.percentile(0.95), figures.max(),
                figures.cpuPercentile(0.5), figures.cpuPercentile(0.95), figures.cpuMax());
}

// QLineEdit inserts the event's text, not its key code, so Key_A can stand for any character but
// the space. sendEvent delivers at once and doesn't take ownership, so the events can live on the
// stack and their handling falls inside the timed step.
void typeKey(QLineEdit *field, QChar key)
{
    QKeyEvent press(QEvent::KeyPress, key.isSpace() ? Qt::Key_Space : Qt::Key_A, Qt::NoModifier, QString(key));
    QCoreApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, key.isSpace() ? Qt::Key_Space : Qt::Key_A, Qt::NoModifier, QString(key));
    QCoreApplication::sendEvent(field, &release);
}

// The field deletes on the press, so no release is sent.
void backspace(QLineEdit *field)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &press);
}

// One notch is 120 units, and a negative vertical angle scrolls down: 3 notches send -360, and -3
// send +360, which scrolls up. The pixel delta is left empty, so the view goes by the angle.
void wheel(QWidget *viewport, int notches)
{
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport, &event);
}

} // namespace

// Loads the catalog through the cubit, shows the panel, then drives it group by group. The order
// matters: typing leaves the search field empty, the channel switches end on channel 1 and the
// category steps end at the root, so each later group starts from the full list again.
int main(int argc, char **argv)
{
    // Must be set before QApplication is constructed, which is when the platform plugin is chosen.
    // A value already set wins, so the run can also be watched on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    takeProductCountArgument(argc, argv);
    QApplication app(argc, argv);
    // Fixes the language whatever the machine's locale is; the names typed below are the English
    // ones.
    AppLanguage::setSystemLanguageSource([] { return QStringLiteral("en"); });
    AppTheme::apply(app);
    const bool withImages = app.arguments().contains(QStringLiteral("--images"));

    QElapsedTimer clock;
    clock.start();
    MenuCatalogEntity catalog = generateCatalog(benchRecipe());
    std::unique_ptr<PictureServer> pictures;
    if (withImages) {
        // The server has to be listening before the addresses are made, because they contain its
        // port.
        pictures = std::make_unique<PictureServer>();
        for (MenuProductEntity &product : catalog.products)
            product.imageUrl = pictures->origin() + QStringLiteral("/p/%1.jpg").arg(product.id);
    }
    std::printf("catalog: %lld products, generated in %lld ms%s\n", static_cast<long long>(catalog.products.size()),
                static_cast<long long>(clock.restart()), withImages ? ", pictures from 127.0.0.1" : "");

    // The repository gets its own copy; catalog is still needed below for the names to type and
    // the product count.
    MemoryMenuRepository menu(catalog);
    NoHeldOrders held;
    NoOrders orders;
    AuthSessionHolder session;
    session.setChannels({ChannelEntity{1, QStringLiteral("Normal"), QStringLiteral("normal"), true},
                         ChannelEntity{2, QStringLiteral("Delivery"), QStringLiteral("delivery"), true}});
    MenuCubit cubit(held, orders, menu, MenuCubitContext{&session, nullptr, nullptr});
    {
        // Each pass of the event loop is one stretch the interface thread is held.
        double longestPass = 0;
        const auto pass = [&] {
            QElapsedTimer timer;
            timer.start();
            QCoreApplication::processEvents();
            longestPass = std::max(longestPass, static_cast<double>(timer.nsecsElapsed()) / 1e6);
        };
        // A QCoro task starts at once, so whatever runs before its first suspension happens inside
        // this call: it counts towards the load time but not towards longestPass.
        auto task = cubit.loadMenuCatalog();
        while (cubit.state().status != RequestStatus::success)
            pass();
        // restart() returns the time since the catalog line was printed and begins the next
        // interval, so the index time is counted from here.
        const qint64 loaded = clock.restart();
        while (!cubit.state().hasSearchIndex())
            pass();
        std::printf("controller loaded in %lld ms; search index ready %lld ms later; longest event-loop pass %.2f ms\n",
                    static_cast<long long>(loaded), static_cast<long long>(clock.restart()), longestPass);
    }

    // Declared after the cubit and the session, so the window and the panel it owns are destroyed
    // before them.
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(16, 16, 16, 16);
    auto *panel = new OrderMenuPanel(cubit, session, nullptr);
    // The channel and category steps below call only the cubit; this connection carries the new
    // state to the panel.
    QObject::connect(&cubit, &MenuCubit::stateChanged, panel, &OrderMenuPanel::setState);
    // Adding the panel to the layout makes the window its parent, which then deletes it.
    layout->addWidget(panel);
    // A 1920 × 1080 till: the sidebar and the cart take the rest of the width.
    panel->setOrderLayout(OrderLayout::fromSize(1920 - 32, 1080 - 32));
    // The width comes to 1204 pixels; the 16-pixel margins leave the panel 1172 x 1048. The order
    // layout above is instead worked out from the whole till less 32 pixels each way, 1888 x 1048.
    window.resize(1920 - 248 - 440 - 28, 1080);
    // Printed on its own and left out of the totals at the end.
    const double firstShow = timed([&] { window.show(); }).wall;
    MenuProductGrid *grid = panel->productGrid();
    std::printf("first show: %.2f ms, grid %d columns, tile %.0f x %.0f, %d products\n", firstShow, grid->columns(),
                grid->tileWidth(), grid->tileHeight(), grid->productModel()->rowCount());

    int paints = 0;
    struct PaintCounter : QObject
    {
        int *count;
        explicit PaintCounter(int *c) : count(c) {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                ++*count;
            // Returning false lets the paint event go on to the grid; the filter only counts.
            return false;
        }
    } counter(&paints);
    // An item view paints on its viewport, so the filter sits there and not on the grid.
    grid->viewport()->installEventFilter(&counter);

    Figures all;
    QLineEdit *search = panel->searchField();
    // Type three product names key by key, then delete them again (the last deletions bring back all
    // the products).
    Figures typing;
    Figures deleting;
    const int count = static_cast<int>(catalog.products.size());
    // Picks a name near the start, one in the middle and one at the end. 20,000 products give 777,
    // 12345 and 19999; 100 give 100, 61 and 99. The bounds keep each number between 1 and the
    // count, since it is used less one as an index, and the LL keeps the product from overflowing
    // an int with large counts.
    for (int id : {std::min(777, count), std::max(1, static_cast<int>(count * 12345LL / 20000)), std::max(1, count - 1)}) {
        const QString name = catalog.products.at(id - 1).nameEn.toLower();
        for (QChar key : name) {
            typing.add(timed([&] { typeKey(search, key); }));
        }
        // One backspace for each character typed, so the field is empty before the next name.
        for (qsizetype i = 0; i < name.size(); ++i)
            deleting.add(timed([&] { backspace(search); }));
    }
    report("search: key typed", typing);
    report("search: backspace", deleting);
    std::printf("  (grid shows %d products again, %d repaints so far)\n", grid->productModel()->rowCount(), paints);

    // Scroll with the wheel, three notches at a time, down then up; then jump around with the scroll bar.
    Figures wheelSteps;
    // 200 steps down and 100 up, which is 600 notches one way and 300 back.
    for (int i = 0; i < 300; ++i)
        wheelSteps.add(timed([&] { wheel(grid->viewport(), i < 200 ? 3 : -3); }));
    report("grid: wheel, 3 notches", wheelSteps);

    Figures jumps;
    QScrollBar *bar = grid->verticalScrollBar();
    // The fixed seed gives the same jumps on each run with the same scroll range, so runs can be
    // compared.
    QRandomGenerator random(20240501);
    // bounded() excludes its upper limit; the + 1 makes the very end of the list reachable.
    for (int i = 0; i < 100; ++i)
        jumps.add(timed([&] { bar->setValue(static_cast<int>(random.bounded(bar->maximum() + 1))); }));
    report("grid: jump to a random place", jumps);

    Figures switches;
    // Goes 2, 1, 2, 1 and ends on channel 1, which the steps after it then use.
    for (int i = 0; i < 10; ++i)
        switches.add(timed([&] { cubit.selectChannel(i % 2 == 0 ? 2 : 1); }));
    report("channel switch (all products)", switches);

    Figures categories;
    // Taken once before the loop, because entering a category changes the state this list is read
    // from.
    const QList<MenuCategoryEntity> top = cubit.state().visibleCategories();
    for (const MenuCategoryEntity &category : top) {
        // Entering and going back land in the same figures, so the median covers both directions.
        categories.add(timed([&] { cubit.onCategoryTap(category); }));
        categories.add(timed([&] { cubit.navigateToRoot(); }));
    }
    report("category enter / back to root", categories);

    // Where a full rebuild goes: the controller's filter (the positions of every shown product) and the
    // view's reset.
    {
        Figures filter;
        Figures reset;
        const MenuState state = cubit.state();
        QList<qsizetype> shown;
        for (int i = 0; i < 10; ++i) {
            // Fills shown, which the reset below needs. Filtering alone changes nothing on screen,
            // so this is close to the bare cost of the filter.
            filter.add(timed([&] { shown = state.filteredPositions(); }));
            reset.add(timed([&] {
                // Emptying the model first makes the second call set the whole list from nothing.
                grid->productModel()->setProducts({});
                grid->productModel()->setProducts(state.products, shown);
            }));
        }
        Figures paint;
        // repaint() paints immediately, whereas update() would only queue a paint that could be
        // merged with others.
        for (int i = 0; i < 10; ++i)
            paint.add(timed([&] { grid->viewport()->repaint(); }));
        report("  part: filteredPositions (all)", filter);
        report("  part: paint the whole grid", paint);
        report("  part: model reset + layout + paint", reset);
    }

    if (withImages) {
        // Let the pictures on screen arrive, then scroll through pages of new ones.
        QElapsedTimer wait;
        wait.start();
        // A fixed two seconds, handled in slices of at most 20 ms.
        while (wait.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        Figures pictureScroll;
        for (int i = 0; i < 200; ++i) {
            pictureScroll.add(timed([&] { wheel(grid->viewport(), 3); }));
            QElapsedTimer frame;
            frame.start();
            // Leaves about one frame between wheel steps for downloads to move on. This runs
            // outside timed(), so events handled here are not in the figures.
            while (frame.elapsed() < 16)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 4);
        }
        report("grid with pictures: wheel", pictureScroll);
        std::printf("  (%d pictures served)\n", pictures->served());
    }

    // Joins the six interaction groups for the summary. The first show, the three part
    // measurements and the picture scrolling are not in it.
    for (const Figures *figures : {&typing, &deleting, &wheelSteps, &jumps, &switches, &categories})
        for (size_t i = 0; i < figures->ms.size(); ++i)
            all.add({figures->ms.at(i), figures->cpu.at(i)});
    // Strictly above the limit: a step of exactly 50 ms still meets the goal.
    const auto over = [](const std::vector<double> &values, double limit) {
        return static_cast<long long>(std::count_if(values.begin(), values.end(), [&](double v) { return v > limit; }));
    };
    std::printf("longest step: wall %.2f ms, cpu %.2f ms (goal: none above 50 ms)\n", all.max(), all.cpuMax());
    // Exists on Linux; where it can't be opened, the memory line is simply left out.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        // Files under /proc report a size of 0, so the content is read to its end before it is
        // split.
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:") || line.startsWith("VmHWM:"))
                std::printf("%s ", line.simplified().constData());
        }
        std::printf("(catalog, controller, index and panel, no store)\n");
    }
    std::printf("steps over 16.7 ms: wall %lld, cpu %lld of %zu; over 50 ms: wall %lld, cpu %lld\n", over(all.ms, 16.7),
                over(all.cpu, 16.7), all.ms.size(), over(all.ms, 50), over(all.cpu, 50));
    // The goals are only printed: the exit code is 0 however long the steps took.
    return 0;
}
