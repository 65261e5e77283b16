/*
 * Builds the support page: a painted header above a scrolling body with contact rows, social cards
 * and a footer, plus a waiting-orders button and today's activity when the caller supplies those
 * actions. addText registers each label with a function that yields its wording, and retranslate
 * runs through that list at construction and on a language change. Chevrons are registered in the
 * same way for pointChevrons. Clicks on rows and cards meet in openSupportLink, and the activity
 * list is rebuilt each time the page is shown.
 */
#include "presentation/support/support_panel.h"

#include "core/localization/s.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/status_popup.h"
#include "presentation/support/support_link_button.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Colours of the page's own artwork: the header's dark end and the two social marks.
constexpr QRgb headerDark = 0xFF1A3642;
constexpr QRgb instagramOrange = 0xFFF58529;
constexpr QRgb instagramPink = 0xFFDD2A7B;
constexpr QRgb instagramPurple = 0xFF8134AF;
constexpr QRgb facebookBlue = 0xFF1877F2;

// Translucent white for the header's circles, tiles and subtitle, which lets the gradient behind
// them show through.
QColor white(qreal opacity)
{
    return AppColors::withOpacity(AppColors::white, opacity);
}

// The header: a diagonal gradient from the brand blue to a dark teal with two faint circles.
class GradientHeader : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, AppColors::color(AppColors::primary));
        gradient.setColorAt(1, AppColors::color(headerDark));
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), 16, 16);
        // The circles run past the edges on purpose, and the clip cuts them and the gradient to
        // the rounded card.
        painter.setClipPath(card);
        painter.fillRect(rect(), gradient);
        painter.setPen(Qt::NoPen);
        painter.setBrush(white(0.07));
        // The circles scale with the header's height and hang on its right edge. In a header of
        // 400 by 100 the big one is 130 across and starts at x 322, y -58.5, so its top and right
        // are cut off; the small one is 70 across and starts at x 276.5, y 68.5.
        const qreal big = height() * 1.3;
        painter.drawEllipse(QRectF(width() - big * 0.6, -big * 0.45, big, big));
        painter.setBrush(white(0.05));
        const qreal small = height() * 0.7;
        painter.drawEllipse(QRectF(width() - big * 0.95, height() - small * 0.45, small, small));
    }
};

// A rounded square filled with a gradient of the given colours (one colour: a plain fill).
class GradientTile : public QWidget
{
public:
    // The colours run from the bottom left corner to the top right one, in list order.
    GradientTile(QList<QColor> colors, int side, int radius, QWidget *parent)
        : QWidget(parent), m_colors(std::move(colors)), m_radius(radius)
    {
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QLinearGradient gradient(rect().bottomLeft(), rect().topRight());
        // The stops are spread evenly, so three colours sit at 0, 0.5 and 1. A single colour goes
        // to 0, which avoids dividing by a size minus one of zero.
        for (int i = 0; i < m_colors.size(); ++i)
            gradient.setColorAt(m_colors.size() == 1 ? 0 : qreal(i) / qreal(m_colors.size() - 1), m_colors.at(i));
        painter.setBrush(gradient);
        painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    }

private:
    QList<QColor> m_colors;
    int m_radius;
};

// The footer's top border.
class DashedLine : public QWidget
{
public:
    // The 1.5 wide pen centred on y 1 covers 0.25 to 1.75, so a height of 2 holds the whole line.
    explicit DashedLine(QWidget *parent) : QWidget(parent) { setFixedHeight(2); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QPen pen(AppColors::color(AppColors::border), 1.5, Qt::DashLine);
        painter.setPen(pen);
        painter.drawLine(QPointF(0, 1), QPointF(width(), 1));
    }
};

QWidget *iconTile(const QString &icon, QRgb tint, int side, QWidget *parent)
{
    auto *tile = new QFrame(parent);
    tile->setObjectName(QStringLiteral("supportIconTile"));
    tile->setFixedSize(side, side);
    // The style sheet is built from the object name, so the name has to be set first.
    tile->setStyleSheet(AppTheme::tintedTileStyleSheet(tile->objectName(), tint, 12));
    auto *layout = new QHBoxLayout(tile);
    layout->setContentsMargins(0, 0, 0, 0);
    // The icon takes half the tile: 22 in a tile of 44.
    layout->addWidget(new AppIcon(icon, side / 2, AppColors::color(tint), tile), 0, Qt::AlignCenter);
    return tile;
}

} // namespace

SupportPanel::SupportPanel(SupportLinks links, SupportPanelActions actions, QWidget *parent)
    : QWidget(parent), m_links(std::move(links)), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("supportPanel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("supportScroll"));
    // The body follows the viewport's width, so wrapped texts reflow and no horizontal scroll bar
    // is needed.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // The body is created without a parent, and the scroll area takes ownership of it here.
    scroll->setWidget(buildBody());
    // The scroll area, its viewport and the body all stay unfilled, so the white card drawn by
    // paintEvent shows through.
    scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(scroll, 1);

    // Labels from addText are created without text, so this must come after the header and the
    // body are built. pointChevrons likewise needs the rows to be registered, and sets the right
    // direction before the first change event.
    retranslate();
    pointChevrons();
}

void SupportPanel::openSupportLink(const QString &address)
{
    // A refused address and one that could not be opened both give false, and so lead to the same
    // message.
    if (SupportLinks::open(address))
        return;
    // The popup appears only over a visible page, so a failure on a hidden one stays silent.
    if (isVisible())
        StatusPopup::show(S::supportLinkFailure(), this);
}

void SupportPanel::changeEvent(QEvent *event)
{
    // Language and direction are separate events, so each refreshes only what depends on it: the
    // wording, or the way the chevrons point.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    else if (event->type() == QEvent::LayoutDirectionChange)
        pointChevrons();
    QWidget::changeEvent(event);
}

void SupportPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(AppColors::color(AppColors::border));
    painter.setBrush(AppColors::color(AppColors::white));
    // The half-pixel inset centres the one-pixel border on whole pixels and keeps it inside the
    // widget. The radius of 16 matches the header, which fills the card's top without a margin.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

// Creates an empty label and registers it with the function that supplies its text; retranslate
// fills it in. The list holds plain pointers that retranslate uses without a check, so a label
// made here must live as long as the panel. That is why the activity lines, which are deleted on
// each refresh, are made separately.
QLabel *SupportPanel::addText(QWidget *parent, const QString &objectName, std::function<QString()> text, QRgb color,
                              int pixelSize, int weight)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setStyleSheet(AppTheme::labelStyleSheet(color, pixelSize, weight));
    // Mouse events pass through to the widget below, so a click on the text of a row or card
    // counts as a click on the button.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_texts.append({label, std::move(text)});
    return label;
}

// Builds one clickable contact line: an icon tile, a value above its label, and a chevron. The
// texts' object names derive from the row's, so "supportPhoneRow" contains "supportPhoneRowValue"
// and "supportPhoneRowLabel". The button itself paints just the card, and the content is laid out
// on top of it here.
SupportLinkButton *SupportPanel::contactRow(QWidget *parent, const QString &objectName, const QString &icon, QRgb tint,
                                            std::function<QString()> value, std::function<QString()> label,
                                            const QString &address)
{
    auto *row = new SupportLinkButton(address, parent);
    row->setObjectName(objectName);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(addText(row, objectName + QStringLiteral("Value"), std::move(value), AppColors::textMain, 15, 700));
    texts->addWidget(addText(row, objectName + QStringLiteral("Label"), std::move(label), AppColors::textSecondary, 13, 400));
    auto *chevron = new AppIcon(QStringLiteral("chevron_right"), 22, AppColors::color(AppColors::textSecondary), row);
    chevron->setObjectName(QStringLiteral("supportChevron"));
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Registered so that pointChevrons can turn it when the layout direction changes.
    m_chevrons.append(chevron);

    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(14);
    QWidget *tile = iconTile(icon, tint, 44, row);
    // Covers the icon inside the tile as well, since the attribute applies to a widget's children
    // too.
    tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(tile);
    // The texts take all the spare width, which pushes the chevron to the end edge.
    layout->addLayout(texts, 1);
    layout->addWidget(chevron);
    // The lambda keeps its own copy of the address, because the parameter is a reference that ends
    // with this call. With the panel as context, the connection ends when the panel does.
    connect(row, &SupportLinkButton::clicked, this, [this, address] { openSupportLink(address); });
    return row;
}

// Works like contactRow, with a white icon on a gradient tile in place of the tinted one. It has
// no chevron, so a change of direction needs no extra work here.
SupportLinkButton *SupportPanel::socialCard(QWidget *parent, const QString &objectName, const QString &icon,
                                            QList<QColor> markColors, std::function<QString()> title,
                                            std::function<QString()> detail, const QString &address)
{
    auto *card = new SupportLinkButton(address, parent);
    card->setObjectName(objectName);
    auto *mark = new GradientTile(std::move(markColors), 44, 12, card);
    // Without this the tile and its icon would catch the clicks meant for the card.
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *markLayout = new QHBoxLayout(mark);
    markLayout->setContentsMargins(0, 0, 0, 0);
    markLayout->addWidget(new AppIcon(icon, 24, AppColors::color(AppColors::white), mark), 0, Qt::AlignCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(addText(card, objectName + QStringLiteral("Title"), std::move(title), AppColors::textMain, 15, 700));
    texts->addWidget(addText(card, objectName + QStringLiteral("Detail"), std::move(detail), AppColors::textSecondary, 13, 400));

    auto *layout = new QHBoxLayout(card);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(12);
    layout->addWidget(mark);
    layout->addLayout(texts, 1);
    connect(card, &SupportLinkButton::clicked, this, [this, address] { openSupportLink(address); });
    return card;
}

// Builds the header row: the bell tile at the top of the start edge, then the title, subtitle and
// online badge stacked in the remaining width. The badge is decoration with fixed wording and
// colour, not tied to any connection state here.
QWidget *SupportPanel::buildHeader()
{
    auto *header = new GradientHeader(this);
    header->setObjectName(QStringLiteral("supportHeader"));

    auto *bell = new QFrame(header);
    bell->setObjectName(QStringLiteral("supportBellTile"));
    bell->setFixedSize(52, 52);
    // The selector names this one object, so the background and the rounded corners do not spread
    // to the icon inside.
    bell->setStyleSheet(QString(QStringLiteral("#supportBellTile { background: %1; border-radius: 14px; }")).arg(AppColors::css(white(0.16))));
    auto *bellLayout = new QHBoxLayout(bell);
    bellLayout->setContentsMargins(0, 0, 0, 0);
    bellLayout->addWidget(new AppIcon(QStringLiteral("notifications_active"), 28, white(1), bell), 0, Qt::AlignCenter);

    auto *badge = new QFrame(header);
    badge->setObjectName(QStringLiteral("supportOnlineBadge"));
    badge->setStyleSheet(QString(QStringLiteral("#supportOnlineBadge { background: %1; border-radius: 13px; }")).arg(AppColors::css(white(0.16))));
    auto *dot = new QFrame(badge);
    dot->setObjectName(QStringLiteral("supportOnlineDot"));
    // A side of 8 with a corner radius of 4 makes the square a circle.
    dot->setFixedSize(8, 8);
    dot->setStyleSheet(QString(QStringLiteral("#supportOnlineDot { background: %1; border-radius: 4px; }")).arg(AppColors::css(AppColors::success)));
    auto *badgeLayout = new QHBoxLayout(badge);
    badgeLayout->setContentsMargins(10, 5, 12, 5);
    badgeLayout->setSpacing(8);
    badgeLayout->addWidget(dot, 0, Qt::AlignVCenter);
    badgeLayout->addWidget(addText(badge, QStringLiteral("supportOnline"), [] { return S::supportOnline(); }, AppColors::white, 13, 500));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(addText(header, QStringLiteral("supportTitle"), [] { return S::supportTitle(); }, AppColors::white, 22, 700));
    QLabel *subtitle = addText(header, QStringLiteral("supportSubtitle"), [] { return S::supportSubtitle(); }, AppColors::white, 14, 400);
    // Replaces the sheet set by addText, which was given solid white, with one at 82 percent
    // opacity. The font size is repeated because the new sheet replaces the old one entirely.
    subtitle->setStyleSheet(QString(QStringLiteral("QLabel { color: %1; font-size: 14px; background: transparent; }")).arg(AppColors::css(white(0.82))));
    subtitle->setWordWrap(true);
    texts->addWidget(subtitle);
    texts->addSpacing(6);
    // The alignment keeps the badge at its own width instead of stretching it across the column,
    // and at the start edge in either direction.
    texts->addWidget(badge, 0, Qt::AlignLeading);

    auto *layout = new QHBoxLayout(header);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(bell, 0, Qt::AlignTop);
    layout->addLayout(texts, 1);
    return header;
}

// Builds the scrolling part from top to bottom and returns it without a parent, so the caller must
// give it an owner. The two optional sections are left out entirely when their action is missing,
// and the methods that touch their widgets test for that.
QWidget *SupportPanel::buildBody()
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("supportBody"));
    body->setStyleSheet(QStringLiteral("#supportBody { background: transparent; }"));
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(10);

    // An empty function means that the caller offers no such page, so no button is created.
    if (m_actions.openWaitingOrders) {
        // What support asks about first when sales are missing: the orders the till still holds.
        m_waitingOrders = new AppButton(S::waitingOrdersTitle(), [this] { m_actions.openWaitingOrders(this); },
                                        AppButtonVariant::primary, 44, body);
        m_waitingOrders->setObjectName(QStringLiteral("supportWaitingOrders"));
        layout->addWidget(m_waitingOrders);
        layout->addSpacing(10);
    }
    layout->addWidget(addText(body, QStringLiteral("supportDirect"), [] { return S::supportDirect(); }, AppColors::textSecondary, 13, 600));
    // The text shown comes from S and the address from m_links, so the two have to agree for the
    // row to dial the number it displays. The same holds for the rows below.
    layout->addWidget(contactRow(body, QStringLiteral("supportPhoneRow"), QStringLiteral("call"), AppColors::primary,
                                 [] { return S::supportPhone(); }, [] { return S::supportCall(); }, m_links.phone));
    layout->addWidget(contactRow(body, QStringLiteral("supportWhatsappRow"), QStringLiteral("chat"), AppColors::success,
                                 [] { return S::supportWhatsappNumber(); }, [] { return S::supportWhatsapp(); },
                                 m_links.whatsapp));
    layout->addWidget(contactRow(body, QStringLiteral("supportEmailRow"), QStringLiteral("mail"), AppColors::warning,
                                 [] { return S::supportEmail(); }, [] { return S::supportEmailLabel(); }, m_links.email));

    layout->addSpacing(10);
    layout->addWidget(addText(body, QStringLiteral("supportSocial"), [] { return S::supportSocial(); }, AppColors::textSecondary, 13, 600));
    auto *cards = new QHBoxLayout;
    cards->setSpacing(12);
    // Both cards get a stretch of 1, so spare width is shared evenly between them.
    cards->addWidget(socialCard(body, QStringLiteral("supportInstagramCard"), QStringLiteral("photo_camera"),
                                {AppColors::color(instagramOrange), AppColors::color(instagramPink), AppColors::color(instagramPurple)},
                                [] { return S::supportInstagram(); }, [] { return S::supportInstagramHandle(); },
                                m_links.instagram),
                     1);
    cards->addWidget(socialCard(body, QStringLiteral("supportFacebookCard"), QStringLiteral("thumb_up"),
                                {AppColors::color(facebookBlue)}, [] { return S::supportFacebook(); },
                                [] { return S::supportFacebookName(); }, m_links.facebook),
                     1);
    layout->addLayout(cards);

    layout->addSpacing(14);
    layout->addWidget(new DashedLine(body));
    layout->addSpacing(6);
    auto *footer = new QHBoxLayout;
    footer->setSpacing(12);
    auto *footerTexts = new QVBoxLayout;
    footerTexts->setSpacing(2);
    footerTexts->addWidget(addText(body, QStringLiteral("supportUrgentQuestion"), [] { return S::supportUrgentQuestion(); }, AppColors::textMain, 15, 700));
    QLabel *urgent = addText(body, QStringLiteral("supportUrgentBody"), [] { return S::supportUrgentBody(); }, AppColors::textSecondary, 13, 400);
    // Wrapping lets the long text grow downwards, so the hours beside it keep their place.
    urgent->setWordWrap(true);
    footerTexts->addWidget(urgent);
    footer->addLayout(footerTexts, 1);

    auto *hours = new QFrame(body);
    hours->setObjectName(QStringLiteral("supportHoursPill"));
    // As in iconTile, the name must be set before the sheet that is built from it.
    hours->setStyleSheet(AppTheme::tintedTileStyleSheet(hours->objectName(), AppColors::primary, 16));
    auto *hoursLayout = new QHBoxLayout(hours);
    hoursLayout->setContentsMargins(12, 6, 14, 6);
    hoursLayout->setSpacing(6);
    hoursLayout->addWidget(new AppIcon(QStringLiteral("schedule"), 18, AppColors::color(AppColors::primary), hours));
    hoursLayout->addWidget(addText(hours, QStringLiteral("supportHours"), [] { return S::supportHours(); }, AppColors::primary, 13, 600));
    footer->addWidget(hours, 0, Qt::AlignVCenter);
    layout->addLayout(footer);
    // The heading is registered like the other texts, but the lines get a container of their own,
    // so a refresh can clear them without touching the rest. It stays empty here and is filled
    // when the page is shown.
    if (m_actions.todaysActivity) {
        layout->addSpacing(14);
        layout->addWidget(addText(body, QStringLiteral("supportActivityTitle"), [] { return S::supportActivityTitle(); },
                                  AppColors::textSecondary, 13, 600));
        m_activity = new QWidget(body);
        m_activity->setObjectName(QStringLiteral("supportActivity"));
        auto *list = new QVBoxLayout(m_activity);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(4);
        layout->addWidget(m_activity);
    }
    // Takes up any height left over, so the sections stay together at the top of a tall window.
    layout->addStretch(1);
    return body;
}

// The list is read anew at each show, so a record added while the page is open appears the next
// time it is shown.
void SupportPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refreshActivity();
}

void SupportPanel::refreshActivity()
{
    // showEvent calls this on every panel, including one built without an activity section.
    if (!m_activity || !m_actions.todaysActivity)
        return;
    // At most 40 lines are created, in the order delivered: of 55 entries the first 40 appear and
    // the other 15 are left out.
    constexpr int shown = 40;
    QLayout *list = m_activity->layout();
    // takeAt hands over the layout item, so it has to be deleted here, and its label separately,
    // because deleting the item does not delete the widget. The loop ends when the emptied layout
    // returns null.
    while (QLayoutItem *item = list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<AuditTrail::Entry> entries = m_actions.todaysActivity();
    // Makes one wrapped label and appends it to the list. It bypasses addText because these labels
    // do not survive the next refresh, and a registered pointer to one would dangle.
    const auto line = [this](const QString &objectName, const QString &text, QRgb color) {
        auto *label = new QLabel(text, m_activity);
        label->setObjectName(objectName);
        // Names and reasons in these lines were typed by people: never markup.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setFont(AppTheme::font(13));
        // name gives the colour as "#rrggbb", a form that a style sheet accepts.
        label->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::color(color).name()));
        m_activity->layout()->addWidget(label);
    };
    // The label for an empty day has its own object name, by which retranslate finds it later.
    if (entries.isEmpty())
        line(QStringLiteral("supportActivityEmpty"), S::supportActivityEmpty(), AppColors::textSecondary);
    for (qsizetype i = 0; i < entries.size() && i < shown; ++i) {
        const AuditTrail::Entry &entry = entries.at(i);
        // The record itself stays in the log's language; the time is the till's.
        line(QStringLiteral("supportActivityLine"),
             entry.at.toLocalTime().toString(QStringLiteral("HH:mm")) + QStringLiteral("  ") + entry.text,
             AppColors::textMain);
    }
}

// Asks each registered function for its text again, so the wording follows whatever language is
// current at the time of the call. The button keeps its text itself and the empty-list label is
// not registered, so both are refreshed separately.
void SupportPanel::retranslate()
{
    // Read as const so that the loop does not detach the implicitly shared list.
    for (const auto &[label, text] : std::as_const(m_texts))
        label->setText(text());
    if (m_waitingOrders)
        m_waitingOrders->setLabel(S::waitingOrdersTitle());
    // The records stay as they are; only the text for none follows the language.
    if (m_activity) {
        // The search returns null when the list shows records, and there is then nothing to
        // translate.
        if (auto *empty = m_activity->findChild<QLabel *>(QStringLiteral("supportActivityEmpty")))
            empty->setText(S::supportActivityEmpty());
    }
}

// Runs once at construction and again on each change of direction. It sets the name outright
// instead of flipping the current one, so repeated calls do no harm.
void SupportPanel::pointChevrons()
{
    // The chevrons point to the end of the line: right in English, left in Arabic.
    const QString name = layoutDirection() == Qt::RightToLeft ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right");
    for (AppIcon *chevron : std::as_const(m_chevrons))
        chevron->setName(name);
}
