#pragma once

#include <QWidget>

// The product mark: a primary-coloured rounded square with a till icon.
class AppLogo : public QWidget
{
    Q_OBJECT
public:
    explicit AppLogo(int size, QWidget *parent = nullptr);

    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_size;
};
