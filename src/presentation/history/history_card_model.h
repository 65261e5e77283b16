#pragma once

#include "presentation/history/history_state.h"

#include <QList>
#include <QRgb>
#include <QString>

#include <optional>

// What one order card of the history page shows, worked out from the controller's state so the
// widget only draws it.

struct HistoryBadge
{
    QString text;
    QRgb foreground = 0;
    QRgb background = 0;

    friend bool operator==(const HistoryBadge &, const HistoryBadge &) = default;
};

struct HistoryLineRow
{
    int number = 0;
    QString name;
    QString price;    // formatted
    QString quantity; // formatted
    QString subtotal; // formatted
    std::optional<int> orderItemId;
    bool refunded = false;
    bool selectable = false;
    bool selected = false;

    friend bool operator==(const HistoryLineRow &, const HistoryLineRow &) = default;
};

struct HistoryCardModel
{
    QString orderNumber;
    bool expanded = false;
    bool busy = false;
    bool fullyRefunded = false;
    bool partial = false;
    HistoryBadge badge;
    QString meta;
    QString totalPrice; // raw text
    QString caption;
    QRgb captionColor = 0;

    // Unfolded part.
    QString banner; // empty when none
    bool loadingLines = false;
    std::optional<QString> linesError; // the text to show with "Try again"
    bool canSelectLines = false;
    bool showRefundColumn = false;
    QList<HistoryLineRow> lines;
    QString footerSummary;
    QString footerAmountLabel;
    QString footerAmount; // raw text
    QString printText;
    bool printEnabled = true;
    bool showRefundSelected = false;
    bool refundSelectedEnabled = false;
    bool showRefundAll = false;
    QString refundAllText;
    bool refundAllEnabled = false;

    // `printing`: this order's receipt is being printed.
    static HistoryCardModel build(const HistoryState &state, const OrderHistoryOrderEntity &order, bool printing);
    static HistoryBadge badgeOf(const OrderHistoryOrderEntity &order);

    friend bool operator==(const HistoryCardModel &, const HistoryCardModel &) = default;
};
