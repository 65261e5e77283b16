#pragma once

#include "presentation/call_center/call_center_state.h"
#include "presentation/order/order_layout.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AuthSessionHolder;
class CallCenterCubit;
class CallCenterOrdersModel;
class NoInternetHandler;
class PosKeyScope;
class QAbstractButton;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

struct CallCenterPanelServices
{
    // The active payment methods to place with.
    const AuthSessionHolder &session;
    // The offline prompt after an action that found no connection (none in tests without one).
    NoInternetHandler *noInternet = nullptr;
};

// The call-center orders waiting at the branch: the list with its search, one order in detail and
// the actions on it. Renders the controller's state; its own state is the search text and the
// selected order.
class CallCenterPanel : public QWidget
{
    Q_OBJECT
public:
    CallCenterPanel(CallCenterCubit &cubit, CallCenterPanelServices services, QWidget *parent = nullptr);
    ~CallCenterPanel() override;

    void setOrderLayout(const OrderLayout &layout);

    std::optional<QString> selectedOrderId() const { return m_selected; }
    void selectOrder(const QString &id);
    // The shown order with the selection, as it stands in the controller's list.
    const CallCenterOrderEntity *selectedOrder() const;

    QLineEdit *searchField() const { return m_search; }
    QListView *listView() const { return m_list; }
    CallCenterOrdersModel *model() const { return m_model; }
    QPushButton *acceptButton() const { return m_accept; }
    QPushButton *returnButton() const { return m_return; }
    QPushButton *placeButton() const { return m_place; }
    QWidget *detail() const { return m_detail; }
    QLabel *connectionLabel() const { return m_connection; }
    QLabel *pendingPill() const { return m_pill; }
    PosKeyScope *keyScope() const { return m_keys; }
    bool isSideBySide() const;

    // The three actions as the buttons and keys start them.
    void acceptSelected();
    void returnSelected();
    void placeSelected();

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void onState(const CallCenterState &state);
    void refresh(bool force = false);
    void refreshDetail(bool force);
    void refreshActions();
    void retranslate();
    void applyLayout();
    void syncSelectionToView();
    bool canAct() const;
    void showOutcome(CallCenterBusyAction action, const CallCenterActionOutcome &outcome);

    CallCenterCubit &m_cubit;
    CallCenterPanelServices m_services;
    OrderLayout m_layout;
    QString m_searchText;
    std::optional<QString> m_selected;
    std::optional<CallCenterOrderEntity> m_shownDetail;
    QList<CallCenterOrderEntity> m_shown;

    QWidget *m_header;
    QLabel *m_title;
    QLabel *m_pill;
    QLabel *m_connection;
    QStackedWidget *m_body;
    QLabel *m_failure;
    QPushButton *m_retry;
    QLabel *m_empty;
    QWidget *m_content;
    QBoxLayout *m_contentLayout;
    QWidget *m_listColumn;
    QLineEdit *m_search;
    QStackedWidget *m_listStack;
    QListView *m_list;
    QLabel *m_noMatches;
    CallCenterOrdersModel *m_model;
    QScrollArea *m_detailScroll;
    QWidget *m_detail = nullptr;
    QWidget *m_actionBar;
    QPushButton *m_accept;
    QPushButton *m_return;
    QPushButton *m_place;
    PosKeyScope *m_keys;
    bool m_syncingSelection = false;
};
