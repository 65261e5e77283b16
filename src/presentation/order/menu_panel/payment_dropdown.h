#pragma once

#include "domain/entities/channel_entity.h"

#include <QComboBox>
#include <QList>

#include <optional>

// The sales-channel dropdown: the session's active channels by name. With no channel selected (or one
// not among them) it shows the "Select The Payment" hint; it is disabled when there are no channels.
class PaymentDropdown : public QComboBox
{
    Q_OBJECT
public:
    explicit PaymentDropdown(QWidget *parent = nullptr);

    void setChannels(const QList<ChannelEntity> &channels, std::optional<int> selectedId);
    const QList<ChannelEntity> &channels() const { return m_channels; }
    // Locked while an order is being placed (a new channel would reprice the cart being placed).
    void setLocked(bool locked);
    bool isLocked() const { return m_locked; }

signals:
    // Only for a choice the cashier made.
    void channelChosen(int channelId);

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    QList<ChannelEntity> m_channels;
    bool m_locked = false;
};
