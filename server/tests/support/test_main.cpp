#include <QGuiApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // The server draws its menu pictures with fonts (offscreen platform, set by CTest).
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
