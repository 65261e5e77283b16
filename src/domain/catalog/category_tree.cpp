/*
 * Indexes a flat category list by parent and answers navigation queries from that index.
 * fromCategories fills the top level and the child groups in one pass, then sorts them; the member
 * queries only read the result, while findById scans the list it is given.
 */
#include "domain/catalog/category_tree.h"

#include <QQueue>

#include <algorithm>

CategoryTree CategoryTree::fromCategories(const QList<MenuCategoryEntity> &categories)
{
    CategoryTree tree;
    for (const MenuCategoryEntity &category : categories) {
        if (category.parentId)
            tree.m_children[*category.parentId].append(category);
        else
            tree.m_roots.append(category);
    }
    const auto bySortOrder = [](const MenuCategoryEntity &a, const MenuCategoryEntity &b) {
        return a.sortOrder < b.sortOrder;
    };
    std::stable_sort(tree.m_roots.begin(), tree.m_roots.end(), bySortOrder);
    for (QList<MenuCategoryEntity> &group : tree.m_children)
        std::stable_sort(group.begin(), group.end(), bySortOrder);
    return tree;
}

QList<MenuCategoryEntity> CategoryTree::childrenOf(std::optional<int> parentId) const
{
    if (!parentId)
        return m_roots;
    // An id without a group yields an empty list, so leaves and unknown ids look the same.
    return m_children.value(*parentId);
}

bool CategoryTree::hasChildren(int categoryId) const
{
    const auto it = m_children.constFind(categoryId);
    return it != m_children.cend() && !it->isEmpty();
}

QSet<int> CategoryTree::descendantCategoryIds(int categoryId) const
{
    // An id is queued only when first added to this set, so the loop ends even on cyclic data. If
    // 1 has children 2 and 3, and 3 lists 1 as a child, the result is 1, 2 and 3.
    QSet<int> seen{categoryId};
    QQueue<int> queue;
    queue.enqueue(categoryId);
    while (!queue.isEmpty()) {
        const auto it = m_children.constFind(queue.dequeue());
        if (it == m_children.cend())
            continue;
        for (const MenuCategoryEntity &child : *it) {
            if (!seen.contains(child.id)) {
                seen.insert(child.id);
                queue.enqueue(child.id);
            }
        }
    }
    return seen;
}

std::optional<MenuCategoryEntity> CategoryTree::findById(int categoryId, const QList<MenuCategoryEntity> &categories)
{
    for (const MenuCategoryEntity &category : categories) {
        if (category.id == categoryId)
            return category;
    }
    return std::nullopt;
}
