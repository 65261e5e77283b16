#pragma once

#include "core/widgets/app_alert.h"

#include <memory>

// A screen's failure alert, one at a time: while one is open a further failure shows nothing. An
// action pressed on the alert counts it as closed already, so a failure that the action itself
// brings about (a retry with a still-empty field) shows its alert again.
class FailureAlertGate
{
public:
    bool isOpen() const { return m_state->open; }

    // An error alert over `screen`'s window with `action` and no Cancel, unless one is open already.
    void show(QWidget *screen, QString title, QString message, AppAlertAction action);

    struct State
    {
        bool open = false;
        quint64 generation = 0;
    };

private:
    // Shared with the waiting alert, which may outlive the screen.
    std::shared_ptr<State> m_state = std::make_shared<State>();
};
