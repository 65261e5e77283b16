#pragma once

#include "domain/barcode/pos_key.h"

#include <QSet>
#include <QString>

#include <optional>

// The answer to one key event.
struct BarcodeWedgeStep
{
    std::optional<QString> code{};    // a completed code to act on
    bool dropped = false;             // buffered input was thrown away (too short or too long)
    std::optional<QString> partial{}; // the buffered text, when this key was buffered
    bool handled = false;             // the key was taken and must go nowhere else

    friend bool operator==(const BarcodeWedgeStep &, const BarcodeWedgeStep &) = default;
};

// Tells a keyboard-wedge barcode scanner apart from a person typing: characters that come in
// quick succession are collected and handed over as one code on Enter, keypad Enter or Tab;
// short fragments left when the keys stop are discarded. Times are milliseconds of the events.
class BarcodeWedgeBuffer
{
public:
    struct Config
    {
        qint64 maxGapMs = 100;
        int minLength = 3;
        int maxLength = 256;
        QSet<QString> shortCodes{QStringLiteral("0")}; // accepted below the minimum length
    };

    BarcodeWedgeBuffer() = default;
    explicit BarcodeWedgeBuffer(Config config);

    BarcodeWedgeStep handle(const PosKeyEvent &event, qint64 nowMs);
    // Hands over or drops a fragment once the keys have stopped; an empty step otherwise.
    BarcodeWedgeStep flushIfStale(qint64 nowMs);
    void reset();

    const QString &buffer() const { return m_buffer; }

    // The printable text of a key-down event, if it has one.
    static std::optional<QString> printableCharacter(const PosKeyEvent &event);
    static bool isTerminator(const PosLogicalKey &key);

private:
    struct Pending
    {
        std::optional<QString> code;
        bool dropped = false;
    };

    bool isStale(qint64 nowMs) const;
    Pending takePending();

    Config m_config;
    QString m_buffer;
    std::optional<qint64> m_lastKeyMs;
};
