#include "domain/catalog/category_color.h"

#include <array>
#include <cstdlib>

quint32 categoryColorFromId(int categoryId)
{
    static constexpr std::array<quint32, 8> palette{0xFFFF6B35u, 0xFFF87171u, 0xFF22C55Eu, 0xFFA855F7u,
                                                 0xFF3B82F6u, 0xFFF59E0Bu, 0xFF14B8A6u, 0xFFEC4899u};
    // Widened first: the absolute value of the smallest int does not fit an int.
    return palette[static_cast<std::size_t>(std::llabs(static_cast<long long>(categoryId)) % 8)];
}
