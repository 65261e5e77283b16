/*
 * Reports the outcome of placing an order as one of three states and waits until it is
 * acknowledged. The state is fixed at construction and decides the icon, the accent colour, which
 * rows exist and which texts retranslate writes. Amounts and the order id are written once while
 * the card is built, and only captions, titles and fixed messages are set again on a language
 * switch. There is no answer to give, so show merely resumes when the dialog has closed.
 */
#include "presentation/order/dialogs/place_order_result_dialog.h"

#include "core/localization/s.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icon.h"
#include "presentation/order/dialogs/price_text.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int circleSize = 72;

// Failure leaves the switch and shares the return after it, so the function gives an icon name for
// whatever value comes in. accent() is built the same way and has to agree with it state by state.
QString iconFor(PlaceOrderResultDialog::State state)
{
    switch (state) {
    case PlaceOrderResultDialog::State::queued:
        return QStringLiteral("cloud_off");
    case PlaceOrderResultDialog::State::success:
        return QStringLiteral("check_circle");
    case PlaceOrderResultDialog::State::failure:
        break;
    }
    return AppIcons::error;
}

} // namespace

PlaceOrderResultDialog::PlaceOrderResultDialog(QWidget *parent, bool success, bool isQueued,
                                               std::optional<QString> message, std::optional<PlacedOrderEntity> order)
    : OrderDialog(parent), m_state(stateFor(success, isQueued)), m_message(std::move(message)), m_order(std::move(order))
{
    setObjectName(QStringLiteral("placeOrderResultDialog"));
    // A press outside the card or Escape does nothing here: the result has to be acknowledged with
    // the button, which closes through finish.
    setDismissible(false);
    // Reads m_state, which the initializer list has already set. The same colour then tints the
    // circle, the icon, the pill and the button.
    const QRgb color = accent();

    auto *circle = new QFrame(card());
    circle->setObjectName(QStringLiteral("orderResultIconCircle"));
    circle->setFixedSize(circleSize, circleSize);
    // A corner radius of half the side, 36 for 72, turns the square tile into a circle.
    circle->setStyleSheet(AppTheme::tintedTileStyleSheet(circle->objectName(), color, circleSize / 2));
    auto *circleLayout = new QHBoxLayout(circle);
    circleLayout->setContentsMargins(0, 0, 0, 0);
    auto *icon = new AppIcon(iconFor(m_state), 40, AppColors::color(color), circle);
    icon->setObjectName(QStringLiteral("orderResultIcon"));
    circleLayout->addWidget(icon, 0, Qt::AlignCenter);

    m_title = makeLabel(card(), QStringLiteral("orderResultTitle"), AppColors::textMain, 18, 700);
    m_title->setAlignment(Qt::AlignCenter);

    auto *layout = new QVBoxLayout(card());
    layout->setContentsMargins(24, 28, 24, 24);
    layout->setSpacing(12);
    layout->addWidget(circle, 0, Qt::AlignHCenter);
    layout->addWidget(m_title);
    // The label is made in this state only, so retranslate has to test the pointer before it
    // writes the text.
    if (m_state == State::queued) {
        m_queuedMessage = makeLabel(card(), QStringLiteral("orderResultQueuedMessage"), AppColors::textSecondary, 14);
        m_queuedMessage->setAlignment(Qt::AlignCenter);
        layout->addWidget(m_queuedMessage);
    }

    // Added to the card while still empty, which fixes its place. Rows added later still appear
    // above the failure message and the button.
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(10);
    layout->addSpacing(4);
    layout->addLayout(m_rows);

    // Status with its pill.
    m_pill = new QLabel(card());
    m_pill->setObjectName(QStringLiteral("orderResultStatusPill"));
    m_pill->setStyleSheet(QString(QStringLiteral("#orderResultStatusPill { background: %1; color: %2; border-radius: 12px;"
                                                 " padding: 0 12px; font-size: 12px; font-weight: 600; }"))
                              .arg(AppColors::css(AppColors::withOpacity(color, 0.12)), AppColors::css(color)));
    m_pill->setFixedHeight(24);
    m_statusCaption = makeLabel(card(), QStringLiteral("orderResultStatusCaption"), AppColors::textSecondary, 14);
    // Captions share a line with a value and a stretch, so they stay on one line instead of
    // wrapping.
    m_statusCaption->setWordWrap(false);
    auto *statusRow = new QHBoxLayout;
    statusRow->addWidget(m_statusCaption);
    statusRow->addStretch(1);
    statusRow->addWidget(m_pill);
    m_rows->addLayout(statusRow);

    // The id row depends only on there being an id, so a failed order that has one shows it too.
    // An id of 17 reads as #17.
    if (m_order && !m_order->id.isEmpty()) {
        m_orderCaption = addRow(QStringLiteral("orderResultOrderId"), QString(u'#' + m_order->id), 14, 600);
    }
    // A failed order shows no amounts, even when the order came with them.
    if (m_order && m_state != State::failure) {
        // Subtotal and discount get a row only when above zero, while the total is shown even at
        // zero. With a subtotal of 10, no discount and a total of 10 there are two rows.
        if (PriceText::isAboveZero(m_order->subtotal)) {
            m_subtotalCaption =
                addRow(QStringLiteral("orderResultSubtotal"), PriceText::orderAmount(m_order->subtotal), 14, 500);
        }
        if (PriceText::isAboveZero(m_order->discountAmount)) {
            // The amount is held as a positive number, so the minus sign is put in front for
            // display only.
            m_discountCaption = addRow(QStringLiteral("orderResultDiscount"),
                                       QString(u'-' + PriceText::orderAmount(m_order->discountAmount)), 14, 500);
        }
        m_totalCaption = addRow(QStringLiteral("orderResultTotal"), PriceText::orderAmount(m_order->total), 18, 700);
        // addRow gives every caption the small secondary style. This one is restyled to match the
        // size, weight and colour of its value.
        m_totalCaption->setStyleSheet(AppTheme::labelStyleSheet(AppColors::textMain, 18, 700));
    }
    // The message is used for a failure only. In the other states one that was passed in is not
    // shown.
    if (m_state == State::failure && m_message && !m_message->isEmpty()) {
        m_failureMessage = makeLabel(card(), QStringLiteral("orderResultMessage"), AppColors::textSecondary, 14);
        m_failureMessage->setAlignment(Qt::AlignCenter);
        m_failureMessage->setText(*m_message);
        layout->addWidget(m_failureMessage);
    }

    m_ok = makeButton(card(), QStringLiteral("orderResultOk"), true, color, 48);
    layout->addSpacing(8);
    layout->addWidget(m_ok);
    // With the focus already set, takeKeyboard leaves it here when the dialog opens.
    m_ok->setFocus();
    connect(m_ok, &QPushButton::clicked, this, [this] { finish(QDialog::Accepted); });
    setPrimaryButton(m_ok);
    retranslate();
}

QCoro::Task<void> PlaceOrderResultDialog::show(QWidget *context, bool success, bool isQueued,
                                               std::optional<QString> message, std::optional<PlacedOrderEntity> order)
{
    auto *dialog = new PlaceOrderResultDialog(hostFor(context), success, isQueued, std::move(message), std::move(order));
    // The same steps as presentOrderDialog, but with no answer to read. The guard turns null if
    // the dialog is destroyed with its window during the wait, and the deletion below is then
    // skipped.
    QPointer<PlaceOrderResultDialog> guard(dialog);
    dialog->open();
    const std::optional<int> code = co_await awaitDialogResult(dialog);
    Q_UNUSED(code);
    if (guard)
        guard->deleteLater();
}

PlaceOrderResultDialog::State PlaceOrderResultDialog::stateFor(bool success, bool isQueued)
{
    // Queued wins over the success flag: success true with isQueued true is still shown as queued.
    if (isQueued)
        return State::queued;
    return success ? State::success : State::failure;
}

QRgb PlaceOrderResultDialog::accent() const
{
    switch (m_state) {
    case State::queued:
        return AppColors::warning;
    case State::success:
        return AppColors::success;
    case State::failure:
        break;
    }
    return AppColors::error;
}

// Returns the caption, not the value, because the caption is what retranslate must reach later.
// The object names follow from one another: orderResultTotal names the value and
// orderResultTotalCaption its caption. m_rows must exist before the first call.
QLabel *PlaceOrderResultDialog::addRow(const QString &objectName, const QString &value, int valueSize, int valueWeight)
{
    QLabel *caption = makeLabel(card(), QString(objectName + u"Caption"), AppColors::textSecondary, 14);
    caption->setWordWrap(false);
    QLabel *valueLabel = makeLabel(card(), objectName, AppColors::textMain, valueSize, valueWeight);
    valueLabel->setWordWrap(false);
    valueLabel->setText(value);
    auto *row = new QHBoxLayout;
    row->addWidget(caption);
    row->addStretch(1);
    row->addWidget(valueLabel);
    m_rows->addLayout(row);
    return caption;
}

void PlaceOrderResultDialog::retranslate()
{
    // Has no default case, so a state added later needs its own title and pill text here, or both
    // labels stay empty.
    switch (m_state) {
    case State::queued:
        m_title->setText(S::orderPlaceOrderQueuedTitle());
        m_pill->setText(S::orderResultStatusQueued());
        break;
    case State::success:
        m_title->setText(S::orderPlaceOrderSuccess());
        m_pill->setText(S::orderResultStatusSuccess());
        break;
    case State::failure:
        m_title->setText(S::orderPlaceOrderFailureTitle());
        m_pill->setText(S::orderResultStatusFailed());
        break;
    }
    if (m_queuedMessage)
        m_queuedMessage->setText(S::orderPlaceOrderQueuedMessage());
    m_statusCaption->setText(S::orderResultStatus());
    // These captions exist only if the constructor added their row. A queued result without an
    // order, for example, has none of the four.
    if (m_orderCaption)
        m_orderCaption->setText(S::orderResultOrderId());
    if (m_subtotalCaption)
        m_subtotalCaption->setText(S::orderSubtotal());
    if (m_discountCaption)
        m_discountCaption->setText(S::orderDiscount());
    if (m_totalCaption)
        m_totalCaption->setText(S::orderTotal());
    m_ok->setText(S::alertOk());
}
