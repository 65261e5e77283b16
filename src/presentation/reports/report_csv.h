#pragma once

#include "domain/history/order_history_entities.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The export of a report: one line per order, UTF-8 with a byte-order mark (so a spreadsheet reads
// Arabic names right), comma separated, CRLF line ends, amounts exactly as the backend sent them.
namespace ReportCsv {

// One cell, quoted when it holds a comma, quote or line break. A text that a spreadsheet would run
// as a formula (starting with =, +, -, @, tab or CR) gets a leading apostrophe; plain numbers such
// as "-5.000" stay numbers.
QString cell(const QString &text);
QString line(const QStringList &cells);
// The header (in the current language) and one line per order.
QByteArray document(const QList<OrderHistoryOrderEntity> &orders);

} // namespace ReportCsv
