#include "presentation/auth/loading_overlay.h"

#include "core/theme/app_colors.h"
#include "core/widgets/app_loading.h"

#include <QPainter>
#include <QVBoxLayout>

LoadingOverlay::LoadingOverlay(QWidget *window)
    : QDialog(window, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("loadingOverlay"));
    setModal(true);
    setAttribute(Qt::WA_TranslucentBackground);
    auto *spinner = new AppLoading(48, this);
    spinner->setObjectName(QStringLiteral("loadingOverlaySpinner"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(spinner, 0, Qt::AlignCenter);
}

void LoadingOverlay::showOverWindow()
{
    if (QWidget *window = parentWidget())
        setGeometry(window->geometry());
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
