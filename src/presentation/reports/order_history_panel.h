#pragma once

#include "presentation/order/order_layout.h"
#include "presentation/reports/order_history_state.h"
#include "presentation/reports/order_history_walk.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppLoading;
class OrderHistoryCubit;
class OrdersRepository;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTreeView;
class QVBoxLayout;
class ReportDateField;
class ReportOrdersModel;
class RevenueChart;

// The reports page: filters, the period's summary, the orders table with one unfolded row and the
// pager; beyond that a CSV export of every page of the filter and a chart of revenue per day.
class OrderHistoryPanel : public QWidget
{
    Q_OBJECT
public:
    // Where the export goes: given the suggested file, answers the chosen one (empty: cancelled).
    using ExportPathChooser = std::function<QString(const QString &suggested)>;

    OrderHistoryPanel(OrderHistoryCubit &cubit, OrdersRepository &orders, const OrderLayout &layout,
                      QWidget *parent = nullptr);
    ~OrderHistoryPanel() override;

    void setOrderLayout(const OrderLayout &layout);
    // Replaces the save dialog (tests).
    void setExportPathChooser(ExportPathChooser chooser) { m_chooseExportPath = std::move(chooser); }

    const std::optional<QString> &unfoldedOrder() const { return m_unfolded; }
    // What a tap on an order row does: unfold it and fold any other, or fold it when it is the open one.
    void toggleOrder(const QString &orderNumber);
    // The export button's action; answers false when an export already runs or none was chosen.
    bool startExport();
    void cancelExport();
    bool isExporting() const { return m_exportWalk != nullptr; }

    QLineEdit *searchField() const { return m_search; }
    QList<QPushButton *> statusChips() const { return m_statusChips; }
    QList<QPushButton *> paymentChips() const { return m_paymentChips; }
    ReportDateField *dateFromField() const { return m_dateFrom; }
    ReportDateField *dateToField() const { return m_dateTo; }
    QTreeView *table() const { return m_table; }
    ReportOrdersModel *model() const { return m_model; }
    QStackedWidget *body() const { return m_body; }
    QWidget *summary() const { return m_summary; }
    QList<QLabel *> summaryValues() const { return m_summaryValues; }
    QWidget *pager() const { return m_pager; }
    QLabel *pageLabel() const { return m_pageLabel; }
    QPushButton *previousButton() const { return m_previous; }
    QPushButton *nextButton() const { return m_next; }
    QWidget *tableOverlay() const { return m_overlay; }
    QLabel *messageLabel() const { return m_message; }
    QPushButton *retryButton() const { return m_retry; }
    QPushButton *exportButton() const { return m_export; }
    QProgressBar *exportProgress() const { return m_exportBar; }
    QPushButton *exportCancelButton() const { return m_exportCancel; }
    RevenueChart *chart() const { return m_chart; }

signals:
    // An export ended: the file written and the orders in it, or an empty path when it failed or was cancelled.
    void exportFinished(const QString &path, int orders);

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render(const OrderHistoryState &state);
    void retranslate();
    void applyLayout();
    void rebuildPaymentChips(const QList<PaymentMethodEntity> &methods);
    void refreshChips(const OrderHistoryState &state);
    void showOrders(const QList<OrderHistoryOrderEntity> &orders);
    void unfold(const std::optional<QString> &orderNumber);
    void updateChart(const OrderHistoryState &state);
    void placeOverlay();
    QString suggestedExportPath() const;
    QCoro::Task<> runExport(QString path);
    QCoro::Task<> runChart(ReportFilter query);

    OrderHistoryCubit &m_cubit;
    OrdersRepository &m_orders;
    OrderLayout m_layout;
    ExportPathChooser m_chooseExportPath;
    std::optional<QString> m_unfolded;
    std::optional<RequestStatus> m_shownStatus;
    QList<PaymentMethodEntity> m_shownMethods;
    std::optional<ReportFilter> m_chartQuery;
    QPointer<OrderHistoryWalk> m_exportWalk;
    QPointer<DailyRevenueWalk> m_chartWalk;

    QVBoxLayout *m_outer;
    QLabel *m_title;
    QPushButton *m_export;
    QWidget *m_exportRow;
    QProgressBar *m_exportBar;
    QLabel *m_exportLabel;
    QPushButton *m_exportCancel;
    QLineEdit *m_search;
    QHBoxLayout *m_statusChipRow;
    QList<QPushButton *> m_statusChips;
    QLabel *m_paymentLabel;
    QHBoxLayout *m_paymentChipRow;
    QList<QPushButton *> m_paymentChips;
    ReportDateField *m_dateFrom;
    ReportDateField *m_dateTo;
    QWidget *m_summary;
    QList<QLabel *> m_summaryTitles;
    QList<QLabel *> m_summaryValues;
    RevenueChart *m_chart;
    QStackedWidget *m_body;
    AppLoading *m_spinner;
    QWidget *m_messagePage;
    QLabel *m_message;
    QPushButton *m_retry;
    QWidget *m_tablePage;
    QTreeView *m_table;
    ReportOrdersModel *m_model;
    QWidget *m_overlay;
    QLabel *m_empty;
    QWidget *m_pager;
    QLabel *m_pageLabel;
    QPushButton *m_previous;
    QPushButton *m_next;
};
