#pragma once

#include <QList>
#include <QString>

// What the home screen's feature area shows. `held` lists the saved orders and `onHold` the ones
// labelled "Held": the words cross on purpose.
enum class HomeDestination { order, callCenter, held, onHold, reports, history, commands, support };

// The destinations in shortcut order: Ctrl+1 is the first, Ctrl+8 the last.
inline const QList<HomeDestination> &homeDestinationsByShortcut()
{
    static const QList<HomeDestination> all{HomeDestination::order,   HomeDestination::callCenter,
                                            HomeDestination::held,    HomeDestination::onHold,
                                            HomeDestination::reports, HomeDestination::history,
                                            HomeDestination::commands, HomeDestination::support};
    return all;
}

// The destination's name as the sidebar and its card show it ("CMD" has no sidebar tile).
QString homeDestinationTitle(HomeDestination destination);

// "Ctrl+1" … "Ctrl+8".
inline QString homeDestinationKeys(HomeDestination destination)
{
    return QStringLiteral("Ctrl+%1").arg(homeDestinationsByShortcut().indexOf(destination) + 1);
}
