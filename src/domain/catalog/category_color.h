#pragma once

#include <QtGlobal>

// Tile colour of a category's products: one of eight fixed colours, picked by the id.
quint32 categoryColorFromId(int categoryId);
