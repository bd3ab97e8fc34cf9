// What a printing test may change of its process, put back in the fixture's
// TearDown however the test ended: the environment (the print server, the
// home and temporary folders, the user the library asks as), the print
// server's patience, and the event loops when the test ended the program.
// Kept when the fixture is made, before its SetUp.
#pragma once

#include "printing/conversation.h"
#include "tests/platform/kept_environment.h"
#include "tests/platform/qt/event_loops.h"

#include <chrono>

namespace printtest {

class KeptProcess {
public:
    KeptProcess() : patience_(printing::Patience()) {}

    void PutBack() const
    {
        testqt::RunEventLoopsAgain();
        printing::SetPatience(patience_);
        environment_.PutBack();
    }

private:
    testenv::KeptEnvironment environment_;
    std::chrono::milliseconds patience_;
};

}  // namespace printtest
