#pragma once

#include <QWidget>

#include <functional>

class LocaleCubit;
class QLabel;
class QPushButton;

// Stands in for a screen that is not built yet: says so, with the route's title and name, and offers
// the language switch so the rest of the shell can be tried in both languages.
class PlaceholderPage : public QWidget
{
    Q_OBJECT
public:
    PlaceholderPage(QString route, std::function<QString()> title, LocaleCubit *locale, QWidget *parent = nullptr);

    QString placeholderRoute() const { return m_route; }
    QString title() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    QString m_route;
    std::function<QString()> m_title;
    LocaleCubit *m_locale;
    QLabel *m_titleLabel;
    QPushButton *m_languageButton = nullptr;
};
