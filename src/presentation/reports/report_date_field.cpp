/*
 * A date filter made of a button, a clear button and a calendar popup. The user's choice is only
 * announced through picked(); the shown date changes when the owner answers with setDate().
 * refresh() derives the button text and the clear button from the label and the date, so every
 * setter ends with it.
 */
#include "presentation/reports/report_date_field.h"

#include "core/theme/app_colors.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

ReportDateField::ReportDateField(const QString &objectName, RangeFn range, QWidget *parent)
    : QWidget(parent), m_range(std::move(range))
{
    setObjectName(objectName);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    m_button = new QPushButton(this);
    m_button->setObjectName(objectName + QStringLiteral("Button"));
    m_button->setMinimumWidth(120);
    m_button->setFixedHeight(34);
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setStyleSheet(QString(QStringLiteral(
                                "QPushButton { background: white; color: %1; border: 1px solid %2; border-radius: 8px;"
                                " padding: 0 10px; text-align: left; }"
                                "QPushButton:hover { border-color: %3; }"))
                                .arg(AppColors::css(AppColors::textMain), AppColors::css(AppColors::border),
                                     AppColors::css(AppColors::primary)));
    m_clear = new QToolButton(this);
    m_clear->setObjectName(objectName + QStringLiteral("Clear"));
    m_clear->setText(QStringLiteral("\u2715"));
    m_clear->setAutoRaise(true);
    m_clear->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_button);
    row->addWidget(m_clear);

    // Qt::Popup makes the frame a window of its own that closes on a click outside, while this
    // widget still owns it.
    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setObjectName(objectName + QStringLiteral("Popup"));
    m_popup->setFrameShape(QFrame::StyledPanel);
    auto *popupLayout = new QVBoxLayout(m_popup);
    popupLayout->setContentsMargins(4, 4, 4, 4);
    m_calendar = new QCalendarWidget(m_popup);
    m_calendar->setObjectName(objectName + QStringLiteral("Calendar"));
    m_calendar->setGridVisible(false);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    popupLayout->addWidget(m_calendar);

    connect(m_button, &QPushButton::clicked, this, &ReportDateField::openPicker);
    // Clearing leaves m_date as it is until the owner calls setDate().
    connect(m_clear, &QToolButton::clicked, this, [this] { emit picked(std::nullopt); });
    // A click picks, and so does Enter; a double click must not pick twice.
    const auto pick = [this](QDate date) {
        // A double click can send both signals below; the first hides the popup, so the second
        // stops here.
        if (!m_popup->isVisible())
            return;
        m_popup->hide();
        emit picked(date);
    };
    connect(m_calendar, &QCalendarWidget::activated, this, pick);
    connect(m_calendar, &QCalendarWidget::clicked, this, pick);
    refresh();
}

void ReportDateField::setLabel(const QString &label)
{
    m_label = label;
    refresh();
}

void ReportDateField::setDate(const std::optional<QDate> &date)
{
    m_date = date;
    refresh();
}

void ReportDateField::refresh()
{
    m_button->setText(m_date ? ReportFormat::filterDate(*m_date) : m_label);
    m_clear->setVisible(m_date.has_value());
}

void ReportDateField::openPicker()
{
    const QDate today = QDate::currentDate();
    // Asked at every opening, since the limits may have changed since the last one.
    const ReportDateRange range = m_range();
    // The range is set before the date: the calendar keeps its selection within its range, and the
    // previous one could move the new date.
    m_calendar->setDateRange(range.minimum, range.maximum);
    m_calendar->setSelectedDate(range.startFor(m_date, today));
    m_calendar->setLayoutDirection(layoutDirection());
    // The popup needs its final size here because its width is used below.
    m_popup->adjustSize();
    QPoint at = m_button->mapToGlobal(QPoint(0, m_button->height() + 4));
    // Right to left, the right edges line up: a button 120 wide at x 300 and a popup 260 wide put
    // the popup at 160, and both end at 420.
    if (layoutDirection() == Qt::RightToLeft)
        at.rx() += m_button->width() - m_popup->width();
    m_popup->move(at);
    m_popup->show();
    // With the focus on the calendar, the arrow keys and Enter work at once.
    m_calendar->setFocus();
}
