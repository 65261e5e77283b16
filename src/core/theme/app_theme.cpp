/*
 * Sets the application's look and supplies the style sheets that widgets put on themselves.
 * apply() does the global part: fonts, style, palette and the tool tip sheet. The other functions
 * keep no state; they turn palette colours and sizes into sheet text, and styleButton() also
 * applies it to the button. Colours come mainly from AppColors, so a change to the palette reaches
 * the sheets built afterwards, not those already set.
 */
#include "core/theme/app_theme.h"
#include "core/widgets/plain_text_labels.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_icons.h"

#include <QApplication>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>

void AppTheme::apply(QApplication &app)
{
    // Both fonts are registered before any font is requested, so that their family names can be
    // resolved.
    registerAppFonts();
    AppIcons::registerFont();
    // One look on every platform; the native styles ignore parts of the sheets.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(fusion);
    app.setFont(font());
    // Follows setStyle(), because switching the style can reset the application palette.
    app.setPalette(palette());
    app.setStyleSheet(applicationStyleSheet());
    PlainTextLabels::install(app);
}

QFont AppTheme::font(int pixelSize, QFont::Weight weight)
{
    QFont f(QString::fromLatin1(appFontFamily));
    // Sizes are in pixels, as in the style sheets, so the two can be compared directly.
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

QPalette AppTheme::palette()
{
    QPalette p;
    const QColor white = AppColors::color(AppColors::white);
    const QColor text = AppColors::color(AppColors::textMain);
    // Without a colour group, setColor() writes the active, inactive and disabled groups alike.
    p.setColor(QPalette::Window, white);
    p.setColor(QPalette::Base, white);
    p.setColor(QPalette::AlternateBase, AppColors::color(AppColors::spinnerTrack));
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Button, white);
    p.setColor(QPalette::Highlight, AppColors::color(AppColors::primary));
    p.setColor(QPalette::HighlightedText, white);
    p.setColor(QPalette::Link, AppColors::color(AppColors::primary));
    p.setColor(QPalette::PlaceholderText, AppColors::color(AppColors::textSecondary));
    p.setColor(QPalette::ToolTipBase, white);
    p.setColor(QPalette::ToolTipText, text);
    // The disabled colours must come after the general ones, which would otherwise overwrite them.
    p.setColor(QPalette::Disabled, QPalette::Text, AppColors::color(AppColors::textSecondary));
    p.setColor(QPalette::Disabled, QPalette::WindowText, AppColors::color(AppColors::textSecondary));
    return p;
}

QString AppTheme::applicationStyleSheet()
{
    // Both values go into one arg() call, which fills %1 and %2 in a single pass.
    return QString(QStringLiteral("QToolTip { color: %1; background: white; border: 1px solid %2; padding: 4px; }"))
        .arg(AppColors::css(AppColors::textMain), AppColors::css(AppColors::border));
}

// Fixes the height, font and cursor and replaces any style sheet the button had, so it can be
// called again to change the kind or accent. The padding in the sheets is horizontal only, because
// the height is already fixed.
void AppTheme::styleButton(QPushButton *button, ButtonKind kind, QRgb accent, int height)
{
    button->setFixedHeight(height);
    button->setFont(font(14, QFont::DemiBold));
    button->setCursor(Qt::PointingHandCursor);
    QString sheet;
    if (kind == ButtonKind::filled) {
        // The order of the rules matters: they are equally specific, so the later one wins. A
        // pressed button is also hovered, and the pressed rule must therefore follow the hover
        // rule.
        sheet = QString(QStringLiteral(
                            "QPushButton { background: %1; color: white; border: none; border-radius: 10px; padding: 0 16px; }"
                            "QPushButton:hover { background: %2; }"
                            "QPushButton:pressed { background: %3; }"
                            "QPushButton:disabled { background: %4; color: %5; }"))
                    .arg(AppColors::css(accent), AppColors::css(AppColors::color(accent).darker(108)),
                         AppColors::css(AppColors::color(accent).darker(118)),
                         AppColors::css(AppColors::withOpacity(accent, 0.5)),
                         AppColors::css(AppColors::withOpacity(AppColors::white, 0.8)));
    } else {
        // Outlined buttons keep neutral text and border; their hover and pressed tints are the
        // shared ink overlays of primary, at 12 % and 18 %, not shades of accent.
        sheet = QString(QStringLiteral(
                            "QPushButton { background: white; color: %1; border: 1px solid %2; border-radius: 10px; padding: 0 16px; }"
                            "QPushButton:hover { background: %3; }"
                            "QPushButton:pressed { background: %4; }"
                            "QPushButton:disabled { color: %5; }"))
                    .arg(AppColors::css(AppColors::textOnOutlined), AppColors::css(AppColors::border),
                         AppColors::css(AppColors::inkOverlay(AppColors::Ink::hover)),
                         AppColors::css(AppColors::inkOverlay(AppColors::Ink::pressed)),
                         AppColors::css(AppColors::textSecondary));
    }
    button->setStyleSheet(sheet);
}

QString AppTheme::appButtonStyleSheet()
{
    // The selector matches by class name, so the sheet affects AppButton and classes derived from
    // it, not a plain QPushButton. The shades are worked out as for a filled button with primary
    // as its accent.
    return QString(QStringLiteral(
                       "AppButton { background: %1; color: white; border: none; border-radius: 12px; padding: 0 16px; }"
                       "AppButton:hover { background: %2; }"
                       "AppButton:pressed { background: %3; }"
                       "AppButton:disabled { background: %4; color: %5; }"))
        .arg(AppColors::css(AppColors::primary), AppColors::css(AppColors::color(AppColors::primary).darker(108)),
             AppColors::css(AppColors::color(AppColors::primary).darker(118)),
             AppColors::css(AppColors::withOpacity(AppColors::primary, 0.5)),
             AppColors::css(AppColors::withOpacity(AppColors::white, 0.8)));
}

QString AppTheme::cardStyleSheet(const QString &objectName, int radius)
{
    // The id selector limits the frame to the widget with this object name; its children get no
    // border of their own. The first arg() call fills %1 and %2 and the second fills %3, so the
    // name "card" with radius 12 gives "#card { ... border-radius: 12px; }".
    return QString(QStringLiteral("#%1 { background: white; border: 1px solid %2; border-radius: %3px; }"))
        .arg(objectName, AppColors::css(AppColors::border))
        .arg(radius);
}

QString AppTheme::pillStyleSheet(const QString &objectName, QRgb borderColor)
{
    // A radius of 22px gives fully round ends at a height of 44px; a taller widget keeps straight
    // sides between its corners.
    return QString(QStringLiteral("#%1 { background: white; border: 1.5px solid %2; border-radius: 22px; }"))
        .arg(objectName, AppColors::css(borderColor));
}

QString AppTheme::iconButtonStyleSheet()
{
    // The 14px radius turns the hover and pressed background into a circle on a 28px square
    // button.
    return QString(QStringLiteral("QToolButton { background: transparent; border: none; border-radius: 14px; color: %1; }"
                                  "QToolButton:hover { background: %2; }"
                                  "QToolButton:pressed { background: %3; }"))
        .arg(AppColors::css(AppColors::textSecondary), AppColors::css(AppColors::inkOverlay(AppColors::Ink::hover)),
             AppColors::css(AppColors::inkOverlay(AppColors::Ink::pressed)));
}

QString AppTheme::tintedTileStyleSheet(const QString &objectName, QRgb accent, int radius)
{
    // The tint is translucent, so what lies behind the tile shows through. The warning colour, for
    // example, becomes "rgba(245, 158, 11, 0.120)".
    return QString(QStringLiteral("#%1 { background: %2; border: none; border-radius: %3px; }"))
        .arg(objectName, AppColors::css(AppColors::withOpacity(accent, 0.12)))
        .arg(radius);
}

QString AppTheme::barrierStyleSheet(const QString &objectName)
{
    // The object name must be set on the widget itself, since the rule matches nothing else.
    return QString(QStringLiteral("#%1 { background: %2; }")).arg(objectName, AppColors::css(AppColors::barrier()));
}

QString AppTheme::labelStyleSheet(QRgb color, int pixelSize, int weight)
{
    // Background and border are reset so that a broader rule on a parent widget does not draw a
    // box around the text. Each arg() fills the lowest marker left, so the calls must keep the
    // order colour, size, weight.
    return QString(QStringLiteral("QLabel { color: %1; font-size: %2px; font-weight: %3; background: transparent; border: none; }"))
        .arg(AppColors::css(color))
        .arg(pixelSize)
        .arg(weight);
}
