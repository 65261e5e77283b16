#pragma once

#include <QObject>

class QApplication;
class QLabel;

// Labels show their text as it is: a backend's error page, an order reference or a name that looks
// like markup is not rendered as a page. The rule holds for every label of the application, set when
// the label is first polished; a label built to show markup of our own says so with allowRichText.
class PlainTextLabels : public QObject
{
public:
    // Once per application; later calls do nothing.
    static void install(QApplication &app);
    // For a label whose text is markup the client builds itself (every outside part escaped).
    static void allowRichText(QLabel *label);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
