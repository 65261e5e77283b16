#include "presentation/auth/loading_overlay.h"

#include "core/theme/app_colors.h"
#include "core/widgets/app_loading.h"
#include "core/widgets/modal_layers.h"

#include <QEvent>

#include <QPainter>
#include <QVBoxLayout>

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
    if (QWidget *window = parentWidget())
        setGeometry(isWindow() ? window->geometry() : window->rect());
}

void LoadingOverlay::showOverWindow()
{
    cover();
    open();
}

void LoadingOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColors::withOpacity(0xFF000000, 0.25));
    // A white disc keeps the spinner readable over any page.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::color(AppColors::white));
    painter.drawEllipse(rect().center() + QPointF(0.5, 0.5), 44, 44);
}
