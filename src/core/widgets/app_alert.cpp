/*
 * Builds the alert card, opens it over a window and turns the button that closes it into an
 * awaitable answer. show() picks the host window, creates the dialog and waits; a button's click
 * ends in finishWith(), which sets the flag that reject() checks and closes with a result code.
 * Action codes are shifted by one to keep 0 for "Cancel", and show() shifts them back. As a child
 * inside the window, the alert keeps itself centred through showEvent() and an event filter on its
 * parent.
 */
#include "core/widgets/app_alert.h"
#include "core/widgets/plain_text_labels.h"

#include "core/localization/s.h"
#include "core/logging/failure_log.h"
#include "core/logging/log_categories.h"
#include "core/routing/app_navigator.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/dialog_result.h"
#include "core/widgets/modal_layers.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int maxWidth = 400;
}

AppAlert::AppAlert(QWidget *parent, QString title, QString message, AppAlertType type, QList<AppAlertAction> actions,
                   bool showCancel)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_type(type)
{
    setObjectName(QStringLiteral("appAlert"));
    setModal(true);
    // A card inside the window, above any dialog already open there.
    ModalLayers::adopt(this, parent);
    // The sheet is built from the object name, so the name has to be set before this. The same
    // order holds for the icon tile.
    setStyleSheet(AppTheme::cardStyleSheet(objectName(), 16));
    setAccessibleName(title);
    const QRgb accent = accentColor(type);

    auto *tile = new QFrame(this);
    tile->setObjectName(QStringLiteral("appAlertIconTile"));
    tile->setFixedSize(40, 40);
    tile->setStyleSheet(AppTheme::tintedTileStyleSheet(tile->objectName(), accent));
    auto *tileLayout = new QHBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->addWidget(new AppIcon(iconName(type), 22, AppColors::color(accent), tile), 0, Qt::AlignCenter);

    auto *titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("appAlertTitle"));
    titleLabel->setWordWrap(true);
    titleLabel->setStyleSheet(AppTheme::labelStyleSheet(AppColors::textMain, 18, 700));

    auto *messageLabel = new QLabel(this);
    messageLabel->setObjectName(QStringLiteral("appAlertMessage"));
    messageLabel->setWordWrap(true);
    // Markup of our own around the escaped message.
    PlainTextLabels::allowRichText(messageLabel);
    // The label reads markup now, so the message is escaped: a less-than sign in it shows as typed
    // instead of opening a tag.
    messageLabel->setText(QString(QStringLiteral("<div style=\"line-height: 150%;\">%1</div>")).arg(message.toHtmlEscaped()));
    // The raw message, so that assistive tools are not given the wrapper markup.
    messageLabel->setAccessibleName(message);
    messageLabel->setStyleSheet(AppTheme::labelStyleSheet(AppColors::textSecondary, 14));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(titleLabel);
    texts->addWidget(messageLabel);

    auto *top = new QHBoxLayout;
    top->setSpacing(14);
    top->addWidget(tile, 0, Qt::AlignTop);
    top->addLayout(texts, 1);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(10);
    buttonRow->addStretch(1);
    for (int i = 0; i < actions.size(); ++i) {
        const AppAlertAction action = actions.at(i);
        auto *button = new QPushButton(action.label, this);
        button->setObjectName(QStringLiteral("appAlertAction"));
        AppTheme::styleButton(button, action.primary ? AppTheme::ButtonKind::filled : AppTheme::ButtonKind::outlined,
                              accent, 40);
        // The handler and the index are captured by value, because the loop's own variables are
        // gone when the click arrives.
        connect(button, &QPushButton::clicked, this, [this, handler = action.handler, i] {
            // The handler is started first; the alert does not wait for what it starts.
            if (handler) {
                // Caught here also because an exception must not travel through Qt's signal
                // delivery.
                try {
                    handler();
                } catch (...) {
                    // A failing handler must not keep the alert on screen.
                    logFailure(lcApp, "An alert button's action", std::current_exception());
                }
            }
            finishWith(resultForAction(i));
        });
        buttonRow->addWidget(button);
        m_buttons.append(button);
    }
    // An alert without any button could never be closed: it keeps "Cancel" then.
    if (showCancel || actions.isEmpty()) {
        // Kept in a member so that changeEvent() can translate it again; action labels come from
        // the caller and stay as given.
        m_cancel = new QPushButton(S::alertCancel(), this);
        m_cancel->setObjectName(QStringLiteral("appAlertCancel"));
        AppTheme::styleButton(m_cancel, AppTheme::ButtonKind::outlined, accent, 40);
        connect(m_cancel, &QPushButton::clicked, this, [this] { finishWith(QDialog::Rejected); });
        buttonRow->addWidget(m_cancel);
        m_buttons.append(m_cancel);
    }
    // The first button shown gets the keyboard focus: the first action, or "Cancel" when there are
    // no actions.
    if (!m_buttons.isEmpty())
        m_buttons.constFirst()->setFocus();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(22);
    layout->addLayout(top);
    layout->addLayout(buttonRow);
    // 400 wide, unless its buttons need more: a label is never cut.
    ensurePolished();
    // Measured after polishing, so that the style sheets' fonts and padding count. Buttons that
    // need 460 give a card 460 wide; at 320 it stays at 400.
    setFixedWidth(std::max(maxWidth, layout->minimumSize().width()));
    // An alert without a host is a window of its own and has no parent to watch, so this test also
    // protects the parentWidget() call.
    if (!isWindow())
        parentWidget()->installEventFilter(this);
}

QCoro::Task<std::optional<int>> AppAlert::show(QWidget *context, QString title, QString message, AppAlertType type,
                                               QList<AppAlertAction> actions, bool showCancel)
{
    // The context is used only before the await, so that widget itself need not outlive the alert.
    QWidget *host = context ? context->window() : nullptr;
    if (!host) {
        if (AppNavigator *navigator = AppNavigator::root())
            host = navigator->view()->window();
    }
    auto *alert = new AppAlert(host, std::move(title), std::move(message), type, std::move(actions), showCancel);
    // The dialog deletes itself once closed, so after the await only the code may be used, not the
    // pointer.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
    const std::optional<int> code = co_await awaitDialogResult(alert);
    // A wait that ends without a code is answered like "Cancel".
    if (!code || *code == QDialog::Rejected)
        co_return std::nullopt;
    // Reverses resultForAction(): the second action, index 1, closes with 2 and is answered as 1.
    co_return *code - 1;
}

QRgb AppAlert::accentColor(AppAlertType type)
{
    return type == AppAlertType::warning ? AppColors::warning : AppColors::error;
}

QString AppAlert::iconName(AppAlertType type)
{
    return type == AppAlertType::warning ? AppIcons::warning : AppIcons::error;
}

void AppAlert::reject()
{
    // Escape and the window's close request end up here; only the buttons may close the alert.
    if (m_closingByButton)
        QDialog::reject();
}

void AppAlert::changeEvent(QEvent *event)
{
    // There is no cancel button to translate when the caller hid it.
    if (event->type() == QEvent::LanguageChange && m_cancel)
        m_cancel->setText(S::alertCancel());
    QDialog::changeEvent(event);
}

bool AppAlert::eventFilter(QObject *watched, QEvent *event)
{
    // Only watches: the event still goes on to the parent, and the card changes its position, not
    // its size.
    if (watched == parentWidget() && event->type() == QEvent::Resize && !isWindow())
        centre();
    return QDialog::eventFilter(watched, event);
}

void AppAlert::showEvent(QShowEvent *event)
{
    if (!isWindow()) {
        // The size has to be settled first, because centre() works from the current width and
        // height.
        adjustSize();
        centre();
    }
    QDialog::showEvent(event);
}

void AppAlert::centre()
{
    // Callers check isWindow() first, so there is a parent, and the position is relative to it. A
    // 400 by 200 card in a 1280 by 800 window goes to (440, 300).
    const QWidget *window = parentWidget();
    move((window->width() - width()) / 2, (window->height() - height()) / 2);
}

void AppAlert::finishWith(int result)
{
    // Set before done(), because reject() ignores any call that reaches it while the flag is
    // false.
    m_closingByButton = true;
    done(result);
}
