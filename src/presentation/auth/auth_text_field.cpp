/*
 * Stacks a label over a line edit and, for a password, lays an eye button inside the edit. The
 * edit's echo mode is the only record of whether the text is shown: the button switches it and
 * then takes its own icon and tooltip from it. m_visibility stays null for a plain field, so code
 * that both kinds run through tests it first.
 */
#include "presentation/auth/auth_text_field.h"

#include "core/localization/s.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString editStyleSheet()
{
    // 8226 is "•", the character a hidden password is shown with.
    return QString(QStringLiteral("QLineEdit { background: white; color: %1; border: 1px solid %2; border-radius: 10px;"
                                  " padding: 0 12px; font-size: 14px; lineedit-password-character: 8226; }"
                                  "QLineEdit:focus { border: 2px solid %3; }"))
        .arg(AppColors::css(AppColors::textMain), AppColors::css(AppColors::border), AppColors::css(AppColors::primary));
}

} // namespace

AuthTextField::AuthTextField(const QString &objectName, Kind kind, QWidget *parent)
    : QWidget(parent), m_label(new QLabel(this)), m_edit(new QLineEdit(this))
{
    setObjectName(objectName);
    m_label->setObjectName(objectName + QStringLiteral("Label"));
    m_label->setStyleSheet(AppTheme::labelStyleSheet(AppColors::textMain, 14, 600));
    m_label->setBuddy(m_edit);
    m_edit->setObjectName(objectName + QStringLiteral("Edit"));
    m_edit->setFixedHeight(48);
    m_edit->setFont(AppTheme::font(14));
    m_edit->setStyleSheet(editStyleSheet());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_label);
    layout->addWidget(m_edit);

    if (kind == Kind::password) {
        m_edit->setEchoMode(QLineEdit::Password);
        m_visibility = new QToolButton(m_edit);
        m_visibility->setObjectName(objectName + QStringLiteral("Visibility"));
        m_visibility->setCursor(Qt::PointingHandCursor);
        // A click on the eye leaves the keyboard focus where it was, so typing can go on in the
        // edit.
        m_visibility->setFocusPolicy(Qt::NoFocus);
        m_visibility->setFixedSize(36, 36);
        m_visibility->setFont(AppIcons::font(20));
        m_visibility->setStyleSheet(AppTheme::iconButtonStyleSheet());
        // The layout sits on the line edit itself: the stretch pushes the button to the trailing
        // end, and the layout moves it when the size or direction changes.
        auto *inner = new QHBoxLayout(m_edit);
        inner->setContentsMargins(6, 0, 6, 0);
        inner->addStretch(1);
        inner->addWidget(m_visibility, 0, Qt::AlignVCenter);
        // Must come after setFixedSize(), because the margin is computed from the button's width.
        applyTextMargins();
        connect(m_visibility, &QToolButton::clicked, this, [this] { setTextShown(!isTextShown()); });
        refreshVisibilityButton();
    }
}

void AuthTextField::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        applyTextMargins();
}

void AuthTextField::applyTextMargins()
{
    if (!m_visibility)
        return;
    // Room for the button at the end, so the text never runs under it. Text margins are absolute:
    // the end is the left side right to left, where the layout puts the button.
    const int room = m_visibility->width() + 6;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // With the 36 px button room is 42, so the right margin is 42 left to right and the left
    // margin is 42 right to left.
    m_edit->setTextMargins(rtl ? room : 0, 0, rtl ? 0 : room, 0);
}

QString AuthTextField::text() const
{
    return m_edit->text();
}

void AuthTextField::setTexts(const QString &label, const QString &hint)
{
    m_label->setText(label);
    m_edit->setPlaceholderText(hint);
    // The tooltip is a localized string too, so it is fetched again together with the label and
    // the hint.
    if (m_visibility)
        refreshVisibilityButton();
}

bool AuthTextField::isTextShown() const
{
    // A plain field keeps QLineEdit's default Normal mode and therefore returns true.
    return m_edit->echoMode() == QLineEdit::Normal;
}

void AuthTextField::setTextShown(bool shown)
{
    m_edit->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    refreshVisibilityButton();
}

void AuthTextField::refreshVisibilityButton()
{
    const bool shown = isTextShown();
    // The text is an icon name drawn in the AppIcons font. It stands for what a click will do, not
    // for the current state: shown text gets the "off" icon and the "hide" tooltip.
    m_visibility->setText(shown ? QStringLiteral("visibility_off") : QStringLiteral("visibility"));
    m_visibility->setToolTip(shown ? S::loginHidePassword() : S::loginShowPassword());
    // The button's text is only an icon name, so assistive tools are given the tooltip's words
    // instead.
    m_visibility->setAccessibleName(m_visibility->toolTip());
}
