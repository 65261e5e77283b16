#pragma once

#include "domain/cart/cart_line_entity.h"
#include "domain/catalog/menu_category_entity.h"
#include "domain/entities/printer_entity.h"
#include "presentation/order/printing/kitchen_ticket.h"

#include <QDateTime>
#include <QList>
#include <QString>

struct CategoryKitchenJob
{
    PrinterEntity printer;
    KitchenTicket ticket;

    friend bool operator==(const CategoryKitchenJob &, const CategoryKitchenJob &) = default;
};

// Splits the cart over the kitchen printers by category: each printer gets the lines of its
// categories, in cart order; a printer with none gets no ticket, and a line in a category several
// printers list goes to each of them.
class CategoryKitchenTickets
{
public:
    static QList<CategoryKitchenJob> build(const QList<MenuCategoryEntity> &categories, const QString &languageCode,
                                           const QList<CartLineEntity> &lines, const QString &channelName,
                                           const QString &orderNumber, const QDateTime &printedAt,
                                           const QList<PrinterEntity> &printers);

    // The category's name in the language (the other language's when empty), trimmed; when the
    // first category with the id has none, later ones with the same id are asked, then the id itself.
    static QString categoryName(const QList<MenuCategoryEntity> &categories, int categoryId,
                                const QString &languageCode);
};
