#pragma once

#include "domain/catalog/menu_category_entity.h"

#include <QList>
#include <QScrollArea>

class QHBoxLayout;

// The trail of entered categories on one horizontally scrolling line: "All Categories", then each
// entered category. Every entry but the last is a link; hidden while the trail is empty.
class CategoryBreadcrumbBar : public QScrollArea
{
    Q_OBJECT
public:
    explicit CategoryBreadcrumbBar(QWidget *parent = nullptr);

    void setTrail(const QList<MenuCategoryEntity> &trail);
    const QList<MenuCategoryEntity> &trail() const { return m_trail; }

    static constexpr int barHeight = 28;

signals:
    void rootTapped();
    void entryTapped(int index);

protected:
    void changeEvent(QEvent *event) override;

private:
    void rebuild();

    QList<MenuCategoryEntity> m_trail;
    QWidget *m_content = nullptr;
    QHBoxLayout *m_row = nullptr;
};
