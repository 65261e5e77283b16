/*
 * Checks that registering the embedded fonts is repeatable and makes the family usable.
 */
#include "core/theme/app_fonts.h"

#include <QFont>
#include <QFontInfo>

#include <gtest/gtest.h>

TEST(AppFontsTest, EmbeddedReadexProIsRegisteredAndUsable)
{
    const QStringList families = registerAppFonts();
    ASSERT_TRUE(families.contains(QString::fromLatin1(appFontFamily))) << families.join(u',').toStdString();
    EXPECT_EQ(registerAppFonts(), families); // a second call adds nothing

    QFont font(QString::fromLatin1(appFontFamily));
    font.setWeight(QFont::Medium);
    // QFontInfo reports the font really matched, so a silent fallback fails here.
    EXPECT_EQ(QFontInfo(font).family(), QString::fromLatin1(appFontFamily));
}
