#include "core/widgets/pos_key_scope.h"

#include "core/routing/app_navigator.h"
#include "core/widgets/modal_layers.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

PosKeyScope::PosKeyScope(QWidget *screen) : QObject(screen), m_screen(screen)
{
    qApp->installEventFilter(this);
}

PosKeyScope::~PosKeyScope()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool PosKeyScope::isOnTopScreen(const QWidget *widget)
{
    if (!widget || !widget->isVisible())
        return false;
    // A disabled screen is covered: the required-update barrier disables everything under it, and
    // whatever the toolkit would not deliver a key to must not react to one through the scope either.
    if (!widget->isEnabled())
        return false;
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != widget->window())
        return false;
    // A dialog drawn inside the window covers the screen just as well.
    if (ModalLayers::isCovered(widget))
        return false;
    if (AppNavigator *navigator = AppNavigator::root()) {
        // Screens outside the navigator (tests, stand-alone windows) count as on top.
        QWidget *page = navigator->currentPage();
        if (page && navigator->view() && navigator->view()->isAncestorOf(widget))
            return page == widget || page->isAncestorOf(widget);
    }
    return true;
}

bool PosKeyScope::textFieldHasFocus()
{
    const QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return false;
    if (const auto *line = qobject_cast<const QLineEdit *>(focus))
        return !line->isReadOnly();
    if (const auto *text = qobject_cast<const QTextEdit *>(focus))
        return !text->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(focus))
        return !plain->isReadOnly();
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(focus))
        return !spin->isReadOnly();
    if (const auto *combo = qobject_cast<const QComboBox *>(focus))
        return combo->isEditable();
    return false;
}

qint64 PosKeyScope::monotonicMs()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return timer.elapsed();
}

PosKeyEvent PosKeyScope::toPosKeyEvent(const QKeyEvent &event)
{
    PosKeyEvent result;
    if (event.type() == QEvent::KeyRelease)
        result.kind = PosKeyEventKind::up;
    else
        result.kind = event.isAutoRepeat() ? PosKeyEventKind::repeat : PosKeyEventKind::down;
    result.key = PosLogicalKey::fromQt(event.key(), event.modifiers());
    if (!event.text().isEmpty())
        result.character = event.text();
    if (event.key() >= 0x20 && event.key() < 0x7f)
        result.label = QString(QChar(event.key()));
    return result;
}

bool PosKeyScope::eventFilter(QObject *watched, QEvent *event)
{
    // Shortcut events of the toolkit arrive first for some keys; only real key presses count, and
    // only the one delivered to the focus widget (the filter sees each event once per receiver).
    if (event->type() != QEvent::KeyPress || !m_enabled || !m_screen)
        return false;
    if (!watched->isWidgetType() && watched != QApplication::focusObject())
        return false;
    // With no focus widget the key goes to the window; parents seeing it pass by do not count.
    if (watched->isWidgetType()) {
        QWidget *focus = QApplication::focusWidget();
        if (focus ? watched != focus : !static_cast<QWidget *>(watched)->isWindow())
            return false;
    }
    if (!isOnTopScreen(m_screen))
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const PosKeyEvent pos = toPosKeyEvent(*key);
    QList<PosShortcut> shortcuts;
    shortcuts.reserve(m_bindings.size());
    for (const Binding &binding : std::as_const(m_bindings))
        shortcuts.append(binding.shortcut);
    const std::optional<qsizetype> match =
        posShortcutMatch(shortcuts, pos.kind, pos.key, PosModifiers::fromQt(key->modifiers()), textFieldHasFocus());
    if (!match)
        return false;
    // Copy: the action may replace the table (or delete the screen).
    const std::function<void()> action = m_bindings.at(*match).action;
    if (action)
        action();
    return true;
}

void focusField(QWidget *field)
{
    if (!field)
        return;
    field->setFocus(Qt::ShortcutFocusReason);
    QPointer<QWidget> guard(field);
    QTimer::singleShot(0, field, [guard] {
        if (!guard || !guard->hasFocus())
            return;
        if (auto *line = qobject_cast<QLineEdit *>(guard.data()))
            line->selectAll();
        else if (auto *spin = qobject_cast<QAbstractSpinBox *>(guard.data()))
            spin->selectAll();
        else if (auto *text = qobject_cast<QTextEdit *>(guard.data()))
            text->selectAll();
        else if (auto *plain = qobject_cast<QPlainTextEdit *>(guard.data()))
            plain->selectAll();
    });
}
