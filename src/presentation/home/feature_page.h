#pragma once

#include <QWidget>

#include <functional>

class QLabel;

// A white rounded card with a title centred in it: the body of destinations that only show a title.
class FeaturePage : public QWidget
{
    Q_OBJECT
public:
    // The title is read again whenever the language changes.
    explicit FeaturePage(std::function<QString()> title, QWidget *parent = nullptr);

    QString title() const;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<QString()> m_title;
    QLabel *m_label;
};
