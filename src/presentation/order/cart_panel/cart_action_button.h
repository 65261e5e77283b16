#pragma once

#include <QPushButton>

class AppIcon;
class QGraphicsOpacityEffect;
class QLabel;

// One of the cart's order actions: an icon over a label. A disabled action is drawn faded and keeps
// its tooltip to itself.
class CartActionButton : public QPushButton
{
    Q_OBJECT
public:
    static constexpr qreal disabledOpacity = 0.55;

    CartActionButton(const QString &objectName, const QString &icon, QWidget *parent = nullptr);

    void setLabel(const QString &label);
    QString label() const;
    // Shown only while the button is enabled; empty for none.
    void setTip(const QString &tip);
    qreal opacity() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();

    AppIcon *m_icon;
    QLabel *m_label;
    QGraphicsOpacityEffect *m_fade;
    QString m_tip;
};
