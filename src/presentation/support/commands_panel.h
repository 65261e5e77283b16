#pragma once

#include "presentation/home/feature_page.h"

// The "CMD" destination: a placeholder page that shows only its title.
class CommandsPanel : public FeaturePage
{
    Q_OBJECT
public:
    explicit CommandsPanel(QWidget *parent = nullptr);
};
