// One QApplication for a whole test program whose windows are measured
// against the clerk's screen: a headless screen of 1280 by 800 pixels, where
// the plain headless screen is smaller. Test programs list this file among
// their sources in place of qt_application.cpp.
#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

class ClerkScreenEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        const QString path = m_dir.filePath(QStringLiteral("screen.json"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(R"({"screens": [{"name": "clerk", "x": 0, "y": 0, "width": 1280, "height": 800,
                           "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        file.close();
        m_platform = "offscreen:configfile=" + path.toLocal8Bit();
        m_argv[2] = m_platform.data();
        m_app = std::make_unique<QApplication>(m_argc, m_argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_platform;
    int m_argc = 3;
    char m_name[16] = "ledgrix_tests";
    char m_option[10] = "-platform";
    char* m_argv[4] = {m_name, m_option, nullptr, nullptr};
    std::unique_ptr<QApplication> m_app;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ClerkScreenEnvironment);

}  // namespace
