/*
 * Lays out a sign-in page as a scroll area with the form column beside a painted logo panel. Two
 * widths drive it: the page's own width decides in resizeEvent() whether the panel is visible, and
 * the scroll viewport's width, watched through an event filter, decides how wide the column is.
 * Showing or hiding the panel changes the viewport's width, so the first leads on to the second.
 */
#include "presentation/auth/auth_page_frame.h"

#include "core/theme/app_colors.h"
#include "core/widgets/app_logo.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The logo on a soft vertical wash of the brand colour.
class DecorativePanel : public QWidget
{
public:
    explicit DecorativePanel(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("authDecorativePanel"));
        auto *layout = new QVBoxLayout(this);
        layout->addStretch(1);
        layout->addWidget(new AppLogo(180, this), 0, Qt::AlignCenter);
        layout->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QLinearGradient wash(0, 0, 0, height());
        wash.setColorAt(0.0, AppColors::withOpacity(AppColors::primary, 0.06));
        wash.setColorAt(1.0, AppColors::withOpacity(AppColors::primary, 0.20));
        // The wash is translucent, from 6% at the top to 20% at the bottom, so white goes down
        // first to keep what lies behind from tinting it.
        painter.fillRect(rect(), AppColors::color(AppColors::white));
        painter.fillRect(rect(), wash);
    }
};

} // namespace

AuthPageFrame::AuthPageFrame(QWidget *parent)
    : QWidget(parent), m_scroll(new QScrollArea(this)), m_panel(new DecorativePanel(this)), m_form(new QVBoxLayout)
{
    setAutoFillBackground(true);

    auto *column = new QWidget;
    m_column = column;
    column->setObjectName(QStringLiteral("authFormColumn"));
    column->setLayout(m_form);
    m_form->setContentsMargins(0, 32, 0, 32);
    m_form->setSpacing(0);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("authFormContent"));
    auto *centring = new QVBoxLayout(content);
    centring->setContentsMargins(24, 0, 24, 0);
    centring->addStretch(1);
    centring->addWidget(column, 0, Qt::AlignHCenter);
    centring->addStretch(1);

    m_scroll->setObjectName(QStringLiteral("authFormScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(content);
    // The viewport can change width while the page does not, as when a vertical scroll bar
    // appears, so fitColumn() follows the viewport's own resize events.
    m_scroll->viewport()->installEventFilter(this);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_scroll, 46);
    layout->addWidget(m_panel, 54);
    applyBreakpoint();
}

bool AuthPageFrame::isPanelShown() const
{
    // isHidden() reads the panel's own flag, so the answer holds even before the page is shown,
    // when isVisible() would still be false.
    return !m_panel->isHidden();
}

void AuthPageFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyBreakpoint();
}

bool AuthPageFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        fitColumn();
    return QWidget::eventFilter(watched, event);
}

void AuthPageFrame::fitColumn()
{
    // A fixed width, so wrapped texts are measured at the width they are shown at and the fields
    // always get their full height.
    const int room = m_scroll->viewport()->width() - 48;
    // The 48 taken off is the content's 24 px margin on both sides. A viewport 800 wide gives 420,
    // one of 400 gives 352, and one of 200 leaves 152, which is raised to 200.
    m_column->setFixedWidth(std::max(200, std::min(formMaxWidth, room)));
}

void AuthPageFrame::applyBreakpoint()
{
    // Hiding keeps the form (and what was typed) untouched; it only gives the panel's room back.
    m_panel->setVisible(width() >= breakpoint);
}
