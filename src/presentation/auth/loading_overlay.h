#pragma once

#include <QDialog>

// A modal spinner over a whole window (a modal layer inside it) while the sign-in works. Neither a click, Escape nor the
// window's close request dismisses it; only its owner closes it.
class LoadingOverlay : public QDialog
{
    Q_OBJECT
public:
    explicit LoadingOverlay(QWidget *window);

    // Opens it over the window it was made for (modal, without a nested event loop).
    void showOverWindow();

public slots:
    void reject() override {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void cover();
};
