/*
 * Shows the products as tickable rows with a search field and saves the ticked ones as favourites
 * through the cubit. The ticks live in one FavoritesSelection, which the dialog changes and the
 * list model reads by reference. A click passes the product's id to toggle, which updates the
 * selection and has the model repaint that row, while typing runs applyQuery, which swaps the
 * model's rows. Saving runs as a coroutine that locks the controls, awaits the cubit, and then
 * either closes the dialog with an answer or unlocks it and shows a popup.
 */
#include "presentation/order/dialogs/select_favorites_dialog.h"

#include "core/localization/app_language.h"
#include "core/localization/s.h"
#include "core/logging/failure_log.h"
#include "core/logging/log_categories.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/status_popup.h"
#include "presentation/order/menu_cubit.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// The visible products as checkable rows. Ticks live in the dialog's selection, so rows hidden by
// the search keep theirs.
class FavoritesListModel : public QAbstractListModel
{
public:
    static constexpr int productIdRole = Qt::UserRole + 1;

    // Keeps a reference, not a copy, so the selection has to exist before the model. The dialog
    // declares m_selection above m_model, which fixes that order of construction.
    FavoritesListModel(const FavoritesSelection &selection, QObject *parent)
        : QAbstractListModel(parent), m_selection(selection)
    {
    }

    // Rows are positions in the selection's products(), not product ids. With rows {4, 9}, the
    // second line of the list shows products().at(9).
    void setRows(QList<qsizetype> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }

    // Repaints the box of a product after its tick changed. A product that the search hides
    // matches no row and emits nothing, which is fine because data() reads the tick from the
    // selection when the row comes back.
    void refreshProduct(int productId)
    {
        for (qsizetype row = 0; row < m_rows.size(); ++row) {
            if (productAt(row).id == productId) {
                const QModelIndex at = index(static_cast<int>(row));
                emit dataChanged(at, at, {Qt::CheckStateRole});
            }
        }
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // A flat list: rows have no children, so any valid parent reports zero.
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size())
            return {};
        const MenuProductEntity &product = productAt(index.row());
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return product.localizedName(AppLanguage::current());
        case Qt::CheckStateRole:
            return m_selection.isSelected(product.id) ? Qt::Checked : Qt::Unchecked;
        case productIdRole:
            return product.id;
        default:
            return {};
        }
    }

    // Not user-checkable: the whole row toggles on a click, the box included, exactly once.
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
    }

private:
    // Maps a view row to a product through m_rows; the row must lie within m_rows, since at() does
    // not accept others.
    const MenuProductEntity &productAt(qsizetype row) const { return m_selection.products().at(m_rows.at(row)); }

    const FavoritesSelection &m_selection;
    QList<qsizetype> m_rows;
};

// The selection starts from the cubit's state at this moment, or from an empty MenuState without a
// cubit. Members are initialised in the order the header declares them.
SelectFavoritesDialog::SelectFavoritesDialog(QWidget *parent, MenuCubit *cubit)
    : OrderDialog(parent), m_cubit(cubit), m_selection(cubit ? cubit->state() : MenuState{}),
      m_model(new FavoritesListModel(m_selection, this)),
      m_title(makeLabel(card(), QStringLiteral("favoritesTitle"), AppColors::textMain, 18, 700)),
      m_close(makeCloseButton(card(), QStringLiteral("favoritesClose"))), m_search(new QLineEdit(card())),
      m_list(new QListView(card())),
      m_empty(makeLabel(card(), QStringLiteral("favoritesEmpty"), AppColors::textSecondary, 14)),
      m_save(new AppButton({}, [this] { save(); }, AppButtonVariant::primary, 48, card()))
{
    setObjectName(QStringLiteral("selectFavoritesDialog"));
    m_save->setObjectName(QStringLiteral("favoritesSave"));
    m_save->setAutoDefault(false);
    setPrimaryButton(m_save);

    m_search->setObjectName(QStringLiteral("favoritesSearch"));
    m_search->setFixedHeight(44);
    m_search->setFont(AppTheme::font(14));
    m_search->setClearButtonEnabled(true);
    m_search->setStyleSheet(
        QString(QStringLiteral("QLineEdit { background: white; color: %1; border: 1px solid %2; border-radius: 10px;"
                               " padding: 0 12px; } QLineEdit:focus { border: 1.5px solid %3; }"))
            .arg(AppColors::css(AppColors::textMain), AppColors::css(AppColors::border),
                 AppColors::css(AppColors::primary)));

    m_list->setObjectName(QStringLiteral("favoritesList"));
    m_list->setModel(m_model);
    // Lets the view measure one row and reuse its size, which keeps long lists quick; it holds
    // only as long as all rows have the same height.
    m_list->setUniformItemSizes(true);
    // The ticks are the only choice shown, so the view keeps no selection of its own beside them.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setFont(AppTheme::font(14));
    m_list->setCursor(Qt::PointingHandCursor);
    m_list->setStyleSheet(QString(QStringLiteral("QListView { border: 1px solid %1; border-radius: 10px; background: white;"
                                                 " outline: none; } QListView::item { padding: 10px 8px; }"
                                                 "QListView::item:hover { background: %2; }"))
                              .arg(AppColors::css(AppColors::border),
                                   AppColors::css(AppColors::inkOverlay(AppColors::Ink::hover))));
    m_empty->setAlignment(Qt::AlignCenter);

    auto *header = new QHBoxLayout;
    header->addWidget(m_title, 1);
    header->addWidget(m_close, 0, Qt::AlignTop);

    auto *layout = new QVBoxLayout(card());
    layout->setContentsMargins(22, 20, 22, 22);
    layout->setSpacing(12);
    layout->addLayout(header);
    layout->addWidget(m_search);
    layout->addWidget(m_list, 1);
    // The list and the empty message have the same stretch, and applyQuery shows one of them at a
    // time, so whichever is visible fills the card.
    layout->addWidget(m_empty, 1);
    layout->addWidget(m_save);

    connect(m_close, &QToolButton::clicked, this, [this] { finish(QDialog::Rejected); });
    connect(m_search, &QLineEdit::textChanged, this, &SelectFavoritesDialog::applyQuery);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        toggle(index.data(FavoritesListModel::productIdRole).toInt());
    });
    // Has to come last: it sets the texts and, through applyQuery, gives the model its first rows,
    // so all widgets must exist by now.
    retranslate();
}

SelectFavoritesDialog::~SelectFavoritesDialog() = default;

QCoro::Task<std::optional<bool>> SelectFavoritesDialog::show(QWidget *context, MenuCubit *cubit)
{
    auto *dialog = new SelectFavoritesDialog(hostFor(context), cubit);
    const std::optional<bool> answer = co_await presentOrderDialog(dialog);
    co_return answer;
}

// Ignored during a save, because the ids were already handed over and a later tick would be
// missing from what is stored.
void SelectFavoritesDialog::toggle(int productId)
{
    if (m_saving)
        return;
    m_selection.toggle(productId);
    m_model->refreshProduct(productId);
}

// The coroutine starts at once and sets m_saving before it first suspends, so a second press finds
// the flag set. Dropping the task object does not cancel it.
void SelectFavoritesDialog::save()
{
    if (m_saving)
        return;
    QCoro::Task<void> saving = runSave();
    Q_UNUSED(saving); // runs on by itself and catches everything
}

// Nobody awaits this task, so a failure has to be turned into a result here. Without a cubit the
// result stays at failure and the user gets the failure popup.
QCoro::Task<void> SelectFavoritesDialog::runSave()
{
    QPointer<SelectFavoritesDialog> self(this);
    QPointer<MenuCubit> cubit = m_cubit;
    setSaving(true);
    SaveFavoritesResult result = SaveFavoritesResult::failure;
    try {
        if (cubit) {
            // The ids are collected here once, before the wait; the controls are already locked,
            // so they match what the user sees.
            QCoro::Task<SaveFavoritesResult> call = cubit->saveFavorites(m_selection.orderedIds());
            result = co_await std::move(call);
        }
    } catch (...) {
        logFailure(lcSync, "Saving the favorites", std::current_exception());
        result = SaveFavoritesResult::failure;
    }
    // The dialog may have been destroyed during the await, so no member may be touched before this
    // check.
    if (!self)
        co_return;
    if (result == SaveFavoritesResult::success) {
        // Set before finish, so that the answer is in place when the dialog closes.
        m_answer = true;
        finish(QDialog::Accepted);
        co_return;
    }
    // Unlocked with the ticks as they were, so the user can simply press save again.
    setSaving(false);
    StatusPopup::show(result == SaveFavoritesResult::noInternet ? S::noInternetMessage() : S::favoritesSaveFailure(),
                      this);
}

// Keeps the flag and the controls in step. The dialog also cannot be dismissed while saving, so it
// stays open to report the outcome.
void SelectFavoritesDialog::setSaving(bool saving)
{
    m_saving = saving;
    setDismissible(!saving);
    m_save->setLoading(saving);
    m_close->setEnabled(!saving);
    m_search->setEnabled(!saving);
    m_list->setEnabled(!saving);
}

void SelectFavoritesDialog::applyQuery()
{
    m_model->setRows(m_selection.visibleRows(m_search->text()));
    const bool empty = m_model->rowCount() == 0;
    m_list->setVisible(!empty);
    m_empty->setVisible(empty);
}

// Adds the inset back at top and bottom to get the window's height, then takes 75 % of it within
// 360 to 640. A window of 800 gives 600, one of 400 gives 300 and so 360, and one of 1000 gives
// 750 and so 640.
QSize SelectFavoritesDialog::maximumCardSize(QSize area) const
{
    const int windowHeight = area.height() + 2 * inset;
    return {480, std::clamp(static_cast<int>(std::lround(windowHeight * 0.75)), 360, 640)};
}

void SelectFavoritesDialog::retranslate()
{
    m_title->setText(S::orderEditFavorites());
    m_search->setPlaceholderText(S::favoritesDialogSearchHint());
    m_empty->setText(S::favoritesDialogEmpty());
    m_save->setLabel(S::applyDiscountSaveChanges());
    // The language can change during a save, so the loading look is applied again after the new
    // label.
    m_save->setLoading(m_saving);
    // Names, and so what the search finds, follow the language.
    applyQuery();
}
