#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

// A text field of the order dialogs: an optional label above, the line, then a helper text that an
// error text replaces while one is shown.
class DialogTextField : public QWidget
{
    Q_OBJECT
public:
    // `name` prefixes the object names of the parts: <name>Label, <name>Edit, <name>Helper, <name>Error.
    explicit DialogTextField(const QString &name, QWidget *parent = nullptr);

    // A price field: only 0-9, "." and "," can be typed; a decimal keypad where there is one.
    void makePriceField();

    QLineEdit *edit() const { return m_edit; }
    QString text() const;
    void setText(const QString &text);
    void setLabel(const QString &label);
    void setHint(const QString &hint);
    void setHelper(const QString &helper);
    // An empty text hides the error.
    void setError(const QString &error);
    QString error() const { return m_errorText; }

private:
    void refresh();

    QLabel *m_label;
    QLineEdit *m_edit;
    QLabel *m_helper;
    QLabel *m_error;
    QString m_helperText;
    QString m_errorText;
};
