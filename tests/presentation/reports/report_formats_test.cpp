// The reports table's texts, its status badges, the payment chips and the date fields' ranges.
#include "presentation/reports/report_formats.h"

#include <gtest/gtest.h>

using ReportFormat::BadgeTone;

// Pins down the pure functions behind the reports page: texts and dates in, display values out,
// with no server, event loop or widget. Most tests run a table of inputs and expected outputs
// through one function and name the failing input in the message. The date range test builds the
// limits of one date field from the value of the other, then checks which day a picker opens on.
TEST(ReportFormatTest, MoneyHasTwoDecimalsAndLeavesOtherTextsAlone)
{
    struct Case
    {
        const char *in;
        const char *out;
    };
    for (const Case &c : {Case{"12.5", "$12.50"}, Case{"1234.5", "$1234.50"}, Case{"", "$0.00"}, Case{"  ", "$0.00"},
                          Case{"0", "$0.00"}, Case{"12.000", "$12.00"}, Case{" 7.1 ", "$7.10"},
                          // Halves go away from zero, even where the binary form sits just below them.
                          Case{"12.345", "$12.35"}, Case{"0.005", "$0.01"}, Case{"-12.345", "$-12.35"},
                          Case{"-0.001", "$0.00"},
                          // Not numbers: shown as sent.
                          Case{"abc", "abc"}, Case{"1,23.5", "1,23.5"}, Case{"nan", "nan"}, Case{"inf", "inf"},
                          // Grouped as a backend may write it.
                          Case{"1,234.5", "$1234.50"}}) {
        EXPECT_EQ(ReportFormat::money(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    }
}

TEST(ReportFormatTest, QuantityIsWholeOrTwoDecimals)
{
    struct Case
    {
        const char *in;
        const char *out;
    };
    // The decimals depend on the value, not on how it was written: "3.000" is whole and shows as
    // 3, while "2.5" gets two decimals. Empty text stays empty here, unlike an amount, which would
    // become zero.
    for (const Case &c : {Case{"3", "3"}, Case{"3.000", "3"}, Case{"2.5", "2.50"}, Case{"0.125", "0.13"},
                          Case{"-1", "-1"}, Case{"x", "x"}, Case{"", ""}}) {
        EXPECT_EQ(ReportFormat::quantity(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    }
}

TEST(ReportFormatTest, LongOrderNumbersKeepTheirEnds)
{
    // Keeps the first 8 and the last 4 characters around one ellipsis, so any shortened number is
    // 13 characters long.
    EXPECT_EQ(ReportFormat::shortOrderNumber(QStringLiteral("ORD-20250307-0042")),
              QStringLiteral("ORD-2025") + QChar(0x2026) + QStringLiteral("0042"));
    EXPECT_EQ(ReportFormat::shortOrderNumber(QStringLiteral("ABCDEFGHIJKLMNOPQRS")).size(), 13); // 19 characters in
    EXPECT_EQ(ReportFormat::shortOrderNumber(QStringLiteral("ABCDEFGHIJKL")), QStringLiteral("ABCDEFGHIJKL"));
    // The limit is 12 characters. At 13 the text is already cut: the ellipsis takes the place of
    // the "I" alone and the length stays the same.
    EXPECT_EQ(ReportFormat::shortOrderNumber(QStringLiteral("ABCDEFGHIJKLM")),
              QStringLiteral("ABCDEFGH") + QChar(0x2026) + QStringLiteral("JKLM"));
    EXPECT_EQ(ReportFormat::shortOrderNumber(QString()), QString());
}

TEST(ReportFormatTest, FilterDatesHaveTwoDigitMonthsAndDays)
{
    EXPECT_EQ(ReportFormat::filterDate(QDate(2025, 3, 7)), QStringLiteral("2025-03-07"));
    EXPECT_EQ(ReportFormat::filterDate(QDate(2024, 12, 31)), QStringLiteral("2024-12-31"));
}

TEST(ReportFormatTest, BadgeShowsTheOrderStatusBeforeTheRefundState)
{
    struct Case
    {
        const char *status;
        const char *refund;
        const char *text;
        BadgeTone tone;
    };
    // An order status other than "completed" or empty wins outright: a fully refunded draft still
    // reads Draft. Only then does the refund state count. An unknown order status is shown as sent
    // in slate, whereas an unknown refund state is ignored and the order reads Completed.
    for (const Case &c : {Case{"draft", "fully_refunded", "Draft", BadgeTone::slate},
                          Case{"cancelled", "not_refunded", "Cancelled", BadgeTone::slate},
                          Case{"on_hold", "partially_refunded", "on_hold", BadgeTone::slate},
                          Case{"completed", "partially_refunded", "Partially refunded", BadgeTone::amber},
                          Case{"", "fully_refunded", "Refunded", BadgeTone::red},
                          Case{"completed", "not_refunded", "Completed", BadgeTone::green},
                          Case{"completed", "something_new", "Completed", BadgeTone::green},
                          Case{"", "", "Completed", BadgeTone::green}}) {
        const ReportFormat::StatusBadge badge =
            ReportFormat::statusBadge(QString::fromUtf8(c.status), QString::fromUtf8(c.refund));
        EXPECT_EQ(badge.text, QString::fromUtf8(c.text)) << c.status << "/" << c.refund;
        EXPECT_EQ(badge.tone, c.tone) << c.status << "/" << c.refund;
    }
}

TEST(ReportFormatTest, PaymentChipsAreActiveNamedMethodsBySortOrder)
{
    // Voucher is inactive, and methods 3 and 6 have a blank or empty name, so these three drop out
    // even though 6 would sort near the front. Of the rest, 7 sorts at -3, 4 at 1, and 1 and 5 tie
    // at 2, where they keep their order in the list.
    const QList<PaymentMethodEntity> methods{
        {1, QStringLiteral("Card"), 2, true},     {2, QStringLiteral("Voucher"), 1, false},
        {3, QStringLiteral("   "), 0, true},      {4, QStringLiteral("Cash"), 1, true},
        {5, QStringLiteral("Wallet"), 2, true},   {6, QString(), -1, true},
        {7, QStringLiteral("Cheque"), -3, true}};
    QList<int> ids;
    for (const PaymentMethodEntity &m : ReportFormat::filterPaymentMethods(methods))
        ids.append(m.id);
    EXPECT_EQ(ids, (QList<int>{7, 4, 1, 5}));
}

TEST(ReportDateRangeTest, FromEndsAtToAndToStartsAtFrom)
{
    // A fixed day keeps the limits independent of the clock. The open upper limit is the last day
    // of the following year, so a today in 2026 gives 2027-12-31.
    const QDate today(2026, 12, 15);
    struct Case
    {
        const char *name;
        ReportDateRange range;
        ReportDateRange expected;
    };
    // Each function is given the other field's value: forFrom takes the chosen "To" as its
    // maximum, forTo takes the chosen "From" as its minimum. Without one, the open limits apply.
    for (const Case &c :
         {Case{"from, no to", ReportDateRange::forFrom(std::nullopt, today), {QDate(2020, 1, 1), QDate(2027, 12, 31)}},
          Case{"from, to set", ReportDateRange::forFrom(QDate(2025, 3, 1), today), {QDate(2020, 1, 1), QDate(2025, 3, 1)}},
          Case{"to, no from", ReportDateRange::forTo(std::nullopt, today), {QDate(2020, 1, 1), QDate(2027, 12, 31)}},
          Case{"to, from set", ReportDateRange::forTo(QDate(2025, 3, 7), today), {QDate(2025, 3, 7), QDate(2027, 12, 31)}}}) {
        EXPECT_EQ(c.range.minimum, c.expected.minimum) << c.name;
        EXPECT_EQ(c.range.maximum, c.expected.maximum) << c.name;
    }

    // A "From" after the chosen "To" cannot be picked; the picker opens inside its range.
    const ReportDateRange from = ReportDateRange::forFrom(QDate(2025, 3, 1), today);
    // The maximum itself can be picked, so a range of a single day is possible.
    EXPECT_FALSE(from.contains(QDate(2025, 3, 2)));
    EXPECT_TRUE(from.contains(QDate(2025, 3, 1)));
    // With nothing chosen the picker starts from today, 2026-12-15, which lies after the maximum
    // and is pulled back to it. A chosen day inside the range is kept.
    EXPECT_EQ(from.startFor(std::nullopt, today), QDate(2025, 3, 1));
    EXPECT_EQ(from.startFor(QDate(2024, 5, 5), today), QDate(2024, 5, 5));
    const ReportDateRange to = ReportDateRange::forTo(QDate(2026, 12, 20), today);
    // The opposite case: today lies before the minimum, so the picker opens five days later, on
    // the minimum.
    EXPECT_EQ(to.startFor(std::nullopt, today), QDate(2026, 12, 20));
    EXPECT_EQ(ReportDateRange::forTo(std::nullopt, today).startFor(std::nullopt, today), today);
    // A chosen day outside the range is moved to the nearest limit as well.
    EXPECT_EQ(ReportDateRange::forTo(std::nullopt, today).startFor(QDate(2019, 6, 1), today), QDate(2020, 1, 1));
}
