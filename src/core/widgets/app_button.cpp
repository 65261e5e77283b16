/*
 * Derives what the button shows from its label, handler and loading flag in one place. Their
 * setters store the value and call refresh(), which sets text, spinner and enabled state together.
 * One click connection looks up the stored handler at press time, so a new handler needs no
 * reconnecting.
 */
#include "core/widgets/app_button.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_loading.h"

AppButton::AppButton(QString label, std::function<void()> handler, AppButtonVariant variant, int height,
                     QWidget *parent)
    : QPushButton(parent),
      m_label(std::move(label)),
      m_handler(std::move(handler)),
      m_variant(variant),
      m_spinner(new AppLoading(22, this))
{
    setObjectName(QStringLiteral("appButton"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(height);
    setFont(AppTheme::font(16, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(AppTheme::appButtonStyleSheet());
    m_spinner->setColors(AppColors::color(AppColors::white), AppColors::withOpacity(AppColors::white, 0.3));
    m_spinner->setStrokeWidth(2);
    m_spinner->hide();
    connect(this, &QPushButton::clicked, this, [this] {
        // A press that slipped through while loading (or after the handler was taken away) does nothing.
        if (m_handler && !m_loading)
            m_handler();
    });
    // Without a handler the button starts out disabled.
    refresh();
}

void AppButton::setLabel(const QString &label)
{
    m_label = label;
    refresh();
}

void AppButton::setHandler(std::function<void()> handler)
{
    m_handler = std::move(handler);
    refresh();
}

void AppButton::setLoading(bool loading)
{
    m_loading = loading;
    refresh();
}

void AppButton::setButtonHeight(int height)
{
    setFixedHeight(height);
}

void AppButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    // The spinner is in no layout, so it is centred by hand: in a 200 x 48 button the 22-pixel
    // square lands at (89, 13).
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
}

void AppButton::refresh()
{
    setText(m_loading ? QString() : m_label);
    // Still the label while the visible text is empty, so screen readers keep a name.
    setAccessibleName(m_label);
    m_spinner->setVisible(m_loading);
    setEnabled(m_handler && !m_loading);
}
