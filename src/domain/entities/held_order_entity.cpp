/*
 * Computes both totals afresh from the lines on each call, so an order without lines gives zero.
 */
#include "domain/entities/held_order_entity.h"

double HeldOrderEntity::total() const
{
    double sum = 0.0;
    for (const CartLineEntity &line : lines)
        sum += line.unitPrice * line.quantity;
    return sum;
}

int HeldOrderEntity::totalQuantity() const
{
    int sum = 0;
    for (const CartLineEntity &line : lines)
        sum += line.quantity;
    return sum;
}
