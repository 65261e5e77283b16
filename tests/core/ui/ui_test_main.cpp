#include "core/localization/app_language.h"
#include "core/theme/app_theme.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
    return RUN_ALL_TESTS();
}
