#pragma once

#include <QColor>
#include <QWidget>

// One Material icon, drawn from its ligature name in the icon font.
class AppIcon : public QWidget
{
    Q_OBJECT
public:
    AppIcon(QString name, int size, QColor color, QWidget *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &name);
    void setColor(const QColor &color);

    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    int m_size;
    QColor m_color;
};
