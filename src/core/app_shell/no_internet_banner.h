#pragma once

#include <QFrame>

class QLabel;

// The offline banner: a white pill with a warning-coloured border, a crossed-out Wi-Fi icon and
// "No internet connection".
class NoInternetBanner : public QFrame
{
    Q_OBJECT
public:
    explicit NoInternetBanner(QWidget *parent = nullptr);

    QString text() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    QLabel *m_label;
};
