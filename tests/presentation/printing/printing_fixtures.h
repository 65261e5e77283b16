#pragma once

#include "core/localization/app_language.h"
#include "core/localization/s.h"
#include "domain/cart/cart_line_entity.h"
#include "presentation/order/printing/kitchen_ticket.h"
#include "presentation/order/printing/order_receipt.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QLoggingCategory>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <optional>

namespace printing_test {

// Texts and bilingual data in one language for a test; English again afterwards.
class ScopedPrintLanguage
{
public:
    explicit ScopedPrintLanguage(const QString &code)
    {
        AppLanguage::sync(code);
        S::load(QLocale(code == u"ar" ? QLocale::Arabic : QLocale::English));
    }
    ~ScopedPrintLanguage()
    {
        AppLanguage::sync(QStringLiteral("en"));
        S::load(QLocale(QLocale::English));
    }
    ScopedPrintLanguage(const ScopedPrintLanguage &) = delete;
    ScopedPrintLanguage &operator=(const ScopedPrintLanguage &) = delete;
};

// Collects what the printing code writes to its debug log while it lives.
class PrintingLogCapture
{
public:
    PrintingLogCapture();
    ~PrintingLogCapture();
    PrintingLogCapture(const PrintingLogCapture &) = delete;
    PrintingLogCapture &operator=(const PrintingLogCapture &) = delete;

    QStringList lines() const;
    bool contains(const QString &part) const;

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message);
    static PrintingLogCapture *s_active;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_lines;
};

struct LineDraft
{
    int productId = 1;
    QString nameEn;
    int categoryId = 1;
    int quantity = 1;
    double unitPrice = 1.0;
    double taxRate = 0.0;
    QString nameAr{};
    QList<SelectedToppingEntity> toppings{};
};

CartLineEntity cartLine(const LineDraft &draft);
SelectedToppingEntity selectedTopping(int id, const QString &nameEn, int quantity, const QString &nameAr = QString());

// A fixed local time, so two renders of the same document are the same picture.
QDateTime fixedTime();

// A receipt with every block, `lines` lines long.
OrderReceipt sampleReceipt(int lines, bool arabic = false);
KitchenTicket sampleTicket(int lines, bool arabic = false);

// The rule thermal printers apply, written out here independently of the code under test: black when
// alpha > 32 and (30 R + 59 G + 11 B) / 100 < 180 in integers. Returns a grayscale 0/255 image.
QImage thresholdRgba(QByteArrayView rgba, int width, int height);

// Columns [first, last] holding a dark pixel in rows [top, bottom); none when the band is blank.
std::optional<std::pair<int, int>> inkColumns(const QImage &image, int top, int bottom);
// Rows [first, last] holding a dark pixel; none when the image is blank.
std::optional<std::pair<int, int>> inkRows(const QImage &image);

} // namespace printing_test
