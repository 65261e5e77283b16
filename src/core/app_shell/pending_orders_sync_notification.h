#pragma once

#include <QFrame>

#include <optional>

class AppButton;
class QLabel;
class QPushButton;
class QToolButton;

// The "orders waiting to upload" card: logo, title, the pending count, the error line when there is
// one, a close icon, "Sync" and "Not now". While syncing, all three controls are disabled and "Sync"
// shows a spinner.
class PendingOrdersSyncNotification : public QFrame
{
    Q_OBJECT
public:
    static constexpr int cardWidth = 300;

    explicit PendingOrdersSyncNotification(QWidget *parent = nullptr);

    void setState(int pendingCount, bool syncing, std::optional<QString> errorMessage);

    int pendingCount() const { return m_count; }
    bool isSyncing() const { return m_syncing; }
    QString subtitle() const;
    QString errorText() const;
    AppButton *syncButton() const { return m_sync; }
    QPushButton *notNowButton() const { return m_notNow; }
    QPushButton *viewButton() const { return m_view; }
    QToolButton *closeButton() const { return m_close; }

signals:
    void dismissRequested();
    void syncRequested();
    // The list of the waiting orders, with their states and reasons.
    void viewRequested();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    int m_count = 0;
    bool m_syncing = false;
    std::optional<QString> m_error;
    QLabel *m_title;
    QLabel *m_subtitle;
    QLabel *m_errorLabel;
    QToolButton *m_close;
    AppButton *m_sync;
    QPushButton *m_notNow;
    QPushButton *m_view;
};
