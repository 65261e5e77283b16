#pragma once

#include "core/logging/audit_trail.h"
#include "presentation/support/support_links.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <utility>

class AppButton;
class AppIcon;
class QLabel;
class QVBoxLayout;
class SupportLinkButton;

// What the support page can do beyond opening addresses; each part may be missing.
struct SupportPanelActions
{
    // The "Waiting orders" button at the top of the page.
    std::function<void(QWidget *over)> openWaitingOrders;
    // Today's lines of the audit trail, newest first, for the "Activity today" list at the end.
    std::function<QList<AuditTrail::Entry>()> todaysActivity;
};

// The "Support" destination: how to reach the support team. A fixed gradient header over a scrolling
// page of contact rows (telephone, messaging, e-mail), two social cards and the opening hours. Tapping
// a row or card opens its address with the system's handler.
class SupportPanel : public QWidget
{
    Q_OBJECT
public:
    explicit SupportPanel(SupportLinks links, SupportPanelActions actions = {}, QWidget *parent = nullptr);

    // Reads today's activity again (also done each time the page is shown).
    void refreshActivity();

    const SupportLinks &links() const { return m_links; }

    // Opens the address; when it cannot be opened the page says so in a status popup.
    void openSupportLink(const QString &address);

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *addText(QWidget *parent, const QString &objectName, std::function<QString()> text, QRgb color,
                    int pixelSize, int weight);
    SupportLinkButton *contactRow(QWidget *parent, const QString &objectName, const QString &icon, QRgb tint,
                                  std::function<QString()> value, std::function<QString()> label,
                                  const QString &address);
    SupportLinkButton *socialCard(QWidget *parent, const QString &objectName, const QString &icon,
                                  QList<QColor> markColors, std::function<QString()> title,
                                  std::function<QString()> detail, const QString &address);
    QWidget *buildHeader();
    QWidget *buildBody();
    void retranslate();
    void pointChevrons();

    SupportLinks m_links;
    SupportPanelActions m_actions;
    QWidget *m_activity = nullptr;
    // Every label and the text it shows, read again when the language changes.
    QList<std::pair<QLabel *, std::function<QString()>>> m_texts;
    QList<AppIcon *> m_chevrons;
    AppButton *m_waitingOrders = nullptr;
};
