/*
 * Sends single key presses to a window that holds one text field and a PosKeyScope, and checks
 * which binding acts. Every case starts from the same state: the recorded names are cleared, the
 * field's text and cursor are reset, and the focus is put on the field or taken away. Then one key
 * goes out, and the names and, where given, the text are compared.
 */
#include "core/ui/ui_test_support.h"
#include "core/widgets/pos_key_scope.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(PosKeyScopeTest, AFocusedFieldKeepsItsEditingKeysButNotFunctionKeys)
{
    struct Case
    {
        const char *name;
        bool fieldFocused;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char *fired;                  // "" when no binding acts
        std::optional<QString> fieldAfter{}; // the field's text afterwards, when it matters
    };
    const QString start = QStringLiteral("ab cd");
    // With the cursor at 0, Delete turns "ab cd" into "b cd" and Ctrl+Delete leaves "cd", which
    // shows that the field took the key. Ctrl+1 acts even from the field, while adding Shift
    // matches no binding.
    const Case cases[] = {
        {"F10 in the field", true, Qt::Key_F10, Qt::NoModifier, "F10", start},
        {"Delete in the field", true, Qt::Key_Delete, Qt::NoModifier, "", QStringLiteral("b cd")},
        {"Enter in the field", true, Qt::Key_Return, Qt::NoModifier, "", start},
        {"Ctrl+Delete in the field", true, Qt::Key_Delete, Qt::ControlModifier, "", QStringLiteral("cd")},
        {"Ctrl+1 in the field", true, Qt::Key_1, Qt::ControlModifier, "Ctrl+1", start},
        {"Ctrl+Shift+1 in the field", true, Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier, ""},
        {"Ctrl+Shift+1", false, Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier, ""},
        {"keypad Enter", false, Qt::Key_Enter, Qt::KeypadModifier, "Enter"},
        {"Delete", false, Qt::Key_Delete, Qt::NoModifier, "Delete"},
        {"Ctrl+Delete", false, Qt::Key_Delete, Qt::ControlModifier, "Ctrl+Delete"},
    };

    auto *field = new QLineEdit;
    std::unique_ptr<QWidget> window = uitest::shownWindow(field, QSize(400, 200));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QStringList fired;
    auto *scope = new PosKeyScope(window.get());
    const auto binding = [&](int key, const char *label, bool control = false) {
        const QString name = QString::fromLatin1(label);
        // The name is copied because the local string ends with this call; the list is held by
        // reference so that the loop can read it.
        return PosKeyScope::Binding{PosShortcut::key(key, name, control), [&fired, name] { fired.append(name); }};
    };
    // Enter is bound as Key_Return only, yet the keypad's Key_Enter has to fire it too.
    scope->setBindings({binding(Qt::Key_F10, "F10"), binding(Qt::Key_Delete, "Delete"),
                        binding(Qt::Key_Return, "Enter"), binding(Qt::Key_Delete, "Ctrl+Delete", true),
                        binding(Qt::Key_1, "Ctrl+1", true)});

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fired.clear();
        field->setText(start);
        // setText leaves the cursor at the end, where Delete would have nothing to remove.
        field->setCursorPosition(0);
        if (c.fieldFocused) {
            field->setFocus();
            ASSERT_TRUE(field->hasFocus());
        } else if (QWidget *focus = QApplication::focusWidget()) {
            focus->clearFocus();
        }
        // Delivered as the toolkit does: to the focus widget, else to the window.
        QWidget *receiver = c.fieldFocused ? static_cast<QWidget *>(field) : window.get();
        QTest::keyClick(receiver, static_cast<Qt::Key>(c.key), c.modifiers);
        EXPECT_EQ(fired.join(u','), QString::fromLatin1(c.fired));
        if (c.fieldAfter) {
            EXPECT_EQ(field->text(), *c.fieldAfter);
        }
    }
}

} // namespace
