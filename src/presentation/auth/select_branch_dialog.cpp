/*
 * Builds a modal card with one tappable entry per branch and hands the chosen id to a waiting
 * coroutine. A tap calls select(), which moves the highlight and the stored index; "Continue"
 * accepts the dialog, and answerOf() then reads the id behind that index. Cards and branches share
 * the same indexes, so the two lists must stay in step. The size follows the window the card lies
 * over, both when it is shown and when that window is resized.
 */
#include "presentation/auth/select_branch_dialog.h"

#include "core/localization/s.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/dialog_result.h"
#include "core/widgets/modal_layers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// One branch of the list; the selected one is tinted, outlined in the brand colour and checked.
class BranchOptionCard : public QFrame
{
public:
    // The card doesn't know its index or the dialog: it only runs onTap. It starts unselected, and
    // the dialog highlights one card once all of them exist.
    BranchOptionCard(const AuthBranchEntity &branch, std::function<void()> onTap, QWidget *parent)
        : QFrame(parent), m_onTap(std::move(onTap)), m_name(new QLabel(branch.name, this)),
          m_check(new AppIcon(QStringLiteral("check_circle"), 22, AppColors::color(AppColors::primary), this))
    {
        setObjectName(QStringLiteral("selectBranchCard"));
        setProperty("branchId", branch.id);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(56);
        m_name->setObjectName(QStringLiteral("selectBranchCardName"));
        m_name->setWordWrap(true);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(16, 10, 16, 10);
        layout->addWidget(m_name, 1);
        layout->addWidget(m_check, 0, Qt::AlignVCenter);
        setSelected(false);
    }

    // The "selected" property, the check icon and both style sheets change together here, so a
    // card cannot show half of a state.
    void setSelected(bool selected)
    {
        setProperty("selected", selected);
        m_check->setVisible(selected);
        const QString sheet = selected
            ? QString(QStringLiteral("#selectBranchCard { background: %1; border: 2px solid %2; border-radius: 12px; }"))
                  .arg(AppColors::css(AppColors::withOpacity(AppColors::primary, 0.08)), AppColors::css(AppColors::primary))
            : QString(QStringLiteral("#selectBranchCard { background: white; border: 1px solid %1; border-radius: 12px; }"))
                  .arg(AppColors::css(AppColors::border));
        setStyleSheet(sheet);
        m_name->setStyleSheet(
            AppTheme::labelStyleSheet(selected ? AppColors::primary : AppColors::textSecondary, 15, selected ? 600 : 500));
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A press that is dragged off the card and released outside it doesn't count as a tap,
        // which gives the cashier a way to back out.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
        QFrame::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_onTap;
    QLabel *m_name;
    AppIcon *m_check;
};

} // namespace

SelectBranchDialog::SelectBranchDialog(QList<AuthBranchEntity> branches, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_branches(std::move(branches)),
      m_title(new QLabel(this)), m_subtitle(new QLabel(this)),
      m_continue(new AppButton({}, [this] { accept(); }, AppButtonVariant::primary, 52, this))
{
    setObjectName(QStringLiteral("selectBranchDialog"));
    setModal(true);
    // A card inside the window it is opened over (a modal layer of it), not a window of its own.
    ModalLayers::adopt(this, parent);
    setStyleSheet(AppTheme::cardStyleSheet(objectName(), 16));

    m_title->setObjectName(QStringLiteral("selectBranchTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    m_title->setStyleSheet(AppTheme::labelStyleSheet(AppColors::textMain, 20, 700));
    m_subtitle->setObjectName(QStringLiteral("selectBranchSubtitle"));
    m_subtitle->setAlignment(Qt::AlignCenter);
    m_subtitle->setWordWrap(true);
    m_subtitle->setStyleSheet(AppTheme::labelStyleSheet(AppColors::textSecondary, 14));
    m_continue->setObjectName(QStringLiteral("selectBranchContinue"));
    // Enter answers with the selected branch.
    m_continue->setDefault(true);
    // Keyboard focus starts on the button, not on the list.
    m_continue->setFocus();

    auto *list = new QWidget;
    m_list = list;
    list->setObjectName(QStringLiteral("selectBranchList"));
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 8, 0);
    listLayout->setSpacing(12);
    for (int i = 0; i < m_branches.size(); ++i) {
        // The card captures its index, not its branch, so m_cards must be filled in the order of
        // m_branches.
        auto *card = new BranchOptionCard(m_branches.at(i), [this, i] { select(i); }, list);
        listLayout->addWidget(card);
        m_cards.append(card);
    }
    listLayout->addStretch(1);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("selectBranchScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The list was made without a parent; from here the scroll area owns and deletes it.
    scroll->setWidget(list);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(8);
    layout->addWidget(m_title);
    layout->addWidget(m_subtitle);
    layout->addSpacing(12);
    layout->addWidget(scroll, 1);
    layout->addSpacing(12);
    layout->addWidget(m_continue);

    // With no branches this does nothing: select() refuses index 0, and selectedId() then answers
    // nothing although m_selected is 0.
    select(0);
    retranslate();
    // As a layer inside the parent the card gets no resize of its own when the parent changes, so
    // it watches the parent's events. A dialog that is a real window doesn't need this.
    if (!isWindow())
        parentWidget()->installEventFilter(this);
}

// Refits only while visible, because showEvent() fits the card anyway. The event is passed on
// unconsumed, so the parent still handles its own resize.
bool SelectBranchDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && !isWindow() && isVisible())
        fitToWindow();
    return QDialog::eventFilter(watched, event);
}

QCoro::Task<std::optional<int>> SelectBranchDialog::show(QList<AuthBranchEntity> branches, QWidget *context)
{
    // Without a context the dialog has no parent and fitToWindow() falls back to a fixed room.
    auto *dialog = new SelectBranchDialog(std::move(branches), context ? context->window() : nullptr);
    dialog->open();
    const std::optional<int> id = co_await answerOf(dialog);
    co_return id;
}

// Waits for the dialog to end and turns its result into an id. The caller must not use the pointer
// afterwards, since closing deletes the dialog.
QCoro::Task<std::optional<int>> SelectBranchDialog::answerOf(SelectBranchDialog *dialog)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Taken when "Continue" is pressed: the dialog may be gone by the time the waiting resumes.
    auto chosen = std::make_shared<std::optional<int>>();
    connect(dialog, &QDialog::accepted, dialog, [dialog, chosen] { *chosen = dialog->selectedId(); });
    const std::optional<int> code = co_await awaitDialogResult(dialog);
    // Anything but Accepted, including no code at all, means that nobody pressed "Continue".
    if (code != QDialog::Accepted)
        co_return std::nullopt;
    co_return std::optional<int>(*chosen);
}

// The range check covers an empty branch list, where no index is valid.
std::optional<int> SelectBranchDialog::selectedId() const
{
    if (m_selected < 0 || m_selected >= m_branches.size())
        return std::nullopt;
    return m_branches.at(m_selected).id;
}

// An index out of range leaves the current selection as it was. Otherwise every card is set again,
// which keeps exactly one highlighted.
void SelectBranchDialog::select(int index)
{
    if (index < 0 || index >= m_cards.size())
        return;
    m_selected = index;
    for (int i = 0; i < m_cards.size(); ++i)
        static_cast<BranchOptionCard *>(m_cards.at(i))->setSelected(i == index);
}

void SelectBranchDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void SelectBranchDialog::showEvent(QShowEvent *event)
{
    // The size is settled before the base class handles the event, so the card doesn't appear at a
    // default size first.
    fitToWindow();
    QDialog::showEvent(event);
}

void SelectBranchDialog::retranslate()
{
    m_title->setText(S::selectBranchTitle());
    setWindowTitle(S::selectBranchTitle());
    m_subtitle->setText(S::selectBranchSubtitle());
    m_continue->setLabel(S::selectBranchContinue());
}

// Width is the window's less 48, held between 280 and 520; height is at most 85 percent of the
// window's. A 1024 by 768 window gives 520 wide and at most 652 high (65280 / 100, rounded down);
// a window 300 wide gives 280, as 252 is below the minimum.
void SelectBranchDialog::fitToWindow()
{
    const QWidget *window = parentWidget() ? parentWidget()->window() : nullptr;
    const QSize room = window ? window->size() : QSize(maxWidth + 48, 800);
    const int width = std::min(maxWidth, std::max(280, room.width() - 48));
    const int maxHeight = room.height() * 85 / 100;
    setFixedWidth(width);
    setMaximumHeight(maxHeight);
    // Tall enough for every card when the window allows it; the list scrolls otherwise.
    const int chrome = 24 + 24 + m_title->sizeHint().height() + m_subtitle->sizeHint().height() + 8 * 2 + 12 * 2
                       + m_continue->height();
    resize(width, std::min(maxHeight, chrome + m_list->sizeHint().height() + 8));
    // A real window is placed in screen coordinates, so the parent window's geometry is used; a
    // layer is placed inside the parent, so its rect, which starts at 0,0, is used instead.
    if (window)
        move(isWindow() ? window->geometry().center() - rect().center() : window->rect().center() - rect().center());
}
