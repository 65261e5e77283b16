#pragma once

#include <QFrame>

class QLabel;

// Says that the session was signed in offline and how many orders wait for upload.
class OfflineSessionMarker : public QFrame
{
    Q_OBJECT
public:
    explicit OfflineSessionMarker(QWidget *parent = nullptr);

    void setWaitingCount(int count);
    int waitingCount() const { return m_count; }
    QString text() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    QLabel *m_label;
    int m_count = 0;
};
