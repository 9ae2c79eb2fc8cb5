#pragma once
// The one application object of a test program, made before its tests run
// and destroyed after them: `App` is QApplication or a subclass of the
// program's own. Tests run with QT_QPA_PLATFORM=offscreen.

#include <QByteArray>
#include <QtGlobal>
#include <gtest/gtest.h>
#include <memory>

namespace ledgrix::test {

template <class App>
class ApplicationEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        m_app = std::make_unique<App>(m_argc, m_argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    int m_argc = 1;
    char m_name[16] = "ledgrix_tests";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<App> m_app;
};

}  // namespace ledgrix::test
