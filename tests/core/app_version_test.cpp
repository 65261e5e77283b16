#include "core/config/app_version.h"

#include <gtest/gtest.h>

#include <stdexcept>

// One test: the version is process-wide and can be set only once.
TEST(AppVersionTest, MustBeInitialisedExactlyOnce)
{
    EXPECT_FALSE(AppVersion::isInitialized());
    EXPECT_THROW(AppVersion::current(), std::logic_error);

    AppVersion::init(QStringLiteral("1.4.2"));
    EXPECT_EQ(AppVersion::current(), QStringLiteral("1.4.2"));

    EXPECT_THROW(AppVersion::init(QStringLiteral("9.9.9")), std::logic_error);
    EXPECT_EQ(AppVersion::current(), QStringLiteral("1.4.2"));
    EXPECT_FALSE(AppVersion::installedVersion().isEmpty());
}
