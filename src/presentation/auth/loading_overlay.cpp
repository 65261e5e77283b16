/*
 * Covers a window with a dimmed layer, a spinner on a white disc and, during a catalog sync, a
 * line of status text. followProgress() keeps the shared progress and starts a timer; each tick
 * takes a snapshot, turns it into text and shows it once the delay has passed. The layer copies
 * the window's size through an event filter, while the status label is outside the layout and is
 * placed by hand.
 */
#include "presentation/auth/loading_overlay.h"

#include "core/localization/s.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_loading.h"
#include "core/widgets/modal_layers.h"

#include <QEvent>

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Below the spinner's disc.
constexpr int statusOffset = 64;
constexpr auto pollInterval = std::chrono::milliseconds(100);

QString megabytes(qint64 bytes)
{
    // Counts in units of 1024 * 1024 with one decimal: 1572864 bytes give "1.5".
    return QString::number(static_cast<double>(bytes) / (1024.0 * 1024.0), 'f', 1);
}

} // namespace

LoadingOverlay::LoadingOverlay(QWidget *window)
    : QDialog(window, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("loadingOverlay"));
    setModal(true);
    // A layer inside the window: a translucent window of its own turns black without a compositor.
    ModalLayers::adopt(this, window);
    setAttribute(Qt::WA_TranslucentBackground);
    auto *spinner = new AppLoading(48, this);
    spinner->setObjectName(QStringLiteral("loadingOverlaySpinner"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("loadingOverlayStatus"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setStyleSheet(AppTheme::labelStyleSheet(AppColors::textMain, 15, 500)
                            + QStringLiteral("QLabel { background: white; border-radius: 10px; padding: 8px 18px; }"));
    m_status->hide();
    m_poll.setInterval(pollInterval);
    connect(&m_poll, &QTimer::timeout, this, &LoadingOverlay::refreshStatus);
    if (parentWidget())
        parentWidget()->installEventFilter(this);
}

bool LoadingOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        cover();
    return QDialog::eventFilter(watched, event);
}

void LoadingOverlay::cover()
{
    // As a window of its own the overlay needs the parent's geometry in screen coordinates; as a
    // child it is placed in the parent's coordinates, where rect() starts at 0, 0.
    if (QWidget *window = parentWidget())
        setGeometry(isWindow() ? window->geometry() : window->rect());
}

void LoadingOverlay::showOverWindow()
{
    cover();
    open();
}

void LoadingOverlay::followProgress(std::shared_ptr<const CatalogSyncProgress> progress,
                                    std::chrono::milliseconds after)
{
    m_progress = std::move(progress);
    m_after = after;
    // Restarted on each call, so every sync gets the full delay before its text appears. A null
    // progress hides the line at once in refreshStatus() and ends the polling.
    m_since.start();
    refreshStatus();
    if (m_progress)
        m_poll.start();
    else
        m_poll.stop();
}

QString LoadingOverlay::progressText(const CatalogSyncProgress::Snapshot &snapshot)
{
    using Stage = CatalogSyncProgress::Stage;
    switch (snapshot.stage) {
    case Stage::starting:
        return {};
    case Stage::downloading:
        return snapshot.total > 0 ? S::syncProgressDownloadingSize(megabytes(snapshot.done), megabytes(snapshot.total))
                                  : S::syncProgressDownloading();
    case Stage::reading:
        return S::syncProgressReading();
    case Stage::saving:
        // An answer that changes no product has no count worth showing.
        return snapshot.total > 0
            ? S::syncProgressSaving(QString::number(snapshot.done), QString::number(snapshot.total))
            : S::syncProgressLoading();
    case Stage::finishing:
        return S::syncProgressLoading();
    }
    // Reached only by a stage that no case handles; the empty text hides the line.
    return {};
}

void LoadingOverlay::refreshStatus()
{
    const QString text = m_progress && m_since.isValid() && m_since.elapsed() >= m_after.count()
        ? progressText(m_progress->snapshot())
        : QString();
    if (text.isEmpty()) {
        m_status->hide();
        return;
    }
    // An unchanged text needs no new size or position, so a tick without news skips both.
    if (m_status->text() != text) {
        m_status->setText(text);
        placeStatus();
    }
    m_status->show();
}

void LoadingOverlay::placeStatus()
{
    m_status->adjustSize();
    const QPoint centre = rect().center();
    // In a layer of 400 x 300 the centre is 199, 149, so a label 100 wide goes to 149, 213. The
    // offset of 64 leaves 20 px below the disc, whose radius is 44.
    m_status->move(centre.x() - m_status->width() / 2, centre.y() + statusOffset);
}

void LoadingOverlay::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    placeStatus();
}

void LoadingOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColors::withOpacity(0xFF000000, 0.25));
    // A white disc keeps the spinner readable over any page.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::color(AppColors::white));
    // QRect::center() returns whole pixels; half a pixel more reaches the middle of that pixel. In
    // a width of 401 it gives 200, and the true middle is 200.5.
    painter.drawEllipse(rect().center() + QPointF(0.5, 0.5), 44, 44);
}
