/*
 * Stacks three layers in one widget: the wrapped application, the optional card, and a barrier
 * that carries the required alert. Both notices are built once, hidden and without text, and
 * refresh() then decides from the controller's state which one shows. It runs at construction, on
 * the controller's changed signal and on a language change, and ends by placing the layers by
 * hand, since the overlay has no layout of its own. A required update also starts an
 * application-wide event filter, which sends dialogs and popups shown later to
 * hideCoveringWindows().
 */
#include "core/app_shell/app_update_overlay.h"

#include "core/app_update/app_update_controller.h"
#include "core/localization/s.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "core/utils/url_launcher_helper.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_logo.h"
#include "core/widgets/modal_layers.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Eats every mouse and wheel event so nothing under the barrier can be reached.
class Barrier : public QWidget
{
public:
    explicit Barrier(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("updateBarrier"));
        // A QWidget subclass without its own paintEvent draws a style sheet background only with
        // this attribute; without it the barrier would be invisible.
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(AppTheme::barrierStyleSheet(objectName()));
    }

protected:
    bool event(QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            // Accepting and returning true ends the event here. A plain QWidget ignores mouse
            // events, and Qt would then pass them on to the parent. The alert is a child of the
            // barrier, so its button still gets its clicks first.
            event->accept();
            return true;
        default:
            return QWidget::event(event);
        }
    }
};

} // namespace

// A null child is replaced by an empty widget, so m_child can be used without checks. The overlay
// becomes the child's parent and so its owner, while the controller is held by reference and has
// to outlive the overlay. Both build methods must run before refresh(), which writes to the labels
// and buttons they create.
AppUpdateOverlay::AppUpdateOverlay(QWidget *child, AppUpdateController &controller, QWidget *parent)
    : QWidget(parent), m_child(child ? child : new QWidget), m_controller(controller)
{
    setObjectName(QStringLiteral("appUpdateOverlay"));
    m_child->setParent(this);
    buildOptionalCard();
    buildRequiredAlert();
    connect(&m_controller, &AppUpdateController::changed, this, &AppUpdateOverlay::refresh);
    refresh();
}

AppUpdateOverlay::~AppUpdateOverlay()
{
    // The filter exists only if a required update was ever seen, and qApp is null once the
    // application object is gone.
    if (m_watchingWindows && qApp)
        qApp->removeEventFilter(this);
}

bool AppUpdateOverlay::isBlocking() const
{
    return m_controller.requiredUpdate().has_value();
}

// The alert is a child of the barrier, so hiding, showing or raising the barrier carries the alert
// with it. The texts stay empty here, because refresh() fills them in the current language.
void AppUpdateOverlay::buildRequiredAlert()
{
    m_barrier = new Barrier(this);
    m_alert = new QFrame(m_barrier);
    m_alert->setObjectName(QStringLiteral("forceUpdateAlert"));
    // The style sheet is built from the object name, so the name has to be set before this call.
    m_alert->setStyleSheet(AppTheme::cardStyleSheet(m_alert->objectName(), 16));

    auto *tile = new QFrame(m_alert);
    tile->setObjectName(QStringLiteral("forceUpdateIconTile"));
    tile->setFixedSize(40, 40);
    tile->setStyleSheet(AppTheme::tintedTileStyleSheet(tile->objectName(), AppColors::warning));
    auto *tileLayout = new QHBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->addWidget(new AppIcon(AppIcons::warning, 22, AppColors::color(AppColors::warning), tile), 0,
                          Qt::AlignCenter);

    m_alertTitle = new QLabel(m_alert);
    m_alertTitle->setObjectName(QStringLiteral("forceUpdateTitle"));
    m_alertTitle->setWordWrap(true);
    m_alertTitle->setStyleSheet(AppTheme::labelStyleSheet(AppColors::textMain, 18, 700));
    m_alertMessage = new QLabel(m_alert);
    m_alertMessage->setObjectName(QStringLiteral("forceUpdateMessage"));
    m_alertMessage->setWordWrap(true);
    m_alertMessage->setStyleSheet(AppTheme::labelStyleSheet(AppColors::textSecondary, 14));

    m_alertButton = new QPushButton(m_alert);
    m_alertButton->setObjectName(QStringLiteral("forceUpdateButton"));
    AppTheme::styleButton(m_alertButton, AppTheme::ButtonKind::filled, AppColors::warning, 40);
    // The update is read at the time of the click, not captured here, so the address is the
    // controller's current one; with no required update the click does nothing.
    connect(m_alertButton, &QPushButton::clicked, this, [this] {
        // An address that cannot be opened leaves the notice as it is.
        if (const auto &required = m_controller.requiredUpdate())
            UrlLauncherHelper::openDownloadUrl(required->downloadUrl);
    });

    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(m_alertTitle);
    texts->addWidget(m_alertMessage);
    auto *top = new QHBoxLayout;
    top->setSpacing(14);
    top->addWidget(tile, 0, Qt::AlignTop);
    // The texts take the width left beside the tile: in an alert 400 wide that is 400 - 48
    // (margins) - 40 (tile) - 14 (spacing) = 298, less any border, and longer texts wrap.
    top->addLayout(texts, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_alertButton);
    auto *layout = new QVBoxLayout(m_alert);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(22);
    layout->addLayout(top);
    layout->addLayout(buttons);
    m_barrier->hide();
}

// Unlike the alert, the card hangs directly on the overlay, so it shows without the barrier and
// leaves the application usable around it.
void AppUpdateOverlay::buildOptionalCard()
{
    m_card = new QFrame(this);
    m_card->setObjectName(QStringLiteral("optionalUpdateCard"));
    m_card->setStyleSheet(AppTheme::cardStyleSheet(m_card->objectName(), 16));
    m_card->setFixedWidth(cardWidth);

    m_cardTitle = new QLabel(m_card);
    m_cardTitle->setObjectName(QStringLiteral("optionalUpdateTitle"));
    m_cardTitle->setStyleSheet(AppTheme::labelStyleSheet(AppColors::textMain, 15, 600));
    m_cardSubtitle = new QLabel(m_card);
    m_cardSubtitle->setObjectName(QStringLiteral("optionalUpdateSubtitle"));
    m_cardSubtitle->setStyleSheet(AppTheme::labelStyleSheet(AppColors::textSecondary, 13));
    m_cardClose = new QToolButton(m_card);
    m_cardClose->setObjectName(QStringLiteral("optionalUpdateClose"));
    // The close sign is a character of the icon font, so the font and the text belong together.
    m_cardClose->setFont(AppIcons::font(18));
    m_cardClose->setText(AppIcons::close);
    m_cardClose->setFixedSize(28, 28);
    m_cardClose->setStyleSheet(AppTheme::iconButtonStyleSheet());
    m_cardClose->setCursor(Qt::PointingHandCursor);
    m_cardUpdate = new QPushButton(m_card);
    m_cardUpdate->setObjectName(QStringLiteral("optionalUpdateButton"));
    AppTheme::styleButton(m_cardUpdate, AppTheme::ButtonKind::filled, AppColors::primary, 36);
    m_cardNotNow = new QPushButton(m_card);
    m_cardNotNow->setObjectName(QStringLiteral("optionalUpdateNotNow"));
    AppTheme::styleButton(m_cardNotNow, AppTheme::ButtonKind::outlined, AppColors::primary, 36);

    // Opening the download does not put the card away; it stays until the controller's state
    // changes.
    connect(m_cardUpdate, &QPushButton::clicked, this, [this] {
        if (const auto &optional = m_controller.optionalUpdate())
            UrlLauncherHelper::openDownloadUrl(optional->downloadUrl);
    });
    // Neither button hides the card itself. They only tell the controller, and the card goes when
    // refresh() finds no optional update.
    connect(m_cardNotNow, &QPushButton::clicked, &m_controller, &AppUpdateController::dismissOptionalUpdate);
    connect(m_cardClose, &QToolButton::clicked, &m_controller, &AppUpdateController::dismissOptionalUpdate);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_cardTitle);
    texts->addWidget(m_cardSubtitle);
    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new AppLogo(32, m_card), 0, Qt::AlignTop);
    header->addLayout(texts, 1);
    header->addWidget(m_cardClose, 0, Qt::AlignTop);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(m_cardUpdate, 1);
    buttons->addWidget(m_cardNotNow, 1);
    auto *layout = new QVBoxLayout(m_card);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(12);
    layout->addLayout(header);
    layout->addLayout(buttons);
    m_card->hide();
}

// Sets everything from the controller's current state, so it may run at any time and any number of
// times. Texts are written only for a notice that has data.
void AppUpdateOverlay::refresh()
{
    const auto &required = m_controller.requiredUpdate();
    const auto &optional = m_controller.optionalUpdate();
    if (required) {
        m_alertTitle->setText(S::forceUpdateTitle());
        m_alertMessage->setText(S::forceUpdateMessage(required->latestVersion));
        m_alertButton->setText(S::update());
    }
    if (optional) {
        m_cardTitle->setText(S::optionalUpdateTitle());
        m_cardSubtitle->setText(S::optionalUpdateSubtitle(optional->currentVersion, optional->latestVersion));
        m_cardUpdate->setText(S::updateNow());
        m_cardNotNow->setText(S::notNow());
    }
    // Nothing under a required notice may take a key or a click; it never goes away again.
    m_child->setEnabled(!required);
    m_barrier->setVisible(required.has_value());
    // A required update wins: when both are present, the card stays hidden.
    m_card->setVisible(!required && optional);
    // Comes after the texts, because the sizes of the alert and the card depend on them.
    placeLayers();
    if (required) {
        m_barrier->raise();
        if (!m_watchingWindows) {
            // A required update is final: the watch stays for the overlay's life.
            m_watchingWindows = true;
            qApp->installEventFilter(this);
        }
        // The filter only sees windows shown from now on; those already open are hidden here.
        hideCoveringWindows();
    } else if (optional) {
        m_card->raise();
    }
}

// The overlay's own window and anything not visible never count. A modal layer counts when it lies
// in this same window; other widgets must be windows that are modal or of type dialog, popup or
// sheet. A tooltip or a plain non-modal window is therefore left alone.
bool AppUpdateOverlay::coversBarrier(const QWidget *window) const
{
    if (!window || window == this->window() || !window->isVisible())
        return false;
    // Dialogs drawn inside this window sit above the barrier just as dialog windows would.
    if (ModalLayers::isLayer(window))
        return window->window() == this->window();
    if (!window->isWindow())
        return false;
    const Qt::WindowType type = window->windowType();
    return window->isModal() || type == Qt::Dialog || type == Qt::Popup || type == Qt::Sheet;
}

void AppUpdateOverlay::hideCoveringWindows()
{
    // Checked again because a zero timer also leads here, and the controller may have changed
    // since it was started.
    if (!isBlocking())
        return;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (coversBarrier(window))
            window->hide();
    }
    for (QWidget *layer : ModalLayers::layers(window()))
        layer->hide();
    // During construction the overlay is not on screen yet, and there is no window to bring
    // forward.
    if (isVisible())
        this->window()->activateWindow();
    // In a window that is not active, Qt remembers this and gives the button the focus once the
    // window becomes active.
    m_alertButton->setFocus(Qt::OtherFocusReason);
}

// Installed on the application, this sees the events of all its objects, so the cheap type test
// comes first, and isWidgetType() must hold before the cast. A widget already counts as visible
// when its Show event arrives, so coversBarrier() can judge it. The event is only observed, not
// consumed.
bool AppUpdateOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType() && isBlocking()
        && coversBarrier(static_cast<QWidget *>(watched))) {
        // Not from inside the window's own show: once it has settled, on the next turn of the loop.
        QTimer::singleShot(0, this, &AppUpdateOverlay::hideCoveringWindows);
    }
    return QWidget::eventFilter(watched, event);
}

void AppUpdateOverlay::placeLayers()
{
    m_child->setGeometry(rect());
    m_barrier->setGeometry(rect());
    // Leaves 24 on each side in a narrow window: a width of 1000 gives 400, a width of 300 gives
    // 252 placed at x = 24. Below 48 the result would be negative, so the next line stops it at 0.
    const int alertWidth = std::min(alertMaxWidth, width() - 48);
    m_alert->setFixedWidth(std::max(alertWidth, 0));
    // The width is fixed first, because the height of the wrapped texts follows from it.
    m_alert->adjustSize();
    m_alert->move((width() - m_alert->width()) / 2, (height() - m_alert->height()) / 2);
    m_card->adjustSize();
    // The left edge in both directions: this position is not mirrored.
    m_card->move(cardMargin, height() - cardMargin - m_card->height());
}

void AppUpdateOverlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeLayers();
}

void AppUpdateOverlay::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QWidget::changeEvent(event);
}
