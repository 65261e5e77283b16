#include "core/widgets/dialog_result.h"

#include <QCoroSignal>
#include <QPointer>

#include <memory>

namespace {

// Turns "finished" or "destroyed", whichever comes first, into one signal. It belongs to nobody but
// the waiting coroutine, so it outlives the dialog.
class DialogResultRelay : public QObject
{
    Q_OBJECT
public:
    explicit DialogResultRelay(QDialog *dialog)
    {
        connect(dialog, &QDialog::finished, this, [this](int code) { settle(code); });
        connect(dialog, &QObject::destroyed, this, [this] {
            // Resume outside the dialog's destructor.
            QMetaObject::invokeMethod(this, [this] { settle(std::nullopt); }, Qt::QueuedConnection);
        });
    }

signals:
    void settled(std::optional<int> code);

private:
    void settle(std::optional<int> code)
    {
        if (m_settled)
            return;
        m_settled = true;
        emit settled(code);
    }

    bool m_settled = false;
};

} // namespace

QCoro::Task<std::optional<int>> awaitDialogResult(QDialog *dialog)
{
    auto relay = std::make_unique<DialogResultRelay>(dialog);
    const std::optional<int> code = co_await qCoro(relay.get(), &DialogResultRelay::settled);
    // The relay may still be inside its own signal: let the event loop delete it.
    relay.release()->deleteLater();
    co_return code;
}

#include "dialog_result.moc"
