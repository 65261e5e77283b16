/*
 * Goes through the printers one by one, narrows the cart to the categories each of them lists, and
 * turns the matching lines and their category names into one ticket per printer. Matching uses
 * category ids alone; the menu is consulted just for the names. A cart line whose category is on
 * no printer's list ends up on no ticket.
 */
#include "presentation/order/printing/category_kitchen_tickets.h"

#include "domain/catalog/bilingual.h"

#include <QSet>

QList<CategoryKitchenJob> CategoryKitchenTickets::build(const QList<MenuCategoryEntity> &categories,
                                                        const QString &languageCode,
                                                        const QList<CartLineEntity> &lines,
                                                        const QString &channelName, const QString &orderNumber,
                                                        const QDateTime &printedAt,
                                                        const QList<PrinterEntity> &printers)
{
    QList<CategoryKitchenJob> jobs;
    for (const PrinterEntity &printer : printers) {
        // A set because it is asked once per cart line; an id listed twice for a printer does not
        // duplicate its lines.
        const QSet<int> categoryIds(printer.categoryIds.cbegin(), printer.categoryIds.cend());
        QList<CartLineEntity> printerLines;
        QStringList names;
        QSet<int> named;
        for (const CartLineEntity &line : lines) {
            const int categoryId = line.product.categoryId;
            if (!categoryIds.contains(categoryId))
                continue;
            printerLines.append(line);
            // Names keep the order of first appearance in the cart: with ids 3 and 5 listed and
            // lines in 5, 3, 5 and 7, three lines are kept and the names are those of 5, then 3.
            if (!named.contains(categoryId)) {
                named.insert(categoryId);
                names.append(categoryName(categories, categoryId, languageCode));
            }
        }
        if (printerLines.isEmpty())
            continue;
        jobs.append({printer, KitchenTicket::fromCart(languageCode, printerLines, channelName, orderNumber, names,
                                                      printedAt)});
    }
    return jobs;
}

QString CategoryKitchenTickets::categoryName(const QList<MenuCategoryEntity> &categories, int categoryId,
                                             const QString &languageCode)
{
    for (const MenuCategoryEntity &category : categories) {
        if (category.id != categoryId)
            continue;
        const QString name = pickBilingual(category.nameAr, category.nameEn, languageCode).trimmed();
        if (!name.isEmpty())
            return name;
    }
    return QString::number(categoryId);
}
