#pragma once

#include "domain/cart/cart_line_entity.h"

#include <QFrame>

class AppIcon;
class OrderNetworkImage;
class QLabel;
class QPushButton;
class QToolButton;

// One cart line: thumbnail, name, toppings or description, channel, price and quantity stepper.
// A line whose configuration can be edited is tappable as a whole.
class CartLineTile : public QFrame
{
    Q_OBJECT
public:
    explicit CartLineTile(QWidget *parent = nullptr);

    // Only what changed is redrawn; the same line again costs nothing.
    void setLine(const CartLineEntity &line, bool canOverridePrice);
    const CartLineEntity &line() const { return m_line; }
    void setThumbnailSide(int side);

signals:
    void incrementRequested(const CartLineEntity &line);
    void decrementRequested(const CartLineEntity &line);
    void removeRequested(const CartLineEntity &line);
    void editRequested(const CartLineEntity &line);
    void overridePriceRequested(const CartLineEntity &line);

protected:
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void refresh();

    CartLineEntity m_line;
    bool m_canOverridePrice = false;
    bool m_hasLine = false;
    OrderNetworkImage *m_thumbnail;
    QLabel *m_name;
    AppIcon *m_editIcon;
    QToolButton *m_remove;
    QLabel *m_details;
    QLabel *m_channel;
    QPushButton *m_priceButton;
    QLabel *m_priceButtonText;
    QLabel *m_priceLabel;
    QToolButton *m_decrement;
    QLabel *m_quantity;
    QToolButton *m_increment;
};
