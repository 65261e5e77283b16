/*
 * Draws a push button whose icon and text are child widgets in a layout, while the button's own
 * text stays empty. The look of a disabled button is derived in refresh alone, which runs at
 * construction, on a new tip and whenever the enabled state changes.
 */
#include "presentation/order/cart_panel/cart_action_button.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icon.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QVBoxLayout>

CartActionButton::CartActionButton(const QString &objectName, const QString &icon, QWidget *parent)
    : QPushButton(parent),
      m_icon(new AppIcon(icon, 20, AppColors::color(AppColors::primary), this)),
      m_label(new QLabel(this)),
      m_fade(new QGraphicsOpacityEffect(this))
{
    setObjectName(objectName);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    // Fixed, because a push button takes its size hint from its own text, which is empty here.
    setFixedHeight(58);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setStyleSheet(QString(QStringLiteral("QPushButton { background: white; border: 1px solid %1; border-radius: 10px; }"
                                         "QPushButton:hover { border-color: %2; background: %3; }"
                                         "QPushButton:pressed { background: %4; }"))
                      .arg(AppColors::css(AppColors::border), AppColors::css(AppColors::orderHoverBorder()),
                           AppColors::css(AppColors::inkOverlay(AppColors::Ink::hover)),
                           AppColors::css(AppColors::inkOverlay(AppColors::Ink::pressed))));
    m_label->setObjectName(objectName + QStringLiteral("Label"));
    m_label->setFont(AppTheme::font(12, QFont::DemiBold));
    m_label->setStyleSheet(AppTheme::labelStyleSheet(AppColors::textMain, 12, 600));
    m_label->setAlignment(Qt::AlignCenter);
    // Presses and hovering over the icon or the label must reach the button beneath them.
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 6, 4, 6);
    layout->setSpacing(2);
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    layout->addWidget(m_label, 0, Qt::AlignHCenter);
    setGraphicsEffect(m_fade);
    refresh();
}

void CartActionButton::setLabel(const QString &label)
{
    m_label->setText(label);
    // With no text of its own, the button would otherwise have no name for assistive tools.
    setAccessibleName(label);
}

QString CartActionButton::label() const
{
    return m_label->text();
}

void CartActionButton::setTip(const QString &tip)
{
    m_tip = tip;
    refresh();
}

qreal CartActionButton::opacity() const
{
    return m_fade->opacity();
}

void CartActionButton::changeEvent(QEvent *event)
{
    // Also arrives when a parent widget is enabled or disabled, so the fade follows that as well.
    if (event->type() == QEvent::EnabledChange)
        refresh();
    QPushButton::changeEvent(event);
}

void CartActionButton::refresh()
{
    m_fade->setOpacity(isEnabled() ? 1.0 : disabledOpacity);
    // m_tip keeps the text meanwhile, so the tooltip returns once the button is enabled again.
    setToolTip(isEnabled() ? m_tip : QString());
}
