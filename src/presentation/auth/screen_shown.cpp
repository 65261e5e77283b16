/*
 * A missing or hidden screen fails first; otherwise the navigator's current page must be the
 * screen itself or an ancestor of it.
 */
#include "presentation/auth/screen_shown.h"

#include "core/routing/app_navigator.h"

#include <QWidget>

bool isScreenShown(const QWidget *screen, const AppNavigator *navigator)
{
    if (!screen || !screen->isVisible())
        return false;
    if (!navigator)
        return true;
    const QWidget *page = navigator->currentPage();
    return page && (page == screen || page->isAncestorOf(screen));
}
