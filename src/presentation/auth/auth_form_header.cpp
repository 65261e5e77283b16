/*
 * Builds the two word-wrapping labels of a sign-in form in the theme's colours and sizes; both are
 * returned without text or parent, so the caller fills them and a layout or parent widget must
 * take ownership.
 */
#include "presentation/auth/auth_form_header.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"

#include <QLabel>

namespace AuthFormHeader {

QLabel *heading(const QString &objectName)
{
    auto *label = new QLabel;
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setStyleSheet(AppTheme::labelStyleSheet(AppColors::textMain, 28, 700));
    return label;
}

QLabel *subtitle(const QString &objectName)
{
    auto *label = new QLabel;
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setStyleSheet(AppTheme::labelStyleSheet(AppColors::textSecondary, 15));
    return label;
}

} // namespace AuthFormHeader
