#pragma once

#include "domain/barcode/pos_key.h"

#include <QList>
#include <QString>

#include <optional>

// One key combination that triggers a shortcut. Alt and Meta must not be held; key repeats do not count.
struct PosShortcutActivator
{
    PosLogicalKey trigger{};
    bool control = false;
    bool shift = false;
    bool alt = false;
    bool meta = false;
    bool includeRepeats = false;

    // The modifier keys held must match exactly.
    bool accepts(PosKeyEventKind kind, const PosLogicalKey &key, const PosModifiers &held) const;

    friend bool operator==(const PosShortcutActivator &, const PosShortcutActivator &) = default;
};

// A screen's key binding: F-keys, Ctrl combinations, Enter, Delete.
struct PosShortcut
{
    QList<PosLogicalKey> keys{};
    QString label{}; // as shown in tips: "F10", "Ctrl+Delete", "Ctrl+Shift+F12"
    bool control = false;
    bool shift = false;

    static PosShortcut key(int qtKey, const QString &label, bool control = false, bool shift = false);

    // Each key, followed by its numeric-keypad twin (digits, Enter) when it has one.
    QList<PosShortcutActivator> activators() const;

    friend bool operator==(const PosShortcut &, const PosShortcut &) = default;
};

// Whether the shortcut may act while a text field has the focus: function keys and Shift
// combinations always do; plain keys stay with the field, and so do Ctrl+Delete and Ctrl+Backspace.
bool posShortcutClaimsKey(bool textFieldFocused, const PosShortcut &shortcut);

// The binding, in table order, that a key-down event triggers; absent when none does.
std::optional<qsizetype> posShortcutMatch(const QList<PosShortcut> &bindings, PosKeyEventKind kind,
                                          const PosLogicalKey &key, const PosModifiers &held,
                                          bool textFieldFocused);

// "Place order  ·  ⁦F10⁩": the keys are isolated left to right so they read correctly in Arabic.
QString posShortcutTip(const QString &label, const QString &keys);
