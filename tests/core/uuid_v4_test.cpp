/*
 * Checks the text form of version 4 UUIDs, first on random output, then on fixed bytes where the
 * overwritten bits stand out.
 */
#include "core/utils/uuid_v4.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

TEST(UuidV4Test, GeneratedKeysHaveVersion4ShapeAndDoNotRepeat)
{
    static const QRegularExpression shape(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    QSet<QString> seen;
    for (int i = 0; i < 2000; ++i) {
        const QString uuid = UuidV4::generate();
        // 32 hex digits and 4 hyphens; stopping here also keeps the at() calls below in range.
        ASSERT_EQ(uuid.size(), 36);
        ASSERT_TRUE(shape.match(uuid).hasMatch()) << uuid.toStdString();
        EXPECT_EQ(uuid.at(14), u'4');                                  // position 15 counting from 1
        EXPECT_TRUE(QStringLiteral("89ab").contains(uuid.at(19)));     // position 20
        seen.insert(uuid);
    }
    // The set drops duplicates, so any repeat makes it smaller.
    EXPECT_EQ(seen.size(), 2000);
}

TEST(UuidV4Test, VersionAndVariantBitsOverwriteTheRandomBytes)
{
    const unsigned char ones[16] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                    0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
    // Byte 6 goes from ff to 4f and byte 8 from ff to bf; from zeros they become 40 and 80.
    EXPECT_EQ(UuidV4::fromBytes(ones), QStringLiteral("ffffffff-ffff-4fff-bfff-ffffffffffff"));
    const unsigned char zeros[16] = {};
    EXPECT_EQ(UuidV4::fromBytes(zeros), QStringLiteral("00000000-0000-4000-8000-000000000000"));
}
