/*
 * Gives the order dialogs their common frame: it covers the host window, paints the dimming,
 * centres a card and steers keys and presses. Subclasses fill the card and close through finish,
 * while dismissal by the user goes through reject, which may refuse. The card's place is worked
 * out again on show, on resize and when its content asks for a new layout, with scroll areas told
 * their width before the height is measured. Keys outside text fields pass through the scan buffer
 * first, and only what it does not claim can press the primary button.
 */
#include "presentation/order/dialogs/order_dialog.h"

#include "core/routing/app_navigator.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "core/widgets/modal_layers.h"
#include "core/widgets/pos_key_scope.h"

#include <QAbstractSpinBox>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Kept in a function so it is built on first use, whatever the order in which static objects start
// up.
OrderDialog::ScanSink &scanSink()
{
    static OrderDialog::ScanSink sink;
    return sink;
}

// Tells whether the focused widget does its own typing. A null widget counts as no text field, so
// with no focus the keys still go through the scan check.
bool isTextField(const QWidget *widget)
{
    return widget && (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
                      || qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QTextEdit *>(widget));
}

} // namespace

void OrderDialog::setScanSink(ScanSink sink)
{
    scanSink() = std::move(sink);
}

OrderDialog::OrderDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_card(new QFrame(this))
{
    setModal(true);
    // Drawn inside the window it covers: a window of its own would be painted black where no
    // compositor blends it.
    ModalLayers::adopt(this, parent);
    setAttribute(Qt::WA_TranslucentBackground);
    m_card->setObjectName(QStringLiteral("orderDialogCard"));
    m_card->setStyleSheet(AppTheme::cardStyleSheet(m_card->objectName(), 16));
    // The card reports its layout requests through this filter, and the parent below reports its
    // moves and resizes. Without them the card would keep a stale size and the dimming would not
    // follow the window.
    m_card->installEventFilter(this);
    if (parentWidget())
        parentWidget()->installEventFilter(this);
    coverHost();
}

QWidget *OrderDialog::hostFor(QWidget *context)
{
    if (context)
        return context->window();
    if (AppNavigator *navigator = AppNavigator::root())
        return navigator->view()->window();
    return nullptr;
}

void OrderDialog::setPrimaryButton(QPushButton *button)
{
    m_primary = button;
}

QPushButton *OrderDialog::primaryButton() const
{
    return m_primary;
}

void OrderDialog::reject()
{
    // finish sets the second flag, so a dialog the user cannot dismiss can still be closed by its
    // own buttons.
    if (m_dismissible || m_closingByCode)
        QDialog::reject();
}

QSize OrderDialog::maximumCardSize(QSize area) const
{
    return {420, area.height()};
}

void OrderDialog::finish(int code)
{
    // Cleared again after done(), so a dialog opened once more still refuses Escape if it is not
    // dismissible. The dialog has to outlive done() for that, which is why presentOrderDialog
    // deletes it with deleteLater.
    m_closingByCode = true;
    done(code);
    m_closingByCode = false;
}

QToolButton *OrderDialog::makeCloseButton(QWidget *parent, const QString &objectName)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setFont(AppIcons::font(20));
    button->setText(AppIcons::close);
    button->setFixedSize(32, 32);
    button->setStyleSheet(AppTheme::iconButtonStyleSheet());
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QLabel *OrderDialog::makeLabel(QWidget *parent, const QString &objectName, QRgb color, int pixelSize, int weight)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    // Labels wrap unless told otherwise, so their height depends on the card's width. Rows that
    // must stay on one line turn this off afterwards.
    label->setWordWrap(true);
    label->setStyleSheet(AppTheme::labelStyleSheet(color, pixelSize, weight));
    return label;
}

void OrderDialog::layOutFormCard(QLabel *title, QLabel *subtitle, const QList<QWidget *> &fields, QPushButton *cancel,
                                 QPushButton *action)
{
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(action);

    // Installs the card's only layout, so a dialog calls this once and must not give the card
    // another layout.
    auto *layout = new QVBoxLayout(card());
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(8);
    layout->addWidget(title);
    layout->addWidget(subtitle);
    layout->addSpacing(12);
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            layout->addSpacing(4);
        layout->addWidget(fields.at(i));
    }
    layout->addSpacing(12);
    layout->addLayout(buttons);
    // Goes through finish rather than reject, so Cancel works even when the dialog is not
    // dismissible.
    connect(cancel, &QPushButton::clicked, this, [this] { finish(QDialog::Rejected); });
    setPrimaryButton(action);
}

QPushButton *OrderDialog::makeButton(QWidget *parent, const QString &objectName, bool filled, QRgb accent, int height)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(objectName);
    // Qt makes push buttons in a dialog auto-default, and QDialog would then press one on Enter by
    // itself.
    button->setAutoDefault(false);
    AppTheme::styleButton(button, filled ? AppTheme::ButtonKind::filled : AppTheme::ButtonKind::outlined, accent, height);
    return button;
}

void OrderDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

bool OrderDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Neither branch consumes the event: the card and the host still handle it as usual.
    if (watched == m_card && event->type() == QEvent::LayoutRequest)
        placeCard();
    else if (watched == parentWidget() && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        coverHost();
    return QDialog::eventFilter(watched, event);
}

void OrderDialog::keyPressEvent(QKeyEvent *event)
{
    // Keys that come as fast as a scanner sends them are a scan, not an answer: the code goes to the
    // cart's keeping and its Enter confirms nothing. A field's own typing is left to the field.
    if (!isTextField(focusWidget())) {
        // What was typed before a pause is no scan: dropped, as the dialog always dropped keys.
        const qint64 now = PosKeyScope::monotonicMs();
        m_scan.flushIfStale(now);
        const PosKeyEvent key = PosKeyScope::toPosKeyEvent(*event);
        const BarcodeWedgeStep step = m_scan.handle(key, now);
        if (step.code) {
            // Calling an empty std::function throws, so the sink is tested first. With no sink set
            // the code is dropped, but its Enter is still used up.
            if (scanSink())
                scanSink()(*step.code);
            event->accept();
            return;
        }
        // A character is swallowed as ever; an Enter after too few quick characters is a person's.
        if (step.handled && !BarcodeWedgeBuffer::isTerminator(key.key)) {
            event->accept();
            return;
        }
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the number pad carries the keypad modifier. Taking it out makes that key count as a
    // plain Enter, while Shift or Ctrl with Enter still goes the other way.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
    if (!enter || modifiers != Qt::NoModifier) {
        QDialog::keyPressEvent(event); // Escape rejects, which only a dismissible dialog heeds
        // Keys end here: none may reach the screen under the dialog.
        event->accept();
        return;
    }
    event->accept();
    // A text field passes on the Enter it has already acted on (submit, next field): not again here.
    if (!isTextField(focusWidget()) && m_primary && m_primary->isVisible() && m_primary->isEnabled())
        m_primary->click();
}

void OrderDialog::mousePressEvent(QMouseEvent *event)
{
    // The card is a direct child, so its geometry and the press position are in the same
    // coordinates. A press inside the card that no child took ends here too and must not dismiss.
    if (!m_card->geometry().contains(event->position().toPoint())) {
        event->accept();
        reject();
        return;
    }
    QDialog::mousePressEvent(event);
}

void OrderDialog::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.fillRect(rect(), AppColors::barrier());
}

void OrderDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    placeCard();
}

void OrderDialog::showEvent(QShowEvent *event)
{
    // The size is settled before the card is placed. placeCard is then called outright, since
    // showing at an unchanged size need not bring a resize event.
    coverHost();
    QDialog::showEvent(event);
    placeCard();
    takeKeyboard();
    // Once more after the window is really up: some window systems drop a request made before.
    QMetaObject::invokeMethod(this, &OrderDialog::takeKeyboard, Qt::QueuedConnection);
}

void OrderDialog::takeKeyboard()
{
    if (!isVisible())
        return;
    // Without a window manager nobody activates a new window, and the keys would stay with the one below.
    // A layer inside the window was raised as it showed; raising it again would bury the popups
    // kept above it.
    if (isWindow())
        raise();
    window()->activateWindow();
    QWidget *focus = focusWidget();
    // A field the subclass focused in its constructor keeps the focus. Otherwise the primary
    // button gets it, or the dialog itself when that button is missing or disabled, so that keys
    // still arrive here.
    if (!focus || !isAncestorOf(focus)) {
        if (m_primary && m_primary->isEnabled())
            m_primary->setFocus(Qt::ActiveWindowFocusReason);
        else
            setFocus(Qt::ActiveWindowFocusReason);
    }
}

void OrderDialog::coverHost()
{
    if (QWidget *host = parentWidget()) {
        // A window is placed in screen coordinates, but a layer inside its host in the host's own,
        // where the area starts at 0, 0.
        setGeometry(isWindow() ? host->window()->geometry() : host->rect());
    } else if (QScreen *screen = QGuiApplication::primaryScreen()) {
        setGeometry(screen->availableGeometry());
    }
}

void OrderDialog::placeCard()
{
    // In a window of 800 by 600 the insets leave 752 by 552. With the default limit the card is
    // 420 wide and starts at x 190; a natural height of 300 puts it at y 150. A window smaller
    // than the insets gives an area of zero, not a negative one.
    const QSize area = rect().size().shrunkBy(QMargins(inset, inset, inset, inset)).expandedTo(QSize(0, 0));
    const QSize limit = maximumCardSize(area).boundedTo(area);
    const int width = std::max(0, limit.width());
    // This must come before the card is measured: the scroll areas' hints depend on the width they
    // expect, and the card's height is built from those hints.
    if (QLayout *layout = m_card->layout()) {
        const QMargins margins = layout->contentsMargins();
        for (DialogScrollArea *scroll : m_card->findChildren<DialogScrollArea *>())
            scroll->setExpectedWidth(width - margins.left() - margins.right());
    }
    int natural = m_card->hasHeightForWidth() ? m_card->heightForWidth(width) : m_card->sizeHint().height();
    if (cardFillsMaximumHeight())
        natural = limit.height();
    // std::clamp needs its upper bound to be no less than its lower one, hence the floor of zero.
    // Content taller than the limit is left to a scroll area in the card.
    const int height = std::clamp(natural, 0, std::max(0, limit.height()));
    const QRect geometry(QPoint((this->width() - width) / 2, (this->height() - height) / 2), QSize(width, height));
    if (m_card->geometry() != geometry)
        m_card->setGeometry(geometry);
}

DialogScrollArea::DialogScrollArea(QWidget *parent) : QScrollArea(parent)
{
    // The content is resized with the viewport, so it takes the area's width and wraps there. That
    // matters because the horizontal bar is switched off below.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"
                                 "QScrollArea > QWidget > QWidget { background: transparent; }"));
    verticalScrollBar()->setStyleSheet(
        QString(QStringLiteral("QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }"
                               "QScrollBar::handle:vertical { background: %1; border-radius: 4px; min-height: 28px; }"
                               "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                               "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"))
            .arg(AppColors::css(AppColors::withOpacity(AppColors::textSecondary, 0.35))));
}

bool DialogScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    // Content that grew or shrank changes what the area asks for; the card must hear of it.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

QSize DialogScrollArea::sizeHint() const
{
    // The base hint is capped by a size taken from the font, so it serves only while there is no
    // content. Past this point the content's full height is reported.
    if (!widget())
        return QScrollArea::sizeHint();
    const QSize content = widget()->sizeHint();
    int height = content.height();
    // The expected width starts at -1, so before the first placeCard the plain hint is used.
    // Afterwards wrapping content is measured at the width it will really get.
    if (m_expectedWidth > 0 && widget()->hasHeightForWidth())
        height = widget()->heightForWidth(m_expectedWidth);
    return {content.width() + verticalScrollBar()->sizeHint().width(), height};
}

void DialogScrollArea::setExpectedWidth(int width)
{
    // updateGeometry makes the card ask for a new layout, which leads back to placeCard and to
    // this method. Stopping at an unchanged width ends that circle.
    if (width == m_expectedWidth)
        return;
    m_expectedWidth = width;
    updateGeometry();
}

QSize DialogScrollArea::minimumSizeHint() const
{
    // Lets the card's layout squeeze the area below its content's height, which is when scrolling
    // begins. A larger minimum would push the rows under it past the card's limit.
    return {0, 0};
}
