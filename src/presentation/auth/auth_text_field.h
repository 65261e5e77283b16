#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

// A labelled text field of the sign-in forms. A password field hides its text behind "•" and has
// an eye button at its end that shows or hides it.
class AuthTextField : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { text, password };

    AuthTextField(const QString &objectName, Kind kind, QWidget *parent = nullptr);

    QLineEdit *edit() const { return m_edit; }
    QString text() const;
    void setTexts(const QString &label, const QString &hint);

    // Only for password fields: whether the text is shown, and the eye button.
    bool isTextShown() const;
    QToolButton *visibilityButton() const { return m_visibility; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void setTextShown(bool shown);
    void applyTextMargins();
    void refreshVisibilityButton();

    QLabel *m_label;
    QLineEdit *m_edit;
    QToolButton *m_visibility = nullptr;
};
