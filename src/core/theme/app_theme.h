#pragma once

#include "core/theme/app_colors.h"

#include <QFont>
#include <QPalette>
#include <QString>

class QApplication;
class QPushButton;
class QWidget;

// The light theme: Readex Pro everywhere, the palette of AppColors, and every style sheet of the
// application (widgets ask for theirs here instead of writing their own).
class AppTheme
{
public:
    // Fonts, style, palette and the application style sheet.
    static void apply(QApplication &app);

    static QFont font(int pixelSize = 14, QFont::Weight weight = QFont::Normal);
    static QPalette palette();
    static QString applicationStyleSheet();

    enum class ButtonKind { filled, outlined };
    // A button of an alert or a notice: filled in the accent colour with white text, or outlined
    // with dark text and a light grey border.
    static void styleButton(QPushButton *button, ButtonKind kind, QRgb accent = AppColors::primary, int height = 40);

    // Per-widget sheets.
    static QString appButtonStyleSheet();
    static QString cardStyleSheet(const QString &objectName, int radius = 16);
    static QString pillStyleSheet(const QString &objectName, QRgb borderColor);
    static QString iconButtonStyleSheet();
    static QString tintedTileStyleSheet(const QString &objectName, QRgb accent, int radius = 10);
    static QString barrierStyleSheet(const QString &objectName);
    static QString labelStyleSheet(QRgb color, int pixelSize, int weight = 400);
};
