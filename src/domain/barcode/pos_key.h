#pragma once

#include <QString>
#include <Qt>

#include <optional>

// A logical key as the keyboard hook reports it: the key code and whether it came from the
// numeric keypad (keypad 5 and the main-row 5 share a code; keypad Enter is Qt::Key_Enter).
struct PosLogicalKey
{
    int key = Qt::Key_unknown;
    bool keypad = false;

    static PosLogicalKey fromQt(int key, Qt::KeyboardModifiers modifiers)
    {
        return PosLogicalKey{key, modifiers.testFlag(Qt::KeypadModifier)};
    }

    friend bool operator==(const PosLogicalKey &, const PosLogicalKey &) = default;
};

// The modifier keys held during a key event.
struct PosModifiers
{
    bool control = false;
    bool shift = false;
    bool alt = false;
    bool meta = false;

    static PosModifiers fromQt(Qt::KeyboardModifiers modifiers)
    {
        return PosModifiers{modifiers.testFlag(Qt::ControlModifier), modifiers.testFlag(Qt::ShiftModifier),
                            modifiers.testFlag(Qt::AltModifier), modifiers.testFlag(Qt::MetaModifier)};
    }

    friend bool operator==(const PosModifiers &, const PosModifiers &) = default;
};

enum class PosKeyEventKind { down, repeat, up };

// One key event, independent of the toolkit's event classes.
struct PosKeyEvent
{
    PosKeyEventKind kind = PosKeyEventKind::down;
    PosLogicalKey key{};
    std::optional<QString> character{}; // what the key produced, if anything
    QString label{};                    // the key's printed label
};
