#pragma once

#include <QWidget>

class QScrollArea;
class QVBoxLayout;

// The page of the sign-in screens: a centred, scrollable form column at most 420 wide and, from
// 900 px of width up, a decorative panel with the logo beside it (46 : 54 of the width).
class AuthPageFrame : public QWidget
{
    Q_OBJECT
public:
    static constexpr int breakpoint = 900;
    static constexpr int formMaxWidth = 420;

    explicit AuthPageFrame(QWidget *parent = nullptr);

    // Where the screen puts its form, top to bottom.
    QVBoxLayout *formLayout() const { return m_form; }
    bool isPanelShown() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyBreakpoint();
    void fitColumn();

    QScrollArea *m_scroll;
    QWidget *m_panel;
    QWidget *m_column = nullptr;
    QVBoxLayout *m_form;
};
