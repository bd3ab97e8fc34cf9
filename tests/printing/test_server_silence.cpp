// What the program keeps of the print servers' silence: a server is silent
// from the first unanswered ask after its last answer, any answer (a refusal
// too) ends that, and an ask the server never heard (中止, the program
// ending) changes nothing. Two programs of the user writing the file at once
// lose none of each other's servers.
#include "model/failure.h"
#include "model/settings_store.h"
#include "printing/server_silence.h"

#include <QString>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using K = model::FailureKind;

constexpr const char* kServer = "printhost.example.test:631";
constexpr std::time_t kWeekAndADay = 8 * 24 * 60 * 60;

class ServerSilence : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("kv-server-silence-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // The file is kept beside the settings: the test's own.
        model::SetUserSettingsFolder(QString::fromStdString(dir_.string()));
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // The file as another program left it: one line a server, the moment
    // since which it is silent, a tab, the server.
    static void WriteFile(const std::map<std::string, std::time_t>& servers)
    {
        fs::create_directories(fs::path(printing::ServerSilencePath()).parent_path());
        std::ofstream out(printing::ServerSilencePath(), std::ios::trunc);
        for (const auto& [server, since] : servers) out << static_cast<long long>(since) << '\t' << server << '\n';
    }
    static std::string FileText()
    {
        std::stringstream text;
        text << std::ifstream(printing::ServerSilencePath()).rdbuf();
        return text.str();
    }

private:
    fs::path dir_;
};

// A server silent for a week and a day, then one ask: an answer of any kind
// forgets the silence; no answer leaves its start where it was; an ask the
// server did not hear leaves it too. A server not silent before is silent
// from now on an unanswered ask, and from nothing else.
TEST_F(ServerSilence, AnAnswerEndsTheSilenceAndAnAskNotHeardChangesNothing)
{
    enum class After { None, Old, New };
    using Ask = std::function<void()>;
    const auto failed = [](K kind) -> Ask {
        return [kind] { printing::ServerAskFailed(kServer, model::Failure(kind, "the test's ask")); };
    };
    const struct {
        const char* name;
        Ask ask;
        After afterOld;  // silent a week and a day before
        After afterNone;  // not silent before
    } cases[] = {
        {"answered", [] { printing::ServerAnswered(kServer); }, After::None, After::None},
        {"no answer", [] { printing::ServerSilent(kServer); }, After::Old, After::New},
        {"silent within the patience", failed(K::PrintServerSilent), After::Old, After::New},
        {"nothing listens", failed(K::PrintServerDown), After::Old, After::New},
        {"the link lost", failed(K::PrintServerLost), After::Old, After::New},
        {"refused: forbidden", failed(K::PrintForbidden), After::None, After::None},
        {"refused: no such printer", failed(K::PrinterGone), After::None, After::None},
        {"refused: a password needed", failed(K::PrintPasswordNeeded), After::None, After::None},
        {"refused: not accepting jobs", failed(K::PrintNotAccepted), After::None, After::None},
        {"refused: another status", failed(K::PrintRefused), After::None, After::None},
        {"中止", failed(K::PrintCancelled), After::Old, After::None},
        {"the program ends", failed(K::PrintInterrupted), After::Old, After::None},
        {"a fault of ours",
         [] { printing::ServerAskFailed(kServer, std::runtime_error("out of file handles")); }, After::Old,
         After::None},
    };
    for (const auto& c : cases) {
        for (const bool silentBefore : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (silentBefore ? ", silent before" : ", not silent before"));
            const std::time_t old = std::time(nullptr) - kWeekAndADay;
            // Another server's silence is not this one's.
            std::map<std::string, std::time_t> before{{"other.example.test:631", old}};
            if (silentBefore) before[kServer] = old;
            WriteFile(before);
            const std::time_t asked = std::time(nullptr);
            c.ask();
            const std::optional<std::time_t> since = printing::SilentSince(kServer);
            switch (silentBefore ? c.afterOld : c.afterNone) {
            case After::None: EXPECT_FALSE(since.has_value()) << FileText(); break;
            case After::Old: EXPECT_EQ(since, std::optional<std::time_t>(old)) << FileText(); break;
            case After::New:
                ASSERT_TRUE(since.has_value()) << FileText();
                EXPECT_GE(*since, asked) << FileText();
                EXPECT_LE(*since, std::time(nullptr)) << FileText();
                break;
            }
            EXPECT_EQ(printing::SilentSince("other.example.test:631"), std::optional<std::time_t>(old));
        }
    }
}

// A silence a week and a day old, an answer, then no answer again: the
// silence counts from the new one, not from the week before.
TEST_F(ServerSilence, ASilenceAfterAnAnswerCountsFromItsOwnStart)
{
    WriteFile({{kServer, std::time(nullptr) - kWeekAndADay}});
    printing::ServerAnswered(kServer);
    const std::time_t asked = std::time(nullptr);
    printing::ServerSilent(kServer);
    printing::ServerSilent(kServer);
    const std::optional<std::time_t> since = printing::SilentSince(kServer);
    ASSERT_TRUE(since.has_value()) << FileText();
    EXPECT_GE(*since, asked) << FileText();
}

// Two programs of the user, each marking 200 servers of its own silent and
// then hearing from every other one of them, at the same moment: the file
// keeps the silence of every server that did not answer, and of no other.
TEST_F(ServerSilence, TwoProgramsWritingAtOnceKeepEveryServer)
{
    constexpr int kPrograms = 2;
    constexpr int kServers = 200;
    const auto name = [](int program, int n) { return "kv-" + std::to_string(program) + "-" + std::to_string(n) + ":631"; };
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> programs;
    for (int p = 0; p < kPrograms; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Both start together: at the end of the pipe.
            ::close(go[1]);
            char c;
            while (::read(go[0], &c, 1) > 0) {
            }
            for (int n = 0; n < kServers; ++n) printing::ServerSilent(name(p, n));
            for (int n = 1; n < kServers; n += 2) printing::ServerAnswered(name(p, n));
            ::_exit(0);
        }
        programs.push_back(pid);
    }
    ::close(go[0]);
    ::close(go[1]);
    for (const pid_t pid : programs) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writing program failed: " << status;
    }
    int missing = 0;
    int stale = 0;
    for (int p = 0; p < kPrograms; ++p)
        for (int n = 0; n < kServers; ++n) {
            const bool silent = printing::SilentSince(name(p, n)).has_value();
            if (n % 2 == 0 && !silent) ++missing;
            if (n % 2 == 1 && silent) ++stale;
        }
    EXPECT_EQ(missing, 0) << "silent servers lost of " << kPrograms * kServers / 2;
    EXPECT_EQ(stale, 0) << "answers lost of " << kPrograms * kServers / 2;
}

}  // namespace
