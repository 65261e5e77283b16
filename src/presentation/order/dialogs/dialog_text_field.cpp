/*
 * Stacks a label, a line edit, a helper text and an error text, and hides the parts that have
 * nothing to show. The setters for label, helper and error store their text and call refresh(),
 * which alone decides visibility and border colours.
 */
#include "presentation/order/dialogs/dialog_text_field.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

DialogTextField::DialogTextField(const QString &name, QWidget *parent)
    : QWidget(parent), m_label(new QLabel(this)), m_edit(new QLineEdit(this)), m_helper(new QLabel(this)),
      m_error(new QLabel(this))
{
    setObjectName(name);
    m_label->setObjectName(QString(name + u"Label"));
    m_edit->setObjectName(QString(name + u"Edit"));
    m_helper->setObjectName(QString(name + u"Helper"));
    m_error->setObjectName(QString(name + u"Error"));
    m_label->setStyleSheet(AppTheme::labelStyleSheet(AppColors::textMain, 13, 500));
    m_helper->setStyleSheet(AppTheme::labelStyleSheet(AppColors::textSecondary, 12));
    m_error->setStyleSheet(AppTheme::labelStyleSheet(AppColors::error, 12));
    m_helper->setWordWrap(true);
    m_error->setWordWrap(true);
    m_edit->setFixedHeight(44);
    m_edit->setFont(AppTheme::font(15));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_label);
    layout->addWidget(m_edit);
    layout->addWidget(m_helper);
    layout->addWidget(m_error);
    // Hides the still empty label, helper and error, and gives the edit its first style sheet.
    refresh();
}

void DialogTextField::makePriceField()
{
    // The expression is shared by all price fields, while each edit owns its validator. It checks
    // characters only: an empty text or "1.2.3" passes, so whoever reads the price must still
    // parse it.
    static const QRegularExpression priceCharacters(QStringLiteral("[0-9.,]*"));
    m_edit->setValidator(new QRegularExpressionValidator(priceCharacters, m_edit));
    m_edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
}

QString DialogTextField::text() const
{
    return m_edit->text();
}

void DialogTextField::setText(const QString &text)
{
    m_edit->setText(text);
}

void DialogTextField::setLabel(const QString &label)
{
    // The label's text lives in the QLabel itself; refresh() reads it back to decide whether the
    // label is shown.
    m_label->setText(label);
    refresh();
}

void DialogTextField::setHint(const QString &hint)
{
    m_edit->setPlaceholderText(hint);
}

void DialogTextField::setHelper(const QString &helper)
{
    // Kept apart from the error, so the helper can return once the error is cleared.
    m_helperText = helper;
    refresh();
}

void DialogTextField::setError(const QString &error)
{
    m_errorText = error;
    refresh();
}

void DialogTextField::refresh()
{
    m_label->setVisible(!m_label->text().isEmpty());
    m_error->setText(m_errorText);
    m_error->setVisible(!m_errorText.isEmpty());
    m_helper->setText(m_helperText);
    // With helper "Optional" and error "Too low" only the error shows; setError() with an empty
    // text brings "Optional" back.
    m_helper->setVisible(m_errorText.isEmpty() && !m_helperText.isEmpty());
    const QRgb border = m_errorText.isEmpty() ? AppColors::border : AppColors::error;
    // The focus colour changes along with the border, otherwise clicking into a faulty field would
    // hide its error state.
    const QRgb focus = m_errorText.isEmpty() ? AppColors::primary : AppColors::error;
    m_edit->setStyleSheet(QString(QStringLiteral("QLineEdit { background: white; color: %1; border: 1px solid %2;"
                                                 " border-radius: 10px; padding: 0 12px; }"
                                                 "QLineEdit:focus { border: 1.5px solid %3; }"
                                                 "QLineEdit:disabled { color: %4; }"))
                              .arg(AppColors::css(AppColors::textMain), AppColors::css(border), AppColors::css(focus),
                                   AppColors::css(AppColors::textSecondary)));
}
