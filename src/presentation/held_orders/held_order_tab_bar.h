#pragma once

#include "presentation/held_orders/held_order_tab_fit.h"

#include <QList>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>

// The row of order tabs: as many orders as fit, oldest first, then a "More" tab whose menu lists the
// rest. How many fit is decided again whenever the row's width changes.
class HeldOrderTabBar : public QWidget
{
    Q_OBJECT
public:
    struct Tab
    {
        QString id;
        QString name;
        friend bool operator==(const Tab &, const Tab &) = default;
    };

    explicit HeldOrderTabBar(QWidget *parent = nullptr);

    void setFit(const HeldOrderTabFit &fit);
    void setTabs(const QList<Tab> &tabs, const QString &selectedId);

    int visibleCount() const { return m_visible; }
    QList<QPushButton *> tabButtons() const { return m_buttons; }
    // Absent while every order has its own tab.
    QPushButton *moreButton() const { return m_more; }
    QMenu *moreMenu() const { return m_menu; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void tabSelected(const QString &id);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void rebuild();
    void placeButtons();
    void toggleMenu();

    HeldOrderTabFit m_fit;
    QList<Tab> m_tabs;
    QString m_selectedId;
    int m_visible = -1;
    QList<QPushButton *> m_buttons;
    QPointer<QPushButton> m_more;
    QPointer<QMenu> m_menu;
};
