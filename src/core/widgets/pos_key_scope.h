#pragma once

#include "domain/barcode/pos_key.h"
#include "domain/barcode/pos_shortcut.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QKeyEvent;

// A screen's key bindings, listening to every key event of the application (an application event
// filter) while the screen exists. A binding acts only while the scope is enabled and its screen is
// the top one: its page is the navigator's current page and no modal dialog is open above it.
class PosKeyScope : public QObject
{
    Q_OBJECT
public:
    struct Binding
    {
        PosShortcut shortcut;
        std::function<void()> action;
    };

    explicit PosKeyScope(QWidget *screen);
    ~PosKeyScope() override;

    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    // Replaces the table; bindings are tried in this order.
    void setBindings(QList<Binding> bindings) { m_bindings = std::move(bindings); }
    const QList<Binding> &bindings() const { return m_bindings; }

    // Whether `widget` is on the top screen: shown, enabled (a blocking layer such as the required-update
    // barrier disables what it covers), inside the root navigator's current page (when a root
    // navigator exists), no modal dialog other than its own window is active, and no modal layer of
    // its window covers it.
    static bool isOnTopScreen(const QWidget *widget);
    // Whether the widget holding the keyboard focus is an editable text field.
    static bool textFieldHasFocus();
    static PosKeyEvent toPosKeyEvent(const QKeyEvent &event);
    // Milliseconds on one steady clock for every key-timing rule (the scanner's wedge buffers).
    static qint64 monotonicMs();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_screen;
    QList<Binding> m_bindings;
    bool m_enabled = true;
};

// Gives the field the focus; after the next frame, if it still has the focus, selects all its text.
void focusField(QWidget *field);
