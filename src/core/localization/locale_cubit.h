#pragma once

#include <QLocale>
#include <QObject>

// The locale of the interface, Arabic or English. Starts from the current language and is not
// stored: every start follows the operating system again.
class LocaleCubit : public QObject
{
    Q_OBJECT

public:
    explicit LocaleCubit(QObject *parent = nullptr);

    const QLocale &state() const { return m_state; }

    // Arabic becomes English; anything else becomes Arabic.
    void toggle();

signals:
    void stateChanged(const QLocale &state);

private:
    void setState(const QLocale &state);

    QLocale m_state;
};
