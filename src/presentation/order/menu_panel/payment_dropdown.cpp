/*
 * Keeps the entries in step with m_channels, so an entry's index is also its channel's position
 * there. setChannels refills and selects, setLocked stops choosing, and both end in the same rule
 * for being enabled. A pick leaves as a channel id through channelChosen.
 */
#include "presentation/order/menu_panel/payment_dropdown.h"

#include "core/localization/s.h"
#include "domain/barcode/pos_shortcut.h"
#include "presentation/order/menu_panel/menu_panel_style.h"

#include <QEvent>
#include <QSignalBlocker>

PaymentDropdown::PaymentDropdown(QWidget *parent) : QComboBox(parent)
{
    setObjectName(QStringLiteral("menuChannelDropdown"));
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(44);
    setFont(MenuPanelStyle::font(14, QFont::Medium));
    setStyleSheet(MenuPanelStyle::dropdownStyleSheet());
    setEnabled(false);
    retranslate();
    // Qt raises activated for picks by the user, not for setCurrentIndex, so selecting from the
    // state never comes back as a choice.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (!m_locked && index >= 0 && index < m_channels.size())
            emit channelChosen(m_channels.at(index).id);
    });
}

void PaymentDropdown::setChannels(const QList<ChannelEntity> &channels, std::optional<int> selectedId)
{
    const QSignalBlocker blocker(this);
    // An unchanged list keeps its entries; just the selection is set again.
    if (channels != m_channels) {
        m_channels = channels;
        clear();
        for (const ChannelEntity &channel : std::as_const(m_channels))
            addItem(channel.name, channel.id);
    }
    int selected = -1;
    for (qsizetype i = 0; selectedId && i < m_channels.size(); ++i) {
        if (m_channels.at(i).id == *selectedId) {
            selected = static_cast<int>(i);
            break;
        }
    }
    setCurrentIndex(selected);
    setEnabled(!m_channels.isEmpty() && !m_locked);
}

void PaymentDropdown::setLocked(bool locked)
{
    m_locked = locked;
    // A list already open could still take a pick, so it is closed along with the lock.
    if (locked)
        hidePopup();
    setEnabled(!m_channels.isEmpty() && !m_locked);
}

void PaymentDropdown::retranslate()
{
    setPlaceholderText(S::orderSelectPayment());
    setToolTip(posShortcutTip(S::orderSelectPayment(), QStringLiteral("F4")));
}

void PaymentDropdown::changeEvent(QEvent *event)
{
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}
