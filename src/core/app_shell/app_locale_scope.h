#pragma once

#include <QLocale>
#include <QObject>
#include <QTranslator>

class LocaleCubit;

// Applies the interface locale to the whole application and follows the LocaleCubit: the message
// catalogue, the recorded language, the toolkit's own texts, the layout direction (right to left
// for Arabic), and a LanguageChange event to every window so each widget re-reads its texts.
class AppLocaleScope : public QObject
{
    Q_OBJECT
public:
    explicit AppLocaleScope(LocaleCubit &cubit, QObject *parent = nullptr);

    QLocale locale() const { return m_locale; }
    void apply(const QLocale &requested);

private:
    QLocale m_locale;
    QTranslator m_toolkitTexts;
    bool m_toolkitTextsInstalled = false;
};
