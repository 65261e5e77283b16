/*
 * Collects key-down characters in a buffer and hands the text over as a code when a terminator key
 * arrives or a pause ends the burst. Both handle and flushIfStale settle the buffer through
 * takePending, which applies the length rule and clears it. The caller supplies the clock, and a
 * step may carry the result of an older fragment along with the answer for the current key.
 */
#include "domain/barcode/barcode_wedge_buffer.h"

#include <algorithm>

BarcodeWedgeBuffer::BarcodeWedgeBuffer(Config config)
    : m_config(std::move(config))
{
}

std::optional<QString> BarcodeWedgeBuffer::printableCharacter(const PosKeyEvent &event)
{
    // Text holding a control character (code below 32) is passed over; the key code and then the
    // label are tried instead.
    if (event.character && !event.character->isEmpty()
        && std::all_of(event.character->cbegin(), event.character->cend(),
                       [](QChar c) { return c.unicode() >= 32; })) {
        return event.character;
    }
    if (event.key.key >= Qt::Key_0 && event.key.key <= Qt::Key_9)
        return QString(QChar(u'0' + (event.key.key - Qt::Key_0)));
    if (event.label.size() == 1 && event.label.at(0).unicode() >= 32)
        return event.label;
    return std::nullopt;
}

bool BarcodeWedgeBuffer::isTerminator(const PosLogicalKey &key)
{
    return key.key == Qt::Key_Return || key.key == Qt::Key_Enter || key.key == Qt::Key_Tab;
}

bool BarcodeWedgeBuffer::isStale(qint64 nowMs) const
{
    // The limit is inclusive: with the default 100 ms, a key at 1000 is stale at 1100 but not at
    // 1099.
    return m_lastKeyMs && nowMs - *m_lastKeyMs >= m_config.maxGapMs;
}

BarcodeWedgeBuffer::Pending BarcodeWedgeBuffer::takePending()
{
    const QString text = m_buffer;
    reset();
    // With the defaults, "12" is dropped and "0" passes as a short code; an empty buffer yields
    // neither a code nor a drop.
    if (text.size() < m_config.minLength && !m_config.shortCodes.contains(text))
        return Pending{std::nullopt, !text.isEmpty()};
    return Pending{text, false};
}

void BarcodeWedgeBuffer::reset()
{
    m_buffer.clear();
    m_lastKeyMs.reset();
}

BarcodeWedgeStep BarcodeWedgeBuffer::flushIfStale(qint64 nowMs)
{
    if (!isStale(nowMs))
        return {};
    const Pending pending = takePending();
    return BarcodeWedgeStep{pending.code, pending.dropped, std::nullopt, false};
}

BarcodeWedgeStep BarcodeWedgeBuffer::handle(const PosKeyEvent &event, qint64 nowMs)
{
    if (event.kind != PosKeyEventKind::down)
        return {};
    // A fragment left from before a pause is settled before this key counts.
    Pending earlier;
    if (isStale(nowMs))
        earlier = takePending();

    if (isTerminator(event.key)) {
        if (!m_buffer.isEmpty()) {
            const Pending pending = takePending();
            return BarcodeWedgeStep{pending.code ? pending.code : earlier.code, earlier.dropped || pending.dropped,
                                    std::nullopt, true};
        }
        // Nothing buffered: Enter and Tab belong to the focused control unless a code was just completed.
        return BarcodeWedgeStep{earlier.code, earlier.dropped, std::nullopt, earlier.code.has_value()};
    }

    const std::optional<QString> character = printableCharacter(event);
    if (!character)
        return BarcodeWedgeStep{earlier.code, earlier.dropped, std::nullopt, false};
    // Tested before the append: at the default limit of 256, the next character discards the whole
    // buffer and is itself neither kept nor marked handled.
    if (m_buffer.size() >= m_config.maxLength) {
        reset();
        return BarcodeWedgeStep{earlier.code, true, std::nullopt, false};
    }
    m_buffer += *character;
    m_lastKeyMs = nowMs;
    return BarcodeWedgeStep{earlier.code, earlier.dropped, m_buffer, true};
}
