#pragma once

#include "domain/entities/branch_entity.h"

#include <QCoroTask>
#include <QDialog>
#include <QList>

#include <optional>

class AppButton;
class QLabel;
class QVBoxLayout;

// The branch a new terminal is registered to. Opens with the first branch selected; a tap on a card
// selects it and "Continue" answers the selected id. Neither a click outside nor Escape closes it.
class SelectBranchDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int maxWidth = 520;

    SelectBranchDialog(QList<AuthBranchEntity> branches, QWidget *parent);

    // Opens it over the window of `context` and answers the chosen id, or nothing when the dialog
    // went away unanswered (its window closed).
    static QCoro::Task<std::optional<int>> show(QList<AuthBranchEntity> branches, QWidget *context);
    // The answer of a dialog already opened (with open()); it deletes itself once closed.
    static QCoro::Task<std::optional<int>> answerOf(SelectBranchDialog *dialog);

    std::optional<int> selectedId() const;
    void select(int index);

public slots:
    void reject() override {}

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void retranslate();
    void fitToWindow();

    QList<AuthBranchEntity> m_branches;
    QList<QWidget *> m_cards;
    QWidget *m_list = nullptr;
    int m_selected = 0;
    QLabel *m_title;
    QLabel *m_subtitle;
    AppButton *m_continue;
};
