/*
 * Offers the payment methods as a column of cards, one of them highlighted, and hands back the
 * chosen one. The selected id is the single source of truth: a click on a card sets it through
 * select, and refreshCards then restyles all cards from it. Continue runs confirm, which looks the
 * id up in the dialog's own list of methods and stores that method as the answer before closing;
 * cancelling leaves the answer empty.
 */
#include "presentation/order/dialogs/select_payment_method_dialog.h"

#include "core/localization/s.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icon.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Fills the placeholders in order: background, border width, border colour, hover background. A
// selected card gets an 8 % primary tint, a 2px primary border and a 12 % tint on hover; the
// others are white with a 1px border.
QString cardSheet(bool selected)
{
    // The selectors name the card itself, so the border and background do not spread to the label
    // and icon inside it.
    const QString base = QStringLiteral(
        "QPushButton#paymentMethodOption { text-align: left; border-radius: 12px; padding: 0; background: %1;"
        " border: %2 solid %3; }"
        "QPushButton#paymentMethodOption:hover { background: %4; }");
    if (selected) {
        return QString(base).arg(AppColors::css(AppColors::withOpacity(AppColors::primary, 0.08)), QStringLiteral("2px"),
                                 AppColors::css(AppColors::primary),
                                 AppColors::css(AppColors::withOpacity(AppColors::primary, 0.12)));
    }
    return QString(base).arg(QStringLiteral("white"), QStringLiteral("1px"), AppColors::css(AppColors::border),
                             AppColors::css(AppColors::inkOverlay(AppColors::Ink::hover)));
}

} // namespace

SelectPaymentMethodDialog::SelectPaymentMethodDialog(QWidget *parent, QList<PaymentMethodEntity> methods)
    : OrderDialog(parent), m_methods(std::move(methods)),
      m_title(makeLabel(card(), QStringLiteral("paymentMethodTitle"), AppColors::textMain, 20, 700)),
      m_subtitle(makeLabel(card(), QStringLiteral("paymentMethodSubtitle"), AppColors::textSecondary, 14)),
      m_cancel(makeButton(card(), QStringLiteral("paymentMethodCancel"), false)),
      m_continue(makeButton(card(), QStringLiteral("paymentMethodContinue"), true))
{
    setObjectName(QStringLiteral("selectPaymentMethodDialog"));
    // With an empty list nothing is selected, and confirm then does nothing.
    if (!m_methods.isEmpty())
        m_selectedId = m_methods.constFirst().id;

    auto *body = new QWidget;
    auto *list = new QVBoxLayout(body);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(10);
    for (const PaymentMethodEntity &method : std::as_const(m_methods)) {
        auto *option = new QPushButton(body);
        option->setObjectName(QStringLiteral("paymentMethodOption"));
        // Ties the card to its method, so refreshCards can tell from the button alone whether it
        // is the selected one.
        option->setProperty("methodId", method.id);
        // Push buttons in a QDialog are auto-default, so a focused card would otherwise become the
        // button that Enter presses.
        option->setAutoDefault(false);
        option->setCursor(Qt::PointingHandCursor);
        option->setMinimumHeight(56);
        option->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The visible name sits in a child label and the button's own text is empty, so assistive
        // tools need the name set here.
        option->setAccessibleName(method.name);
        auto *name = new QLabel(method.name, option);
        name->setObjectName(QStringLiteral("paymentMethodName"));
        // Mouse events over the name go to the card below, so a click on the text selects the
        // method too.
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *check = new AppIcon(QStringLiteral("check_circle"), 22, AppColors::color(AppColors::primary), option);
        check->setObjectName(QStringLiteral("paymentMethodCheck"));
        check->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The hidden check mark keeps its space, so the name's width does not change when the
        // selection moves.
        QSizePolicy keepRoom = check->sizePolicy();
        keepRoom.setRetainSizeWhenHidden(true);
        check->setSizePolicy(keepRoom);
        auto *row = new QHBoxLayout(option);
        row->setContentsMargins(16, 12, 16, 12);
        row->addWidget(name, 1);
        row->addWidget(check);
        // The id is captured by value because `method` refers to the loop's element, while the
        // click comes long after the loop.
        connect(option, &QPushButton::clicked, this, [this, id = method.id] { select(id); });
        list->addWidget(option);
        m_cards.append(option);
    }
    auto *scroll = new DialogScrollArea(card());
    scroll->setWidget(body);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_continue);

    auto *layout = new QVBoxLayout(card());
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(8);
    layout->addWidget(m_title);
    layout->addWidget(m_subtitle);
    layout->addSpacing(10);
    layout->addWidget(scroll, 1);
    layout->addSpacing(10);
    layout->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, [this] { finish(QDialog::Rejected); });
    connect(m_continue, &QPushButton::clicked, this, &SelectPaymentMethodDialog::confirm);
    setPrimaryButton(m_continue);
    // Needs the finished list of cards; until this call none has its style and all check marks are
    // unhidden.
    refreshCards();
    retranslate();
    // Focus starts on the first card, the one that is selected at the start.
    if (!m_cards.isEmpty())
        m_cards.constFirst()->setFocus();
}

QCoro::Task<std::optional<PaymentMethodEntity>> SelectPaymentMethodDialog::show(QWidget *context,
                                                                                QList<PaymentMethodEntity> methods)
{
    if (methods.isEmpty())
        co_return std::nullopt;
    auto *dialog = new SelectPaymentMethodDialog(hostFor(context), std::move(methods));
    const std::optional<PaymentMethodEntity> answer = co_await presentOrderDialog(dialog);
    co_return answer;
}

// Does not check the id. An unknown one leaves all cards unhighlighted, and confirm then finds no
// method and keeps the dialog open.
void SelectPaymentMethodDialog::select(int methodId)
{
    m_selectedId = methodId;
    refreshCards();
}

void SelectPaymentMethodDialog::confirm()
{
    if (!m_selectedId)
        return;
    // Takes the first match. If two methods shared an id, both cards would be highlighted and the
    // earlier one would be the answer.
    const auto found = std::find_if(m_methods.cbegin(), m_methods.cend(),
                                    [&](const PaymentMethodEntity &method) { return method.id == *m_selectedId; });
    if (found == m_methods.cend())
        return;
    // Copied before finish, so that the answer is in place when the dialog closes.
    m_answer = *found;
    finish(QDialog::Accepted);
}

QSize SelectPaymentMethodDialog::maximumCardSize(QSize area) const
{
    // Up to 85 % of the window's height.
    const int windowHeight = area.height() + 2 * inset;
    // Rounded down so the card never exceeds the share: a window height of 701 gives 595.85 and so
    // 595.
    return {420, static_cast<int>(std::floor(windowHeight * 0.85))};
}

// Goes over all cards rather than just the old and the new one, so the result depends only on
// m_selectedId and not on what was shown before.
void SelectPaymentMethodDialog::refreshCards()
{
    for (QPushButton *option : std::as_const(m_cards)) {
        const bool selected = m_selectedId && option->property("methodId").toInt() == *m_selectedId;
        option->setStyleSheet(cardSheet(selected));
        if (auto *name = option->findChild<QLabel *>(QStringLiteral("paymentMethodName")))
            name->setStyleSheet(AppTheme::labelStyleSheet(selected ? AppColors::primary : AppColors::textMain, 16, 600));
        if (auto *check = option->findChild<AppIcon *>(QStringLiteral("paymentMethodCheck")))
            check->setVisible(selected);
    }
}

// The method names are not set here: they come from the entities, were written once in the
// constructor and do not follow the language.
void SelectPaymentMethodDialog::retranslate()
{
    m_title->setText(S::orderPaymentMethodTitle());
    m_subtitle->setText(S::orderPaymentMethodSubtitle());
    m_cancel->setText(S::alertCancel());
    m_continue->setText(S::orderPaymentMethodConfirm());
}
