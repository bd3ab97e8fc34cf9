// Test executables that live in namespaces of their own (a network, and a
// mount namespace where they change the machine's files for themselves).
// They are made in main, before anything starts a thread, so that every
// thread of the test and every process it starts lives in them.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace printtest {

struct Isolation {
    bool own = false;
    std::string reason;  // why not
};

// Enters new namespaces (`flags`: CLONE_NEWNET, with CLONE_NEWNS the mounts
// made private) and runs `setup` there (commands of ip), which `what` names
// for the reason where it cannot be. Nothing when only the tests are listed.
inline Isolation Isolate(int argc, char** argv, int flags, const std::string& what, const std::string& setup)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0) return {false, "only listing"};
    if (::geteuid() != 0) return {false, "not root: no network namespace of the test's own for " + what};
    if (::unshare(flags) != 0) return {false, std::string("no namespaces of the test's own: ") + std::strerror(errno)};
    if ((flags & CLONE_NEWNS) && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return {false, std::string("the mounts stay shared: ") + std::strerror(errno)};
    if (std::system(setup.c_str()) != 0) return {false, "ip could not make " + what};
    return {true, {}};
}

// Headless, and no print server of the machine's: each test names its own.
inline void StartHeadlessWithoutThePrintServer()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("CUPS_SERVER", "/proc/self/no-print-server-here");
}

}  // namespace printtest
