/*
 * Lays out a centred column with the logo, title, route name and a note, plus a language button
 * when a locale cubit is given. The constructor sets up the fixed parts, and retranslate() fills
 * in the texts that depend on the language. It runs once at the end of construction and again on
 * each LanguageChange event, so a click on the button reaches the texts through that event and not
 * directly.
 */
#include "core/routing/placeholder_page.h"

#include "core/localization/app_language.h"
#include "core/localization/locale_cubit.h"
#include "core/localization/s.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_logo.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(QString route, std::function<QString()> title, LocaleCubit *locale, QWidget *parent)
    : QWidget(parent), m_route(std::move(route)), m_title(std::move(title)), m_locale(locale), m_titleLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("placeholderPage"));
    setAutoFillBackground(true);

    m_titleLabel->setObjectName(QStringLiteral("placeholderTitle"));
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setStyleSheet(AppTheme::labelStyleSheet(AppColors::textMain, 28, 700));

    // Reads the member, because the route parameter has already been moved from.
    auto *routeLabel = new QLabel(m_route, this);
    routeLabel->setObjectName(QStringLiteral("placeholderRoute"));
    routeLabel->setAlignment(Qt::AlignCenter);
    routeLabel->setStyleSheet(AppTheme::labelStyleSheet(AppColors::primary, 15, 500));

    // A developer's note on an unfinished screen; the finished screen replaces it with its own texts.
    auto *note = new QLabel(QStringLiteral("This screen is not built yet."), this);
    note->setObjectName(QStringLiteral("placeholderNote"));
    note->setAlignment(Qt::AlignCenter);
    note->setStyleSheet(AppTheme::labelStyleSheet(AppColors::textSecondary, 14));

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    // This stretch and the equal one at the end share the spare height, which keeps the column
    // vertically centred.
    layout->addStretch(1);
    layout->addWidget(new AppLogo(64, this), 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    layout->addWidget(m_titleLabel);
    layout->addWidget(routeLabel);
    layout->addWidget(note);
    // Without a cubit there is nothing to toggle, so m_languageButton stays null and retranslate()
    // skips it.
    if (m_locale) {
        m_languageButton = new QPushButton(this);
        m_languageButton->setObjectName(QStringLiteral("placeholderLanguage"));
        AppTheme::styleButton(m_languageButton, AppTheme::ButtonKind::outlined, AppColors::primary, 40);
        connect(m_languageButton, &QPushButton::clicked, m_locale, &LocaleCubit::toggle);
        layout->addSpacing(12);
        layout->addWidget(m_languageButton, 0, Qt::AlignHCenter);
    }
    layout->addStretch(1);
    // Comes last because it writes to the title label and the button, which must exist by then.
    retranslate();
}

QString PlaceholderPage::title() const
{
    return m_titleLabel->text();
}

void PlaceholderPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void PlaceholderPage::retranslate()
{
    // Calling an empty std::function would throw, so a missing title gives an empty label.
    m_titleLabel->setText(m_title ? m_title() : QString());
    if (m_languageButton) {
        // The button names the language it switches to.
        const bool arabic = AppLanguage::current() == u"ar";
        // With "ar" current the button offers English; with any other language it offers Arabic.
        m_languageButton->setText(arabic ? S::orderLanguageEnglish() : S::orderLanguageArabic());
    }
}
