/*
 * Shows the discount dialog as a view over a DiscountSelection, which holds the choice and its
 * rules. show() checks the permissions, opens the dialog and awaits the answer; the constructor
 * builds the widgets and, when the list is permitted, starts loadDiscounts(). Clicks go to the
 * selection, and refresh() then copies its state onto the tiles, the spinner, the custom row and
 * the save button. The selection sends no signals, so code that changes it must call refresh()
 * itself. An answer is only set in submit(), which leaves the dialog open when the choice gives no
 * discount.
 */
#include "presentation/order/dialogs/apply_discount_dialog.h"

#include "core/localization/app_language.h"
#include "core/localization/s.h"
#include "core/logging/failure_log.h"
#include "core/logging/log_categories.h"
#include "core/session/auth_session_holder.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_loading.h"
#include "domain/repositories/discounts_repository.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The round indicator of a radio tile, filled while selected.
class RadioIndicator : public QWidget
{
public:
    explicit RadioIndicator(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(20, 20);
        // Lets clicks fall through to the tile button underneath, so pressing the circle selects
        // the tile too.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setSelected(bool selected)
    {
        m_selected = selected;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor primary = AppColors::color(AppColors::primary);
        painter.setPen(QPen(primary, 2));
        painter.setBrush(Qt::NoBrush);
        // The 2 px pen is centred on the outline: in the 20 px widget the ring runs from 1.5 to
        // 18.5 and paints from 0.5 to 19.5, so its edge is not clipped.
        painter.drawEllipse(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
        if (m_selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(primary);
            // The dot spans 5.5 to 14.5, which leaves a 3 px gap to the inner edge of the ring at
            // 2.5.
            painter.drawEllipse(QRectF(rect()).adjusted(5.5, 5.5, -5.5, -5.5));
        }
    }

private:
    bool m_selected = false;
};

// The selected look is a 6 % primary tint with a primary border; the hover overlay is the same in
// both states.
QString tileSheet(bool selected)
{
    return QString(QStringLiteral("QPushButton { text-align: left; padding: 0; border-radius: 12px; background: %1;"
                                  " border: 1px solid %2; }"
                                  "QPushButton:hover { background: %3; }"))
        .arg(selected ? AppColors::css(AppColors::withOpacity(AppColors::primary, 0.06)) : QStringLiteral("white"),
             AppColors::css(selected ? AppColors::primary : AppColors::border),
             AppColors::css(AppColors::inkOverlay(AppColors::Ink::hover)));
}

// A radio tile: indicator, title (14, medium) and description (11, grey).
QPushButton *makeTile(QWidget *parent, const QString &objectName)
{
    auto *tile = new QPushButton(parent);
    tile->setObjectName(objectName);
    // Push buttons inside a QDialog are auto-default unless told otherwise, and Enter could then
    // press a tile instead of the primary button.
    tile->setAutoDefault(false);
    tile->setCursor(Qt::PointingHandCursor);
    tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    auto *indicator = new RadioIndicator(tile);
    // The object names given to the indicator and the two labels are how setTileTexts() and
    // setTileSelected() find them again; a name changed here has to change there as well.
    indicator->setObjectName(QStringLiteral("discountTileIndicator"));
    auto *title = new QLabel(tile);
    title->setObjectName(QStringLiteral("discountTileTitle"));
    title->setWordWrap(true);
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    title->setStyleSheet(AppTheme::labelStyleSheet(AppColors::textMain, 14, 500));
    auto *description = new QLabel(tile);
    description->setObjectName(QStringLiteral("discountTileDescription"));
    description->setWordWrap(true);
    description->setAttribute(Qt::WA_TransparentForMouseEvents);
    description->setStyleSheet(AppTheme::labelStyleSheet(AppColors::textSecondary, 11));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(title);
    texts->addWidget(description);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    row->addWidget(indicator, 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);
    return tile;
}

// Works only on tiles built by makeTile(): the labels are looked up by name and used without a
// null check.
void setTileTexts(QPushButton *tile, const QString &title, const QString &description)
{
    tile->findChild<QLabel *>(QStringLiteral("discountTileTitle"))->setText(title);
    tile->findChild<QLabel *>(QStringLiteral("discountTileDescription"))->setText(description);
    tile->setAccessibleName(title);
}

void setTileSelected(QPushButton *tile, bool selected)
{
    tile->setProperty("selected", selected);
    tile->setStyleSheet(tileSheet(selected));
    // RadioIndicator has no Q_OBJECT macro, so findChild() cannot look it up by its own type. It
    // is found as a QWidget by name and cast, which holds as long as that name is given to nothing
    // but a RadioIndicator inside a tile.
    static_cast<RadioIndicator *>(tile->findChild<QWidget *>(QStringLiteral("discountTileIndicator")))->setSelected(selected);
}

} // namespace

// The spinner, tile list, custom row, custom field and Apply button start without a parent and get
// one below, when they are placed into the body or the custom row.
ApplyDiscountDialog::ApplyDiscountDialog(QWidget *parent, bool fromListAllowed, bool customAllowed,
                                         std::shared_ptr<DiscountsRepository> repository,
                                         std::optional<AppliedDiscount> current)
    : OrderDialog(parent), m_selection(fromListAllowed, customAllowed, std::move(current)),
      m_repository(std::move(repository)),
      m_title(makeLabel(card(), QStringLiteral("applyDiscountTitle"), AppColors::textMain, 18, 700)),
      m_close(makeCloseButton(card(), QStringLiteral("applyDiscountClose"))),
      m_spinner(new AppLoading(28)), m_tileList(new QVBoxLayout), m_customRow(new QWidget),
      m_customField(new QLineEdit), m_apply(makeButton(nullptr, QStringLiteral("applyDiscountApply"), true)),
      m_save(new AppButton({}, [this] { submit(); }, AppButtonVariant::primary, 48, card()))
{
    setObjectName(QStringLiteral("applyDiscountDialog"));
    m_save->setObjectName(QStringLiteral("applyDiscountSave"));
    m_save->setAutoDefault(false);
    setPrimaryButton(m_save);
    m_spinner->setObjectName(QStringLiteral("applyDiscountLoading"));

    auto *header = new QHBoxLayout;
    header->addWidget(m_title, 1);
    header->addWidget(m_close, 0, Qt::AlignTop);

    // The custom percentage: up to three digits with a "%" drawn at the field's end.
    m_customField->setObjectName(QStringLiteral("applyDiscountCustomField"));
    // The pattern limits typing to three digits but not the value: 999 can be entered here and is
    // turned down on submit by DiscountSelection::parseCustomPercent(), which stops at 100.
    m_customField->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), m_customField));
    m_customField->setInputMethodHints(Qt::ImhDigitsOnly);
    m_customField->setFixedHeight(44);
    m_customField->setFont(AppTheme::font(15));
    m_customField->setTextMargins(0, 0, 22, 0);
    m_customField->setStyleSheet(
        QString(QStringLiteral("QLineEdit { background: white; color: %1; border: 1px solid %2; border-radius: 10px;"
                               " padding: 0 12px; } QLineEdit:focus { border: 1.5px solid %3; }"))
            .arg(AppColors::css(AppColors::textMain), AppColors::css(AppColors::border),
                 AppColors::css(AppColors::primary)));
    auto *percent = new QLabel(QStringLiteral("%"), m_customField);
    percent->setObjectName(QStringLiteral("applyDiscountPercentSign"));
    percent->setStyleSheet(AppTheme::labelStyleSheet(AppColors::textSecondary, 15, 600));
    // A layout set on the line edit itself places the label on top of the field, and the stretch
    // pushes it to the far end.
    auto *percentLayout = new QHBoxLayout(m_customField);
    percentLayout->setContentsMargins(12, 0, 12, 0);
    percentLayout->addStretch(1);
    percentLayout->addWidget(percent);
    m_apply->setParent(m_customRow);
    auto *customRowLayout = new QHBoxLayout(m_customRow);
    customRowLayout->setContentsMargins(0, 0, 0, 0);
    customRowLayout->setSpacing(10);
    customRowLayout->addWidget(m_customField, 1);
    customRowLayout->addWidget(m_apply);

    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(10);
    m_spinner->setParent(body);
    bodyLayout->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_tileList->setSpacing(10);
    // This nested layout is still empty. Since it already has its place, tiles added after the
    // download appear above the custom tile, however late they arrive.
    bodyLayout->addLayout(m_tileList);
    // Without the custom permission m_customTile stays null, which is why refresh() and
    // retranslate() test it before use.
    if (m_selection.customAllowed()) {
        m_customTile = makeTile(body, QStringLiteral("applyDiscountCustomTile"));
        connect(m_customTile, &QPushButton::clicked, this, &ApplyDiscountDialog::selectCustom);
        bodyLayout->addWidget(m_customTile);
    }
    m_customRow->setParent(body);
    bodyLayout->addWidget(m_customRow);
    bodyLayout->addStretch(1);
    auto *scroll = new DialogScrollArea(card());
    scroll->setWidget(body);

    auto *layout = new QVBoxLayout(card());
    layout->setContentsMargins(24, 20, 24, 24);
    layout->setSpacing(14);
    layout->addLayout(header);
    layout->addWidget(scroll, 1);
    layout->addWidget(m_save);

    connect(m_close, &QToolButton::clicked, this, [this] { finish(QDialog::Rejected); });
    connect(m_apply, &QPushButton::clicked, this, &ApplyDiscountDialog::submit);
    connect(m_customField, &QLineEdit::returnPressed, this, &ApplyDiscountDialog::submit);

    retranslate();
    // Has to come last: loadDiscounts() runs right here up to its first suspension and calls
    // refresh(), which touches the widgets created above.
    if (m_selection.needsList()) {
        QCoro::Task<void> loading = loadDiscounts();
        Q_UNUSED(loading); // runs on by itself and catches everything
    } else {
        // With nothing to load, the selection already starts on custom when that is permitted, so
        // one refresh() is enough to open the custom row.
        refresh();
    }
}

QCoro::Task<std::optional<AppliedDiscount>> ApplyDiscountDialog::show(QWidget *context, const AuthSessionHolder *session,
                                                                      std::shared_ptr<DiscountsRepository> repository,
                                                                      std::optional<AppliedDiscount> current)
{
    // A null session counts as holding neither permission, so the caller gets none, the same
    // result as when the cashier closes the dialog.
    const bool fromList = session && session->hasPermission(Permissions::discountsFromList);
    const bool custom = session && session->hasPermission(Permissions::discountsCustom);
    if (!DiscountSelection::canOffer(fromList, custom))
        co_return std::nullopt;
    auto *dialog = new ApplyDiscountDialog(hostFor(context), fromList, custom, std::move(repository), std::move(current));
    const std::optional<AppliedDiscount> answer = co_await presentOrderDialog(dialog);
    co_return answer;
}

QCoro::Task<void> ApplyDiscountDialog::loadDiscounts()
{
    // The dialog may be destroyed while the download is under way. The guarded pointer detects
    // that afterwards, and the local shared pointer keeps the repository alive without relying on
    // the member.
    QPointer<ApplyDiscountDialog> self(this);
    std::shared_ptr<DiscountsRepository> repository = m_repository;
    m_selection.beginLoading();
    refresh();
    std::optional<QList<DiscountEntity>> loaded;
    try {
        // A null repository leaves `loaded` unset and so ends in failLoading(), just like an
        // exception. An empty list that did arrive is still a success.
        if (repository) {
            QList<DiscountEntity> discounts = co_await repository->getDiscounts();
            loaded = std::move(discounts);
        }
    } catch (...) {
        // A failed download leaves only the custom choice; the cashier is told nothing.
        logFailure(lcOrders, "Loading the discounts", std::current_exception());
    }
    // After the await no member may be touched before this check; the catch block above keeps to
    // that by only logging.
    if (!self)
        co_return;
    if (loaded)
        m_selection.finishLoading(*loaded);
    else
        m_selection.failLoading();
    // With nothing carried over, the field keeps whatever text it has.
    if (!m_selection.initialCustomText().isEmpty())
        m_customField->setText(m_selection.initialCustomText());
    // The tiles must exist before refresh(), which gives them their style sheet and marks the
    // preselected one.
    rebuildTiles();
    refresh();
}

void ApplyDiscountDialog::selectDiscount(int discountId)
{
    m_selection.selectDiscount(discountId);
    refresh();
}

void ApplyDiscountDialog::selectCustom()
{
    m_selection.selectCustom();
    refresh();
    // Focus moves once refresh() has shown the row, so the percentage can be typed straight away.
    m_customField->setFocus();
}

void ApplyDiscountDialog::submit()
{
    // Disabling the save button does not cover this case: the custom tile can be chosen during the
    // download, and then Apply and Return in the field also lead here.
    if (m_selection.isLoading())
        return;
    const std::optional<AppliedDiscount> discount = m_selection.submit(m_customField->text());
    // None means there is nothing to apply, for example an empty field, 101 percent or no tile
    // chosen; the dialog stays open without a message.
    if (!discount)
        return;
    // Stored before finish(), so answer() already holds the choice when the dialog closes.
    m_answer = discount;
    finish(QDialog::Accepted);
}

QSize ApplyDiscountDialog::maximumCardSize(QSize area) const
{
    // 438 wide at most, and the window's height minus 48.
    return {438, area.height()};
}

void ApplyDiscountDialog::rebuildTiles()
{
    // Deleting a tile also takes it out of the layout and drops its connection; the list is
    // cleared right after so that no dangling pointers remain for refresh() or retranslate().
    qDeleteAll(m_tiles);
    m_tiles.clear();
    for (const DiscountEntity &discount : m_selection.discounts()) {
        // The parent is the scroll area's body, reached through the custom row because the body is
        // not kept as a member.
        QPushButton *tile = makeTile(m_customRow->parentWidget(), QStringLiteral("applyDiscountTile"));
        // refresh() and retranslate() read this property to match a tile to its discount.
        tile->setProperty("discountId", discount.id);
        connect(tile, &QPushButton::clicked, this, [this, id = discount.id] { selectDiscount(id); });
        m_tileList->addWidget(tile);
        m_tiles.append(tile);
    }
    // makeTile() leaves the labels empty; this fills them in.
    retranslate();
}

void ApplyDiscountDialog::refresh()
{
    const bool loading = m_selection.isLoading();
    m_spinner->setVisible(loading);
    for (QPushButton *tile : std::as_const(m_tiles)) {
        const int id = tile->property("discountId").toInt();
        // An empty selectedId() equals no id, so with neither a discount nor custom chosen no tile
        // is marked.
        setTileSelected(tile, !m_selection.isCustomSelected() && m_selection.selectedId() == id);
        tile->setVisible(!loading);
    }
    if (m_customTile)
        setTileSelected(m_customTile, m_selection.isCustomSelected());
    m_customRow->setVisible(m_selection.isCustomSelected());
    // Only loading disables saving. Without a usable choice the button stays active and submit()
    // simply does not close.
    m_save->setEnabled(!loading);
}

// Also runs from the constructor, when there are no discount tiles yet, and from rebuildTiles().
// Titles and descriptions are read from the entities again on each call, so they follow the
// current language.
void ApplyDiscountDialog::retranslate()
{
    m_title->setText(S::applyDiscountTitle());
    for (QPushButton *tile : std::as_const(m_tiles)) {
        const int id = tile->property("discountId").toInt();
        for (const DiscountEntity &discount : m_selection.discounts()) {
            if (discount.id == id) {
                setTileTexts(tile, discount.localizedTitle(AppLanguage::current()), discount.localizedDescription(AppLanguage::current()));
                break;
            }
        }
    }
    if (m_customTile)
        setTileTexts(m_customTile, S::applyDiscountCustom(), S::applyDiscountCustomDescription());
    m_apply->setText(S::applyDiscountApply());
    m_save->setLabel(S::applyDiscountSaveChanges());
    // Relabelling re-enables the button; it stays disabled while the list loads.
    m_save->setEnabled(!m_selection.isLoading());
}
