/*
 * Decides which shortcut binding a key event triggers. posShortcutMatch walks the bindings in
 * order, first asking posShortcutClaimsKey whether the binding may act given the focus, then
 * testing the event against the activators the binding expands to. An activator compares key,
 * keypad flag and modifiers for equality, which is why keypad twins are spelled out as separate
 * activators.
 */
#include "domain/barcode/pos_shortcut.h"

#include <algorithm>

namespace {
bool isFunctionKey(const PosLogicalKey &key)
{
    return key.key >= Qt::Key_F1 && key.key <= Qt::Key_F12;
}

std::optional<PosLogicalKey> keypadTwin(const PosLogicalKey &key)
{
    if (key.keypad)
        return std::nullopt;
    if (key.key >= Qt::Key_0 && key.key <= Qt::Key_9)
        return PosLogicalKey{key.key, true};
    // The keypad's Enter has its own key code, so this twin differs in the code as well as in the
    // flag; digits differ in the flag alone.
    if (key.key == Qt::Key_Return)
        return PosLogicalKey{Qt::Key_Enter, true};
    return std::nullopt;
}
} // namespace

bool PosShortcutActivator::accepts(PosKeyEventKind kind, const PosLogicalKey &key, const PosModifiers &held) const
{
    if (kind == PosKeyEventKind::up || (kind == PosKeyEventKind::repeat && !includeRepeats))
        return false;
    return key == trigger && held == PosModifiers{control, shift, alt, meta};
}

PosShortcut PosShortcut::key(int qtKey, const QString &label, bool control, bool shift)
{
    return PosShortcut{{PosLogicalKey{qtKey, false}}, label, control, shift};
}

QList<PosShortcutActivator> PosShortcut::activators() const
{
    QList<PosShortcutActivator> result;
    for (const PosLogicalKey &key : keys) {
        result.append(PosShortcutActivator{key, control, shift});
        if (const auto twin = keypadTwin(key))
            result.append(PosShortcutActivator{*twin, control, shift});
    }
    return result;
}

bool posShortcutClaimsKey(bool textFieldFocused, const PosShortcut &shortcut)
{
    if (!textFieldFocused)
        return true;
    // A single key outside F1 to F12 sends the whole binding on to the modifier rules below.
    if (std::all_of(shortcut.keys.cbegin(), shortcut.keys.cend(), isFunctionKey))
        return true;
    if (!shortcut.control && !shortcut.shift)
        return false;
    // Combinations with Shift skip this test, so Ctrl+Shift+Delete is claimed even in a text field
    // while Ctrl+Delete is left to it.
    if (shortcut.control && !shortcut.shift) {
        return std::none_of(shortcut.keys.cbegin(), shortcut.keys.cend(), [](const PosLogicalKey &key) {
            return key.key == Qt::Key_Delete || key.key == Qt::Key_Backspace;
        });
    }
    return true;
}

std::optional<qsizetype> posShortcutMatch(const QList<PosShortcut> &bindings, PosKeyEventKind kind,
                                          const PosLogicalKey &key, const PosModifiers &held,
                                          bool textFieldFocused)
{
    if (kind != PosKeyEventKind::down)
        return std::nullopt;
    // The first match wins: of two bindings on the same combination the earlier hides the later,
    // unless the text field rule skips the earlier one.
    for (qsizetype i = 0; i < bindings.size(); ++i) {
        if (!posShortcutClaimsKey(textFieldFocused, bindings.at(i)))
            continue;
        const QList<PosShortcutActivator> activators = bindings.at(i).activators();
        if (std::any_of(activators.cbegin(), activators.cend(),
                        [&](const PosShortcutActivator &a) { return a.accepts(kind, key, held); })) {
            return i;
        }
    }
    return std::nullopt;
}

QString posShortcutTip(const QString &label, const QString &keys)
{
    // U+2066 opens the left-to-right isolate and U+2069 closes it, so text placed after the tip
    // keeps its own direction.
    return QString(label + u"  \u00B7  " + QChar(0x2066) + keys + QChar(0x2069));
}
