#pragma once

#include "domain/catalog/catalog_sync_progress.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <memory>

class QLabel;

// A modal spinner over a whole window (a modal layer inside it) while the sign-in works. Neither a click, Escape nor the
// window's close request dismisses it; only its owner closes it.
class LoadingOverlay : public QDialog
{
    Q_OBJECT
public:
    explicit LoadingOverlay(QWidget *window);

    // Opens it over the window it was made for (modal, without a nested event loop).
    void showOverWindow();

    // Shows what a catalog sync is doing under the spinner, once it has taken longer than `after`: a
    // short wait is not worth a line of text, a long one must not look frozen.
    void followProgress(std::shared_ptr<const CatalogSyncProgress> progress,
                        std::chrono::milliseconds after = std::chrono::milliseconds(500));

    // The line for a stage of the sync; empty before it has started.
    static QString progressText(const CatalogSyncProgress::Snapshot &snapshot);

public slots:
    void reject() override {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void cover();
    void refreshStatus();
    void placeStatus();

    QLabel *m_status = nullptr;
    QTimer m_poll;
    QElapsedTimer m_since;
    std::chrono::milliseconds m_after{0};
    std::shared_ptr<const CatalogSyncProgress> m_progress;
};
