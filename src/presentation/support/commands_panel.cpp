/*
 * Hands the base page its title as a function instead of fixed text.
 */
#include "presentation/support/commands_panel.h"

#include "core/localization/s.h"

CommandsPanel::CommandsPanel(QWidget *parent) : FeaturePage([] { return S::orderNavCmd(); }, parent)
{
    setObjectName(QStringLiteral("commandsPanel"));
}
