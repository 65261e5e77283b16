/*
 * Formats 16 bytes as UUID text; generate() supplies random ones and leaves the fixed bits and the
 * layout to fromBytes().
 */
#include "core/utils/uuid_v4.h"

#include <QRandomGenerator>

#include <array>
#include <cstring>

QString UuidV4::generate()
{
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    unsigned char bytes[16];
    std::memcpy(bytes, words.data(), sizeof bytes);
    return fromBytes(bytes);
}

QString UuidV4::fromBytes(const unsigned char (&input)[16])
{
    unsigned char bytes[16];
    std::memcpy(bytes, input, sizeof bytes);
    // The high four bits become the version: 0xFF turns into 0x4F.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    // The top two bits become 10: 0xFF turns into 0xBF, so the fourth group starts with 8, 9, a or
    // b.
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    static constexpr char digits[] = "0123456789abcdef";
    QString text;
    text.reserve(36);
    for (int i = 0; i < 16; ++i) {
        // Four dashes and 32 digits fill the 36 reserved characters.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text.append(u'-');
        text.append(QLatin1Char(digits[bytes[i] >> 4]));
        text.append(QLatin1Char(digits[bytes[i] & 0x0F]));
    }
    return text;
}
