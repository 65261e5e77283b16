#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

// Severity of an alert: decides its accent colour and icon.
enum class AppAlertType { warning, error };

// One button of an alert: filled in the accent colour when primary, outlined otherwise.
struct AppAlertAction
{
    QString label;
    std::function<void()> handler;
    bool primary = false;
};

// The shared modal alert: a card in the middle of the window (a modal layer of it, see ModalLayers).
// Only its buttons close it: not Escape, not the window's close request.
class AppAlert : public QDialog
{
    Q_OBJECT
public:
    AppAlert(QWidget *parent, QString title, QString message, AppAlertType type, QList<AppAlertAction> actions,
             bool showCancel = true);

    // Opens the alert over the window of `context` (or the root navigator's window when `context` is
    // null) and completes when it closes: with the index of the pressed action, or none for "Cancel".
    // A caller that hides "Cancel" passes at least one action (without any, "Cancel" is shown anyway).
    static QCoro::Task<std::optional<int>> show(QWidget *context, QString title, QString message, AppAlertType type,
                                                QList<AppAlertAction> actions, bool showCancel = true);

    AppAlertType type() const { return m_type; }
    // The buttons in the order shown: the actions, then "Cancel" when shown.
    QList<QPushButton *> buttons() const { return m_buttons; }

    static QRgb accentColor(AppAlertType type);
    static QString iconName(AppAlertType type);

    // Result code of a closed alert for the action at `index`; "Cancel" gives QDialog::Rejected.
    static int resultForAction(int index) { return index + 1; }

public slots:
    void reject() override;

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void centre();
    void finishWith(int result);

    AppAlertType m_type;
    QList<QPushButton *> m_buttons;
    QPushButton *m_cancel = nullptr;
    bool m_closingByButton = false;
};
