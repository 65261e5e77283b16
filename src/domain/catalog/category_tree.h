#pragma once

#include "domain/catalog/menu_category_entity.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <optional>

// Categories grouped under their parents, each group sorted by sort order (ties keep input order).
// A category whose parent is missing is unreachable from the top level.
class CategoryTree
{
public:
    static CategoryTree fromCategories(const QList<MenuCategoryEntity> &categories);

    // No parent: the top-level categories.
    QList<MenuCategoryEntity> childrenOf(std::optional<int> parentId) const;
    bool hasChildren(int categoryId) const;
    // The id itself and every id below it; safe against cycles in the data.
    QSet<int> descendantCategoryIds(int categoryId) const;

    static std::optional<MenuCategoryEntity> findById(int categoryId, const QList<MenuCategoryEntity> &categories);

private:
    QList<MenuCategoryEntity> m_roots;
    QHash<int, QList<MenuCategoryEntity>> m_children;
};
