#include "presentation/login/offline_username_screen.h"

#include "core/localization/s.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_logo.h"
#include "presentation/auth/auth_form_header.h"
#include "presentation/auth/auth_page_frame.h"
#include "presentation/auth/auth_text_field.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

OfflineUsernameScreen::OfflineUsernameScreen(QWidget *parent)
    : QWidget(parent),
      m_heading(AuthFormHeader::heading(QStringLiteral("offlineUsernameHeading"))),
      m_subtitle(AuthFormHeader::subtitle(QStringLiteral("offlineUsernameSubtitle"))),
      m_userName(new AuthTextField(QStringLiteral("offlineUsernameUserName"), AuthTextField::Kind::text)),
      // Always enabled, and nothing to do yet: no stored data supports an offline session.
      m_continueButton(new AppButton({}, [] {}, AppButtonVariant::primary, 48))
{
    setObjectName(QStringLiteral("offlineUsernameScreen"));
    m_continueButton->setObjectName(QStringLiteral("offlineUsernameButton"));
    auto *frame = new AuthPageFrame(this);

    QVBoxLayout *form = frame->formLayout();
    auto *logo = new AppLogo(84);
    logo->setObjectName(QStringLiteral("offlineUsernameLogo"));
    form->addWidget(logo, 0, Qt::AlignLeading);
    form->addSpacing(24);
    form->addWidget(m_heading);
    form->addSpacing(8);
    form->addWidget(m_subtitle);
    form->addSpacing(32);
    form->addWidget(m_userName);
    form->addSpacing(32);
    form->addWidget(m_continueButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    setFocusProxy(m_userName->edit());
    retranslate();
}

void OfflineUsernameScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The cashier can type at once.
    const QWidget *focused = window()->focusWidget();
    if (!focused || !isAncestorOf(focused))
        m_userName->edit()->setFocus();
}

void OfflineUsernameScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void OfflineUsernameScreen::retranslate()
{
    m_heading->setText(S::offlineUsernameTitle());
    m_subtitle->setText(S::offlineUsernameSubtitle());
    m_userName->setTexts(S::loginUserNameLabel(), S::loginUserNameHint());
    m_continueButton->setLabel(S::offlineUsernameButton());
}
