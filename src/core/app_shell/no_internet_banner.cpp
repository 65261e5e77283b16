/*
 * Shows one fixed offline text in a pill, read at construction and again on a language change,
 * with the accessible name copied from the label so that both say the same.
 */
#include "core/app_shell/no_internet_banner.h"

#include "core/localization/s.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

NoInternetBanner::NoInternetBanner(QWidget *parent) : QFrame(parent), m_label(new QLabel(S::noInternetTitle(), this))
{
    setObjectName(QStringLiteral("noInternetBanner"));
    // Built from the object name, which must therefore be set first.
    setStyleSheet(AppTheme::pillStyleSheet(objectName(), AppColors::warning));
    m_label->setObjectName(QStringLiteral("noInternetBannerText"));
    m_label->setStyleSheet(AppTheme::labelStyleSheet(AppColors::textMain, 14, 600));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 10, 20, 10);
    layout->setSpacing(10);
    layout->addWidget(new AppIcon(AppIcons::wifiOff, 20, AppColors::color(AppColors::warning), this));
    layout->addWidget(m_label);
    setAccessibleName(m_label->text());
}

QString NoInternetBanner::text() const
{
    return m_label->text();
}

void NoInternetBanner::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        m_label->setText(S::noInternetTitle());
        setAccessibleName(m_label->text());
        // The translated text may need another width, so the banner takes its new preferred size.
        adjustSize();
    }
    QFrame::changeEvent(event);
}
