#pragma once

#include <QString>

// Put in a state's errorMessage when a required field is empty; the screen shows its own text instead.
inline const QString validationErrorMarker = QStringLiteral("__validation__");
