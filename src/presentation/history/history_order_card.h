#pragma once

#include "presentation/history/history_card_model.h"

#include <QFrame>

class QVBoxLayout;
class QCheckBox;
class QPushButton;

// One order of the history page. It draws its model and reports what the cashier pressed; the page
// decides what happens.
class HistoryOrderCard : public QFrame
{
    Q_OBJECT
public:
    explicit HistoryOrderCard(QWidget *parent = nullptr);

    // Rebuilds the card only when the model changed.
    void setModel(const HistoryCardModel &model);
    const HistoryCardModel &model() const { return m_model; }

    // The amount line: optional bold label, the formatted amount in bold and "JD" in light grey.
    static QString amountHtml(const QString &label, const QString &amount, int size, bool struck = false);

signals:
    void toggleRequested();
    void itemToggled(int orderItemId);
    void retryRequested();
    void printRequested();
    void refundRequested(bool all);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();

    HistoryCardModel m_model;
    bool m_built = false;
    QVBoxLayout *m_outer;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_header = nullptr;
};
