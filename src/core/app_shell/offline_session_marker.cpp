/*
 * Shows the number of waiting orders in a pill; the constructor, a changed count and a language
 * change all go through retranslate(), which rebuilds the text from m_count.
 */
#include "core/app_shell/offline_session_marker.h"

#include "core/localization/s.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

OfflineSessionMarker::OfflineSessionMarker(QWidget *parent) : QFrame(parent), m_label(new QLabel(this))
{
    setObjectName(QStringLiteral("offlineSessionMarker"));
    setStyleSheet(AppTheme::pillStyleSheet(objectName(), AppColors::warning));
    m_label->setObjectName(QStringLiteral("offlineSessionMarkerText"));
    m_label->setStyleSheet(AppTheme::labelStyleSheet(AppColors::textMain, 14, 600));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 10, 20, 10);
    layout->setSpacing(10);
    layout->addWidget(new AppIcon(AppIcons::sync, 20, AppColors::color(AppColors::warning), this));
    layout->addWidget(m_label);
    retranslate();
}

void OfflineSessionMarker::setWaitingCount(int count)
{
    // The count starts at 0 and the constructor already shows it, so a first call with 0 changes
    // nothing, while 3 rebuilds the text.
    if (count == m_count)
        return;
    m_count = count;
    retranslate();
}

QString OfflineSessionMarker::text() const
{
    return m_label->text();
}

void OfflineSessionMarker::retranslate()
{
    // The label comes first, since the accessible name is copied from it and the size depends on
    // it.
    m_label->setText(S::offlineSessionMarker(QString::number(m_count)));
    setAccessibleName(m_label->text());
    adjustSize();
}

void OfflineSessionMarker::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}
