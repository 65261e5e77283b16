#pragma once

#include <QCoroTask>
#include <QDialog>

#include <optional>

// Waits for a dialog opened with open() to finish and gives its result code. Gives none when the
// dialog is destroyed without finishing (its window went away), so the waiting coroutine never hangs.
// After the await, check your own QPointer guards before touching anything the dialog belonged to.
QCoro::Task<std::optional<int>> awaitDialogResult(QDialog *dialog);
