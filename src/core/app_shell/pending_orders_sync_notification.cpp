/*
 * Shows the card for orders waiting to upload, without doing any syncing itself. The buttons only
 * emit signals; the owner acts on them and reports back through setState(), which stores the
 * values and updates the controls. Texts that depend on the language are set in retranslate(),
 * which runs at construction, after each setState() and on a language change.
 */
#include "core/app_shell/pending_orders_sync_notification.h"

#include "core/localization/s.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_logo.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

PendingOrdersSyncNotification::PendingOrdersSyncNotification(QWidget *parent)
    : QFrame(parent),
      m_title(new QLabel(this)),
      m_subtitle(new QLabel(this)),
      m_errorLabel(new QLabel(this)),
      m_close(new QToolButton(this)),
      m_sync(new AppButton({}, {}, AppButtonVariant::primary, 38, this)),
      m_notNow(new QPushButton(this)),
      m_view(new QPushButton(this))
{
    setObjectName(QStringLiteral("pendingOrdersSyncNotification"));
    setStyleSheet(AppTheme::cardStyleSheet(objectName(), 16));
    setFixedWidth(cardWidth);

    m_title->setObjectName(QStringLiteral("pendingOrdersSyncTitle"));
    m_title->setStyleSheet(AppTheme::labelStyleSheet(AppColors::textMain, 15, 600));
    m_subtitle->setObjectName(QStringLiteral("pendingOrdersSyncSubtitle"));
    m_subtitle->setStyleSheet(AppTheme::labelStyleSheet(AppColors::textSecondary, 13));
    m_errorLabel->setObjectName(QStringLiteral("pendingOrdersSyncError"));
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setStyleSheet(AppTheme::labelStyleSheet(AppColors::error, 13));
    // There is no error at the start; setState() shows the line when one is given.
    m_errorLabel->hide();

    m_close->setObjectName(QStringLiteral("pendingOrdersSyncClose"));
    m_close->setFont(AppIcons::font(18));
    m_close->setText(AppIcons::close);
    m_close->setFixedSize(28, 28);
    m_close->setStyleSheet(AppTheme::iconButtonStyleSheet());
    m_close->setCursor(Qt::PointingHandCursor);

    m_sync->setObjectName(QStringLiteral("pendingOrdersSyncAction"));
    m_sync->setHandler([this] { emit syncRequested(); });
    m_notNow->setObjectName(QStringLiteral("pendingOrdersSyncNotNow"));
    AppTheme::styleButton(m_notNow, AppTheme::ButtonKind::outlined, AppColors::primary, 38);

    connect(m_close, &QToolButton::clicked, this, &PendingOrdersSyncNotification::dismissRequested);
    connect(m_notNow, &QPushButton::clicked, this, &PendingOrdersSyncNotification::dismissRequested);
    m_view->setObjectName(QStringLiteral("pendingOrdersSyncView"));
    AppTheme::styleButton(m_view, AppTheme::ButtonKind::outlined, AppColors::primary, 38);
    connect(m_view, &QPushButton::clicked, this, &PendingOrdersSyncNotification::viewRequested);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new AppLogo(28, this), 0, Qt::AlignTop);
    header->addLayout(texts, 1);
    header->addWidget(m_close, 0, Qt::AlignTop);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // Equal stretch shares the row: 300 - 28 (margins) - 16 (two gaps) leaves 256, about 85 for
    // each button, less any border.
    buttons->addWidget(m_sync, 1);
    buttons->addWidget(m_view, 1);
    buttons->addWidget(m_notNow, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(10);
    layout->addLayout(header);
    layout->addWidget(m_errorLabel);
    layout->addLayout(buttons);
    retranslate();
}

// Replaces the whole state: leaving out the error clears an earlier one. While syncing the card
// cannot be dismissed, but the view button stays enabled, so the list can still be opened.
void PendingOrdersSyncNotification::setState(int pendingCount, bool syncing, std::optional<QString> errorMessage)
{
    m_count = pendingCount;
    m_syncing = syncing;
    m_error = std::move(errorMessage);
    m_sync->setLoading(syncing);
    m_notNow->setEnabled(!syncing);
    m_close->setEnabled(!syncing);
    // Decided by whether a message is present, not by its content: an empty string still shows the
    // line.
    m_errorLabel->setVisible(m_error.has_value());
    m_errorLabel->setText(m_error.value_or(QString()));
    retranslate();
    // The width is fixed, so this adapts the height, mainly when the error line comes or goes.
    adjustSize();
}

QString PendingOrdersSyncNotification::subtitle() const
{
    return m_subtitle->text();
}

QString PendingOrdersSyncNotification::errorText() const
{
    // isVisibleTo() ignores whether the card itself is on screen, so the error can be read before
    // the card is shown.
    return m_errorLabel->isVisibleTo(this) ? m_errorLabel->text() : QString();
}

void PendingOrdersSyncNotification::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

// The error line is left alone, because its message arrives as finished text through setState().
void PendingOrdersSyncNotification::retranslate()
{
    m_title->setText(S::pendingOrdersSyncTitle());
    m_subtitle->setText(S::pendingOrdersSyncSubtitle(QString::number(m_count)));
    m_sync->setLabel(S::pendingOrdersSyncAction());
    m_notNow->setText(S::notNow());
    m_view->setText(S::waitingOrdersView());
}
