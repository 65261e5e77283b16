#pragma once

#include "presentation/home/home_destination.h"
#include "presentation/order/order_layout.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QWidget>

class OrderNetworkImage;
class QLabel;
class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;

// What the sidebar shows; the home screen rebuilds it on every change and hands it over whole.
struct OrderSidebarModel
{
    OrderLayout layout;
    QString userName;
    QString avatarUrl;
    QString branchName; // empty when the terminal has none
    QString versionText;
    HomeDestination destination = HomeDestination::order;
    bool collapsed = false;
    bool savedDot = false;
    bool heldDot = false;
    int callCenterCount = 0;
    bool showCollapseToggle = false; // only on wide windows

    friend bool operator==(const OrderSidebarModel &, const OrderSidebarModel &) = default;
};

// One destination tile: icon, label (hidden when compact), a count pill or a dot.
class NavTile : public QAbstractButton
{
    Q_OBJECT
public:
    NavTile(HomeDestination destination, QString icon, QWidget *parent = nullptr);

    HomeDestination destination() const { return m_destination; }
    void setLabel(const QString &label);
    void setSelected(bool selected);
    void setCompact(bool compact);
    void setMarker(bool dot, int count);
    void setTileHeight(int height, int iconSize);

    bool isSelected() const { return m_selected; }
    bool isCompact() const { return m_compact; }
    // "9+" from 10 on, empty when no pill shows.
    QString pillText() const;
    bool showsDot() const { return m_count <= 0 && m_dot; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    HomeDestination m_destination;
    QString m_icon;
    bool m_selected = false;
    bool m_compact = false;
    bool m_dot = false;
    int m_count = 0;
    bool m_hovered = false;
    int m_height = 40;
    int m_iconSize = 18;
};

// The navigation column on the start side of the home screen: destination tiles in two groups, and
// a footer with the user, the terminal's branch, the version and the logout button. Its width
// animates; labels appear only once the width has room for them.
class OrderSidebar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int animationMs = 220;

    explicit OrderSidebar(QWidget *parent = nullptr);

    void setModel(const OrderSidebarModel &model);
    const OrderSidebarModel &model() const { return m_model; }

    // The width drawn now (between the old and the new width while animating).
    double currentWidth() const { return m_currentWidth; }
    bool isAnimating() const;
    bool showsLabels() const;
    // Labels need the width of two avatars plus room for one line of text.
    static bool showsLabels(bool collapsed, double width, const OrderLayout &layout);

    NavTile *tile(HomeDestination destination) const;
    QAbstractButton *logoutButton() const { return m_logout; }
    QAbstractButton *collapseToggle() const { return m_toggle; }

signals:
    void destinationSelected(HomeDestination destination);
    void collapseToggleRequested();
    void logoutRequested();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyWidth(double width);
    void refresh();
    void retranslate();
    void placeToggle();

    OrderSidebarModel m_model;
    bool m_hasModel = false;
    double m_currentWidth = 0;
    double m_targetWidth = 0;
    QVariantAnimation *m_animation;
    QScrollArea *m_scroll;
    QWidget *m_tileList;
    QVBoxLayout *m_tileLayout;
    QList<NavTile *> m_tiles;
    QWidget *m_footer;
    OrderNetworkImage *m_avatar;
    QLabel *m_welcome;
    QLabel *m_user;
    QLabel *m_branch;
    QLabel *m_version;
    QAbstractButton *m_logout;
    QAbstractButton *m_toggle;
    QWidget *m_topSpace;
    QWidget *m_footerText;
};
