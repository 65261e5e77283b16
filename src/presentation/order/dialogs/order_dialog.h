#pragma once

#include "core/theme/app_colors.h"
#include "core/widgets/dialog_result.h"
#include "domain/barcode/barcode_wedge_buffer.h"

#include <QCoroTask>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QScrollArea>

#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

// The frame of the order screen's dialogs: a modal layer inside the window it is opened over (see
// ModalLayers) that dims the whole window and shows a white card in its middle. A press on the dimmed area, or Escape, closes
// it with no answer while it is dismissible. It takes the keyboard when it opens, so Enter and Escape
// work without a click first.
class OrderDialog : public QDialog
{
    Q_OBJECT
public:
    explicit OrderDialog(QWidget *parent);

    // The window a dialog opened from `context` goes over: context's window, else the root
    // navigator's window (none without either).
    static QWidget *hostFor(QWidget *context);

    QFrame *card() const { return m_card; }
    void setDismissible(bool dismissible) { m_dismissible = dismissible; }
    // The button Enter presses: anywhere in the dialog except in a text field, whose Enter is its own.
    void setPrimaryButton(QPushButton *button);
    QPushButton *primaryButton() const;
    bool isDismissible() const { return m_dismissible; }

    // Where a barcode scanned while a dialog is open goes (the cart's scanner field keeps it for
    // later): a scanner's burst and its Enter never answer a dialog. One receiver for the process.
    using ScanSink = std::function<void(const QString &code)>;
    static void setScanSink(ScanSink sink);

    // Space between the card and the window's edges.
    static constexpr int inset = 24;

public slots:
    // Escape and the window's close request end up here; ignored while not dismissible.
    void reject() override;

protected:
    // Largest card for an area of the dimmed window; the card takes its natural height up to it.
    virtual QSize maximumCardSize(QSize area) const;
    // True: the card always takes its maximum height instead of its natural one.
    virtual bool cardFillsMaximumHeight() const { return false; }
    // Re-reads every text after a language switch.
    virtual void retranslate() {}

    // Closes with the given code whether dismissible or not (for the dialog's own buttons).
    void finish(int code);

    // A title row: the title label takes the room, then the close (×) button when one is asked for.
    static QToolButton *makeCloseButton(QWidget *parent, const QString &objectName);
    static QLabel *makeLabel(QWidget *parent, const QString &objectName, QRgb color, int pixelSize, int weight = 400);
    // A dialog button, filled in `accent` or outlined. Never a default button: Enter in a field
    // belongs to the field.
    static QPushButton *makeButton(QWidget *parent, const QString &objectName, bool filled, QRgb accent = AppColors::primary,
                                   int height = 44);
    // The card of a small form: title, subtitle, the fields 4 apart, then Cancel and the action at the end;
    // Cancel closes with nothing.
    void layOutFormCard(QLabel *title, QLabel *subtitle, const QList<QWidget *> &fields, QPushButton *cancel,
                        QPushButton *action);

    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void coverHost();
    void placeCard();
    void takeKeyboard();

    QFrame *m_card;
    QPointer<QPushButton> m_primary;
    BarcodeWedgeBuffer m_scan;
    bool m_dismissible = true;
    bool m_closingByCode = false;
};

// A scroll area whose size hint is its content's, so a card grows with what it shows until its
// maximum size and scrolls past it.
class DialogScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    explicit DialogScrollArea(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The width the dialog is about to give the area, so content whose height depends on its width
    // (wrapping rows, wrapped texts) can be measured before the area has its size.
    void setExpectedWidth(int width);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_expectedWidth = -1;
};

// Opens a dialog made for it and waits until it closes; gives the dialog's answer when it closed
// accepted, none when it was cancelled or went away with its window. The dialog is deleted after.
template<typename Dialog>
QCoro::Task<std::optional<typename Dialog::Answer>> presentOrderDialog(Dialog *dialog)
{
    QPointer<Dialog> guard(dialog);
    dialog->open();
    const std::optional<int> code = co_await awaitDialogResult(dialog);
    std::optional<typename Dialog::Answer> answer;
    if (guard) {
        if (code == QDialog::Accepted)
            answer = guard->answer();
        guard->deleteLater();
    }
    co_return answer;
}
