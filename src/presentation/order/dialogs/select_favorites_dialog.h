#pragma once

#include "presentation/order/dialogs/favorites_selection.h"
#include "presentation/order/dialogs/order_dialog.h"

#include <QPointer>

class AppButton;
class FavoritesListModel;
class MenuCubit;
class QLabel;
class QLineEdit;
class QListView;
class QToolButton;

// Edits which products are favourites and saves them through the order screen's controller.
class SelectFavoritesDialog : public OrderDialog
{
    Q_OBJECT
public:
    using Answer = bool;

    SelectFavoritesDialog(QWidget *parent, MenuCubit *cubit);
    ~SelectFavoritesDialog() override;

    // True once the favourites were saved; none when closed without saving.
    static QCoro::Task<std::optional<bool>> show(QWidget *context, MenuCubit *cubit);

    std::optional<bool> answer() const { return m_answer; }
    const FavoritesSelection &selection() const { return m_selection; }
    bool isSaving() const { return m_saving; }
    QLineEdit *searchField() const { return m_search; }
    QListView *list() const { return m_list; }

    // Ticks or unticks a product (the rows call this).
    void toggle(int productId);
    // Saves the ticked products in their order; ignored while a save is running.
    void save();

protected:
    QSize maximumCardSize(QSize area) const override;
    bool cardFillsMaximumHeight() const override { return true; }
    void retranslate() override;

private:
    QCoro::Task<void> runSave();
    void setSaving(bool saving);
    void applyQuery();

    QPointer<MenuCubit> m_cubit;
    FavoritesSelection m_selection;
    std::optional<bool> m_answer;
    bool m_saving = false;
    FavoritesListModel *m_model;
    QLabel *m_title;
    QToolButton *m_close;
    QLineEdit *m_search;
    QListView *m_list;
    QLabel *m_empty;
    AppButton *m_save;
};
