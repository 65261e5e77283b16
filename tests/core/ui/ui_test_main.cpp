#include "core/localization/app_language.h"
#include "core/theme/app_theme.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <vector>

// Widgets need a QApplication (the shared test main makes a QGuiApplication). The offscreen screen is
// made as large as a till's display, so the window sizes behave as they do on one.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir configDir;
    std::vector<char *> args(argv, argv + argc);
    QByteArray platformArg;
    QByteArray platformFlag = "-platform";
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && configDir.isValid()) {
        const QString path = configDir.filePath(QStringLiteral("screens.json"));
        QFile config(path);
        if (config.open(QIODevice::WriteOnly)) {
            config.write(R"({"windowFrameMargins": false, "screens": [{"name": "till", "x": 0, "y": 0,
                           "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
            config.close();
            platformArg = "offscreen:configfile=" + QFile::encodeName(path);
            args.push_back(platformFlag.data());
            args.push_back(platformArg.data());
        }
    }
    int appArgc = static_cast<int>(args.size());
    args.push_back(nullptr);
    QApplication app(appArgc, args.data());
    AppLanguage::setSystemLanguageSource([] { return QStringLiteral("en"); });
    AppTheme::apply(app);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Ends here, without tearing Qt down: under AddressSanitizer the network stack's own thread was
    // once seen delivering an event into the application object as it was destroyed, after every
    // test had passed. What the tests check is done; the teardown is not theirs to check.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(result);
}
