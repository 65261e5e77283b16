/*
 * Reads the printer list, mending unusable paper widths and copy counts on the way. The list
 * reader hands its object elements to the printer reader, and a decoding error in one printer ends
 * the whole read.
 */
#include "data/core/dto/printers_data.h"

PrinterDto PrinterDto::fromJson(const Json &object)
{
    PrinterDto printer;
    printer.id = JsonRead::lenientInt(object, "id");
    printer.name = JsonRead::string(object, "name").value_or(QString());
    printer.ipAddress = JsonRead::string(object, "ipAddress").value_or(QString());
    printer.port = JsonRead::integer(object, "port");
    const int paperWidth = JsonRead::integer(object, "paperWidth").value_or(0);
    // Missing, null, zero and negative widths become 80, while 58 stays 58; there is no upper
    // limit.
    printer.paperWidth = paperWidth < 1 ? 80 : paperWidth;
    const int copies = JsonRead::integer(object, "copies").value_or(0);
    printer.copies = copies < 1 ? 1 : copies;
    printer.isDefault = JsonRead::boolean(object, "isDefault").value_or(false);
    // More forgiving than the "printers" list: a value that is no list gives no categories, and an
    // unreadable element becomes 0 and is kept.
    const Json &categoryIds = JsonRead::at(object, "categoryIds");
    if (categoryIds.is_array()) {
        for (const Json &id : categoryIds)
            printer.categoryIds.append(JsonRead::lenientInt(id));
    }
    return printer;
}

PrintersData PrintersData::fromJson(const Json &object)
{
    PrintersData data;
    if (const Json *list = JsonRead::array(object, "printers")) {
        for (const Json &element : *list) {
            if (element.is_object())
                data.printers.append(PrinterDto::fromJson(element));
        }
    }
    return data;
}
