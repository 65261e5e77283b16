/*
 * Forces labels to plain text from an application-wide event filter that acts on Polish events,
 * skipping labels that carry a marker property.
 */
#include "core/widgets/plain_text_labels.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>

namespace {

const char *const richTextProperty = "vantroRichText";
const char *const filterName = "plainTextLabels";

} // namespace

void PlainTextLabels::install(QApplication &app)
{
    // The object name marks the filter as installed, so a second one is not added.
    if (app.findChild<QObject *>(QString::fromLatin1(filterName), Qt::FindDirectChildrenOnly))
        return;
    auto *filter = new PlainTextLabels(&app);
    filter->setObjectName(QString::fromLatin1(filterName));
    app.installEventFilter(filter);
}

void PlainTextLabels::allowRichText(QLabel *label)
{
    // The property keeps the filter off a label not yet polished; setting the format also covers
    // one already turned to plain text.
    label->setProperty(richTextProperty, true);
    label->setTextFormat(Qt::RichText);
}

bool PlainTextLabels::eventFilter(QObject *watched, QEvent *event)
{
    // Polish comes once, before a widget is first shown.
    if (event->type() == QEvent::Polish) {
        if (auto *label = qobject_cast<QLabel *>(watched);
            label && label->textFormat() != Qt::PlainText && !label->property(richTextProperty).toBool())
            label->setTextFormat(Qt::PlainText);
    }
    return QObject::eventFilter(watched, event);
}
