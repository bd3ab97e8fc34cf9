// Prints that fail one after another in one run of the built program, the
// print server not running: each failure is told in a message box of its
// own that the user sees, over the print dialog, and closes (a click on OK,
// Return, Escape in turn), and the print dialog then takes the next 印刷.
// The detail of each goes to standard error, once.
#include "tests/app/program_run.h"
#include "tests/platform/kept_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace apptest;

constexpr int kFailures = 6;

class PrintFailures : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = MakeHome("print failures");
        // A print server that does not run: its socket is not there.
        server = home / "no print server";
        ::setenv("CUPS_SERVER", server.c_str(), 1);
        ::setenv("KV_COUNT", std::to_string(kFailures).c_str(), 1);
    }
    void TearDown() override
    {
        run.reset();
        environment.PutBack();
        std::error_code ec;
        fs::remove_all(home, ec);
    }

    testenv::KeptEnvironment environment;
    fs::path home;
    fs::path server;
    std::unique_ptr<ProgramRun> run;
};

TEST_F(PrintFailures, EachOfSixInARowIsToldInABoxTheUserSeesAndClosesBeforeTheNextPrint)
{
    run = std::make_unique<ProgramRun>(kProgram, QStringList{}, home, QStringLiteral("print-failures"));
    ASSERT_TRUE(run->started());
    const bool ended = run->readUntil(
        [&] {
            for (const QString& l : run->driverLines())
                if (l == u"closing" || l.endsWith(QStringLiteral(": none"))) return true;
            return false;
        },
        kStartMs);
    ASSERT_TRUE(ended) << "the presses did not end; standard error:\n" << run->errText().toStdString();
    ASSERT_FALSE(run->driverLines().last().endsWith(QStringLiteral(": none")))
        << "a press that no box the user could see answered; what the driver told:\n"
        << run->driverLines().join(u'\n').toStdString();
    ASSERT_TRUE(run->endsWithin(60'000)) << "it did not end after its close; standard error:\n"
                                         << run->errText().toStdString();
    EXPECT_EQ(run->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run->exitCode(), 0);
    const QStringList told = run->driverLines();

    // What the user saw, in order: each press answered by a box shown over
    // everything, with the cause, closed before the next press.
    const char* const ways[] = {"a click on OK", "Return", "Escape"};
    qsizetype at = 0;
    const auto next = [&] { return at < told.size() ? told[at++] : QStringLiteral("(nothing more)"); };
    for (int i = 1; i <= kFailures; ++i) {
        SCOPED_TRACE("failure " + std::to_string(i));
        EXPECT_EQ(next().toStdString(), "press " + std::to_string(i));
        const QString box = next();
        const QString head = QStringLiteral("box %1: shown 印刷: 印刷できませんでした。").arg(i);
        EXPECT_TRUE(box.startsWith(head)) << box.toStdString();
        EXPECT_TRUE(box.contains(QStringLiteral("プリントサーバー（CUPS）が動いていません。"))) << box.toStdString();
        EXPECT_EQ(next().toStdString(), "box " + std::to_string(i) + ": closed by " + ways[(i - 1) % 3]);
    }
    EXPECT_EQ(next().toStdString(), "closing");
    EXPECT_EQ(at, told.size()) << told.join(u'\n').toStdString();

    // The detail, once a failure, naming the server it could not reach.
    const QStringList own = run->ownLines();
    EXPECT_EQ(own.size(), kFailures) << own.join(u'\n').toStdString();
    for (const QString& l : own) EXPECT_TRUE(l.contains(QString::fromStdString(server.string()))) << l.toStdString();
}

}  // namespace
