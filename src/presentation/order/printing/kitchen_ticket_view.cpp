/*
 * Draws a kitchen ticket from top to bottom into a print document and returns the finished image.
 * The order number and quantities get the largest type, then come the dish names, with toppings
 * beneath them. Parts without content are left out together with their gaps, so the ticket gets no
 * taller than it needs to be.
 */
#include "presentation/order/printing/kitchen_ticket_view.h"

#include "core/localization/s.h"
#include "presentation/order/printing/print_document.h"

namespace {

constexpr qreal ticketLineHeight = 1.25;
// With side margins of 18, 244 of the 280 pixels are left; this column and the spacing take 84 of
// them, which leaves 160 for the item names.
constexpr qreal quantityColumnWidth = 72;
constexpr qreal columnSpacing = 12;

PrintTextStyle ticketStyle(int pixelSize, QFont::Weight weight, qreal height = ticketLineHeight)
{
    return {pixelSize, weight, height};
}

} // namespace

KitchenTicketView::KitchenTicketView(KitchenTicket ticket, Qt::LayoutDirection direction)
    : m_ticket(std::move(ticket)), m_direction(direction)
{
}

QImage KitchenTicketView::render() const
{
    using Align = PrintDocument::Align;
    const KitchenTicket &t = m_ticket;
    PrintDocument doc(width, QMargins(18, 14, 18, 12), m_direction);

    doc.addText(S::orderReceiptNumber(), ticketStyle(14, QFont::DemiBold), Align::center);
    if (!t.orderNumber.isEmpty()) {
        doc.addGap(2);
        doc.addText(t.orderNumber, ticketStyle(36, QFont::Bold, 1.0), Align::center);
    }
    if (!t.channelName.isEmpty()) {
        doc.addGap(8);
        doc.addText(t.channelName, ticketStyle(20, QFont::Bold), Align::center);
    }
    doc.addGap(4);
    // Forced left to right, since the date and the time could otherwise swap places on a
    // right-to-left ticket.
    doc.addText(PrintDocument::leftToRight(t.printedAt.toString(QStringLiteral("yyyy-MM-dd   HH:mm"))),
                ticketStyle(15, QFont::Medium), Align::center);
    doc.addGap(12);
    doc.addRule(2);
    doc.addGap(8);

    const PrintTextStyle header = ticketStyle(14, QFont::DemiBold);
    doc.addColumnsRow({{S::kitchenTicketItem(), header, 0}}, {S::kitchenTicketQuantity(), header, 0},
                      quantityColumnWidth, columnSpacing, 0);
    doc.addGap(6);
    doc.addRule(1);

    for (qsizetype i = 0; i < t.lines.size(); ++i) {
        const KitchenTicketLine &line = t.lines[i];
        // The rule under the column headings already stands above the first line, so rules are
        // drawn just between lines; the thicker one after the loop closes the list.
        if (i > 0)
            doc.addRule(1);
        QList<PrintTextPart> name{{line.name, ticketStyle(20, QFont::Bold), 0}};
        // The toppings are a second part of the name cell, so they stay beside the same quantity.
        if (line.toppings && !line.toppings->trimmed().isEmpty())
            name.append({*line.toppings, ticketStyle(16, QFont::DemiBold), 2});
        doc.addColumnsRow(name, {QString::number(line.quantity), ticketStyle(22, QFont::Bold), 0}, quantityColumnWidth,
                          columnSpacing, 8);
    }
    doc.addRule(2);

    if (!t.categoryNames.isEmpty()) {
        doc.addGap(10);
        for (const QString &name : t.categoryNames) {
            doc.addText(S::kitchenTicketCheckSection(name), ticketStyle(16, QFont::Bold), Align::center);
            doc.addGap(4);
        }
    }
    return doc.render();
}
