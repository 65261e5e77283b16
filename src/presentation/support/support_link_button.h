#pragma once

#include <QAbstractButton>

// A tappable white card (a contact row or a social card) that remembers the address it opens. Its
// content is laid out by whoever builds it; the card draws the border and the hover and press tints.
class SupportLinkButton : public QAbstractButton
{
    Q_OBJECT
public:
    SupportLinkButton(QString address, QWidget *parent = nullptr);

    QString address() const { return m_address; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_address;
};
