#pragma once

#include "presentation/reports/report_formats.h"

#include <QDate>
#include <QWidget>

#include <functional>
#include <optional>

class QCalendarWidget;
class QFrame;
class QPushButton;
class QToolButton;

// A filter date: shows its label while empty and the date once set, with a clear button. A tap
// opens Qt's calendar as a popup limited to the range the owner gives at that moment.
class ReportDateField : public QWidget
{
    Q_OBJECT
public:
    using RangeFn = std::function<ReportDateRange()>;

    ReportDateField(const QString &objectName, RangeFn range, QWidget *parent = nullptr);

    void setLabel(const QString &label);
    void setDate(const std::optional<QDate> &date);
    const std::optional<QDate> &date() const { return m_date; }

    // Opens the picker (what a tap does); the calendar is reachable for tests.
    void openPicker();
    QCalendarWidget *calendar() const { return m_calendar; }
    QFrame *popup() const { return m_popup; }
    QPushButton *button() const { return m_button; }
    QToolButton *clearButton() const { return m_clear; }

signals:
    // A date was picked, or none when cleared.
    void picked(const std::optional<QDate> &date);

private:
    void refresh();

    RangeFn m_range;
    QString m_label;
    std::optional<QDate> m_date;
    QPushButton *m_button;
    QToolButton *m_clear;
    QFrame *m_popup;
    QCalendarWidget *m_calendar;
};
