/*
 * Maps destinations to the factories that build their panels. create runs the factory anew on each
 * call and falls back to a plain title card when there is none or it returns no widget, so the
 * caller gets a widget either way.
 */
#include "presentation/home/home_panels.h"

#include "presentation/home/feature_page.h"

#include <stdexcept>

void HomePanels::add(HomeDestination destination, HomePanelFactory factory)
{
    // The workspace is always alive under the panels; it is never built by a factory.
    if (destination == HomeDestination::order)
        throw std::logic_error("the order workspace has no panel factory");
    // emplace leaves an existing entry alone and reports false, so a second registration throws
    // and the first factory stays.
    if (!factory || !m_factories.emplace(destination, std::move(factory)).second)
        throw std::logic_error("a home destination was registered twice or without a factory");
}

bool HomePanels::contains(HomeDestination destination) const
{
    return m_factories.count(destination) > 0;
}

HomePanel HomePanels::create(HomeDestination destination, const HomePanelContext &context) const
{
    if (const auto it = m_factories.find(destination); it != m_factories.end()) {
        HomePanel panel = it->second(context);
        if (panel.widget)
            return panel;
    }
    auto *page = new FeaturePage([destination] { return homeDestinationTitle(destination); });
    // The enum's number goes into the name: commands, the seventh value, gives homePanel6.
    page->setObjectName(QStringLiteral("homePanel%1").arg(static_cast<int>(destination)));
    return {page, {}, {}};
}
