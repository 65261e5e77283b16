#include "presentation/order/cart_panel/cart_product_search_field.h"

#include "presentation/order/dialogs/order_dialog.h"

#include "core/localization/app_language.h"
#include "core/localization/s.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/pos_key_scope.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int searchFieldHeight = 44;
constexpr int suggestionRowHeight = 36;


QString fieldStyleSheet()
{
    return QString(QStringLiteral(
                       "QLineEdit { background: white; color: %1; border: 1px solid %2; border-radius: 10px; padding: 0 12px; }"
                       "QLineEdit:hover { border-color: %3; }"
                       "QLineEdit:focus { border: 1.5px solid %4; }"))
        .arg(AppColors::css(AppColors::textMain), AppColors::css(AppColors::border),
             AppColors::css(AppColors::orderHoverBorder()), AppColors::css(AppColors::primary));
}

QString suggestionsStyleSheet()
{
    return QString(QStringLiteral(
                       "QListWidget { background: white; border: 1px solid %1; border-radius: 10px; padding: 2px; }"
                       "QListWidget::item { padding: 0 10px; border-radius: 8px; color: %2; }"
                       "QListWidget::item:hover { background: %3; }"))
        .arg(AppColors::css(AppColors::border), AppColors::css(AppColors::textMain),
             AppColors::css(AppColors::inkOverlay(AppColors::Ink::hover)));
}

// A scanner sends plain (or shifted) characters. Keys held with Control, Alt or Meta are someone's
// shortcut (Ctrl+1 … Ctrl+8, Ctrl+Delete) and must reach the key bindings; Control and Alt together
// are AltGr on Windows, which types ordinary characters.
bool isShortcutChord(Qt::KeyboardModifiers modifiers)
{
    const bool control = modifiers.testFlag(Qt::ControlModifier);
    const bool alt = modifiers.testFlag(Qt::AltModifier);
    if (control && alt)
        return false;
    return control || alt || modifiers.testFlag(Qt::MetaModifier);
}

PosKeyEvent scannerKeyEvent(const QKeyEvent &event)
{
    PosKeyEvent pos = PosKeyScope::toPosKeyEvent(event);
    // Some platforms report Delete as the character U+007F; it is an editing key, not a code character.
    if (pos.character && pos.character->contains(QChar(0x7f)))
        pos.character.reset();
    return pos;
}
} // namespace

CartProductSearchField::CartProductSearchField(QWidget *parent)
    : QWidget(parent),
      m_input(new QLineEdit(this)),
      m_suggestions(new QListWidget(this)),
      m_buffer(BarcodeWedgeBuffer::Config{100, 3, 256, {QStringLiteral("0")}}),
      m_clock(&PosKeyScope::monotonicMs)
{
    setObjectName(QStringLiteral("cartProductSearchField"));
    m_input->setObjectName(QStringLiteral("cartSearchInput"));
    m_input->setFixedHeight(searchFieldHeight);
    m_input->setFont(AppTheme::font(14));
    m_input->setStyleSheet(fieldStyleSheet());
    m_input->setClearButtonEnabled(true);

    m_suggestions->setObjectName(QStringLiteral("cartSearchSuggestions"));
    // Tapping a suggestion must not take the focus away from where the cashier works.
    m_suggestions->setFocusPolicy(Qt::NoFocus);
    m_suggestions->setFont(AppTheme::font(14));
    m_suggestions->setStyleSheet(suggestionsStyleSheet());
    m_suggestions->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_suggestions->setUniformItemSizes(true);
    m_suggestions->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_input);
    layout->addWidget(m_suggestions);

    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(flushDelayMs);
    connect(&m_flushTimer, &QTimer::timeout, this, [this] { applyStep(m_buffer.flushIfStale(m_clock())); });
    connect(m_input, &QLineEdit::textChanged, this, &CartProductSearchField::refreshSuggestions);
    connect(m_input, &QLineEdit::returnPressed, this, [this] { submit(m_input->text()); });
    // A kept code waits while a dialog is above the screen or another destination is shown.
    m_heldTimer.setSingleShot(true);
    connect(&m_heldTimer, &QTimer::timeout, this, &CartProductSearchField::submitHeldCodes);
    connect(m_suggestions, &QListWidget::itemClicked, this, &CartProductSearchField::onSuggestionClicked);

    qApp->installEventFilter(this);
    // A code scanned while a dialog is open waits here, like one scanned while an order is placed.
    OrderDialog::setScanSink([guard = QPointer<CartProductSearchField>(this)](const QString &code) {
        if (guard)
            guard->keepCode(code);
    });
    retranslate();
}

CartProductSearchField::~CartProductSearchField()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void CartProductSearchField::setSuggestionSource(const MenuState &state)
{
    // Cart edits replace the state often; the suggestions only depend on the products and the channel.
    const bool sourceChanged = !state.products.isSharedWith(m_state.products)
                               || state.selectedChannelId != m_state.selectedChannelId
                               || state.catalog.has_value() != m_state.catalog.has_value();
    m_state = state;
    if (sourceChanged)
        refreshSuggestions();
}

void CartProductSearchField::clearAndFocus()
{
    m_flushTimer.stop();
    m_ownedText = false;
    m_input->clear();
    m_input->setFocus(Qt::OtherFocusReason);
}

void CartProductSearchField::setClock(std::function<qint64()> clock)
{
    m_clock = clock ? std::move(clock) : std::function<qint64()>(&PosKeyScope::monotonicMs);
}

void CartProductSearchField::setHeld(bool held)
{
    if (held == m_held)
        return;
    m_held = held;
    m_suggestions->setEnabled(!held);
    if (held)
        m_heldTimer.stop();
    else if (!m_heldCodes.isEmpty())
        m_heldTimer.start(0); // not from inside the state change that released the field
}

void CartProductSearchField::submit(const QString &text)
{
    if (!m_held) {
        emit submitted(text);
        return;
    }
    // Kept, not lost and not added to the cart being placed; the field is free for the next scan.
    if (!text.trimmed().isEmpty())
        m_heldCodes.append(text);
    m_flushTimer.stop();
    m_ownedText = false;
    m_input->clear();
}

void CartProductSearchField::keepCode(const QString &code)
{
    if (code.trimmed().isEmpty())
        return;
    m_heldCodes.append(code);
    if (!m_held)
        m_heldTimer.start(heldRetryMs);
}

void CartProductSearchField::submitHeldCodes()
{
    QPointer<CartProductSearchField> guard(this);
    while (guard && !m_held && !m_heldCodes.isEmpty()) {
        // Applied as a live scan would be: only while the screen has the keys. A code that opened a
        // dialog (options, miscellaneous item) holds back the rest until it is closed.
        if (!isVisible() || !PosKeyScope::isOnTopScreen(m_input)) {
            m_heldTimer.start(heldRetryMs);
            return;
        }
        const QString code = m_heldCodes.takeFirst();
        m_flushTimer.stop();
        m_ownedText = false;
        showText(code);
        emit submitted(code);
    }
}

bool CartProductSearchField::captureAllowed() const
{
    // Typing into this field, or into any other one, is ordinary typing; a dialog above the screen
    // or another home destination in front of the workspace keep the keys too.
    return isVisible() && !m_input->hasFocus() && PosKeyScope::isOnTopScreen(m_input)
           && !PosKeyScope::textFieldHasFocus();
}

bool CartProductSearchField::isDeliveredCopy(const QObject *watched) const
{
    // The filter sees a key once per receiver: the window object, then the focus widget and, when
    // it ignores the key, each of its parents. Only the delivery to the focus widget counts (the
    // window widget when nothing has the focus).
    if (!watched->isWidgetType())
        return false;
    if (const QWidget *focus = QApplication::focusWidget())
        return watched == focus;
    return static_cast<const QWidget *>(watched)->isWindow();
}

bool CartProductSearchField::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !isDeliveredCopy(watched))
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    if (isShortcutChord(key->modifiers()))
        return false;
    if (!captureAllowed()) {
        if (!m_buffer.buffer().isEmpty()) {
            m_buffer.reset();
            discardOwnedText();
        }
        return false;
    }
    const BarcodeWedgeStep step = m_buffer.handle(scannerKeyEvent(*key), m_clock());
    applyStep(step);
    return step.handled;
}

void CartProductSearchField::applyStep(const BarcodeWedgeStep &step)
{
    QPointer<CartProductSearchField> guard(this);
    if (step.code) {
        m_flushTimer.stop();
        m_ownedText = false;
        showText(*step.code);
        submit(*step.code);
        if (!guard)
            return;
    } else if (step.dropped) {
        discardOwnedText();
    }
    if (step.partial) {
        m_ownedText = true;
        showText(*step.partial);
        m_flushTimer.start();
    }
}

void CartProductSearchField::discardOwnedText()
{
    m_flushTimer.stop();
    if (!m_ownedText)
        return;
    m_ownedText = false;
    m_input->clear();
}

void CartProductSearchField::showText(const QString &text)
{
    m_input->setText(text);
    m_input->setCursorPosition(static_cast<int>(text.size()));
}

void CartProductSearchField::refreshSuggestions()
{
    m_suggestedProducts = m_state.cartSearchSuggestions(m_input->text(), suggestionLimit);
    m_suggestions->clear();
    for (const MenuProductEntity &product : std::as_const(m_suggestedProducts)) {
        auto *item = new QListWidgetItem(product.localizedName(AppLanguage::current()), m_suggestions);
        item->setSizeHint(QSize(0, suggestionRowHeight));
    }
    if (m_suggestedProducts.isEmpty()) {
        m_suggestions->hide();
        return;
    }
    const int frame = 2 * m_suggestions->frameWidth() + 4;
    const int rows = static_cast<int>(m_suggestedProducts.size()) * suggestionRowHeight + frame;
    m_suggestions->setFixedHeight(std::min(rows, suggestionsMaxHeight));
    m_suggestions->show();
}

void CartProductSearchField::onSuggestionClicked(QListWidgetItem *item)
{
    if (m_held)
        return;
    const int row = m_suggestions->row(item);
    if (row < 0 || row >= m_suggestedProducts.size())
        return;
    emit suggestionChosen(m_suggestedProducts.at(row));
}

void CartProductSearchField::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void CartProductSearchField::retranslate()
{
    m_input->setPlaceholderText(posShortcutTip(S::orderSearchProductHint(), QStringLiteral("F2")));
    // Product names follow the language.
    if (!m_suggestedProducts.isEmpty())
        refreshSuggestions();
}
