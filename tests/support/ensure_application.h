#pragma once
// The QApplication of a test program that makes it when a test first needs
// one (programs listing qt_application.cpp have theirs from the start).

#include <QApplication>
#include <string>

namespace ledgrix::test {

inline void ensureApplication(const char* programName = "ledgrix_tests") {
    if (QApplication::instance())
        return;
    static int argc = 1;
    static std::string name(programName);
    static char* argv[] = {name.data(), nullptr};
    new QApplication(argc, argv);  // lives for the whole test run
}

}  // namespace ledgrix::test
