#pragma once

#include "domain/barcode/barcode_wedge_buffer.h"
#include "presentation/order/menu_state.h"

#include <QList>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

class QLineEdit;
class QListWidget;
class QListWidgetItem;

// The cart's "add by name or barcode" field with its suggestions below it. It also listens to every
// key of the application: a keyboard-wedge scanner typing while no text field has the focus is
// collected here and submitted as one code, without the cashier clicking into the field first.
class CartProductSearchField : public QWidget
{
    Q_OBJECT
public:
    static constexpr int flushDelayMs = 130; // the scanner's key gap plus a margin
    static constexpr int suggestionLimit = 8;
    static constexpr int suggestionsMaxHeight = 180;
    static constexpr int heldRetryMs = 100; // how often kept codes look for the screen on top again

    explicit CartProductSearchField(QWidget *parent = nullptr);
    ~CartProductSearchField() override;

    QLineEdit *lineEdit() const { return m_input; }
    QListWidget *suggestionList() const { return m_suggestions; }
    // Whether the text shown was put there by a scan in progress.
    bool ownsText() const { return m_ownedText; }

    // Where suggestions come from. Leaves the text and the focus alone.
    void setSuggestionSource(const MenuState &state);
    // Empties the field and gives it the focus.
    void clearAndFocus();

    // Seam: milliseconds of a monotonic clock, used for the scanner's key gaps.
    void setClock(std::function<qint64()> clock);

    // While held (an order is being placed) nothing is submitted: a completed scan, or Enter in the
    // field, is kept in order (the field is emptied for the next one) and suggestions cannot be
    // chosen. Once released, the kept codes are submitted one by one, each as soon as the screen is
    // on top again (no dialog above it, the workspace shown).
    void setHeld(bool held);
    bool isHeld() const { return m_held; }
    const QStringList &heldCodes() const { return m_heldCodes; }
    // Keeps a code scanned elsewhere (over a dialog) and adds it once the screen has the keys again.
    void keepCode(const QString &code);

signals:
    // Enter in the field, or a completed scan.
    void submitted(const QString &text);
    void suggestionChosen(const MenuProductEntity &product);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool captureAllowed() const;
    bool isDeliveredCopy(const QObject *watched) const;
    void applyStep(const BarcodeWedgeStep &step);
    void discardOwnedText();
    void showText(const QString &text);
    void refreshSuggestions();
    void onSuggestionClicked(QListWidgetItem *item);
    void retranslate();
    // Submits `text`, or keeps it while held.
    void submit(const QString &text);
    void submitHeldCodes();

    QLineEdit *m_input;
    QListWidget *m_suggestions;
    QList<MenuProductEntity> m_suggestedProducts;
    MenuState m_state;
    BarcodeWedgeBuffer m_buffer;
    QTimer m_flushTimer;
    QTimer m_heldTimer; // submits the kept codes once released
    QStringList m_heldCodes;
    bool m_held = false;
    bool m_ownedText = false;
    std::function<qint64()> m_clock;
};
