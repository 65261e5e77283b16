#pragma once

#include <QRgb>

// Tile colour of a category's products: one of eight fixed colours, picked by the id.
QRgb categoryColorFromId(int categoryId);
