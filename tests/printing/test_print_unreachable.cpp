// A network printer that is switched off, as the print server's own ipp
// backend meets it: its address lies on a link where nobody answers (a veth
// pair of the test's own, its far end without an address), so each try to
// reach it fails after a few seconds and the backend tries again, saying
// "Connecting to printer." and "The printer may not exist or is unavailable
// at this time." by turns, in the job's language. A third printer is
// reached through the server's lpd backend at an address of the loopback
// where nothing listens: the link is refused at once, and the backend says
// "The printer is in use." at each try, for ever.
//
// Run as root, the whole executable lives in a network namespace of its own
// (made at the start of main, before any thread) with loopback and that
// link; nothing reaches any other network. Elsewhere the test is skipped
// with the reason. It takes about fifty seconds, most of them the half
// minute a printer may take to answer before the user is told.
#include "printing/job_follower.h"
#include "printing/job_look.h"
#include "tests/printing/own_namespaces.h"
#include "tests/printing/printing_program.h"
#include "tests/printing/private_print_server.h"
#include "tests/printing/setup_driver.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <sched.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kOff = "kv-off";
constexpr const char* kOffJapanese = "kv-off-ja";
// The link's near end has an address of the network; the printers' are on
// it, and nobody has them.
constexpr const char* kNearEnd = "198.51.100.1/24";
constexpr const char* kOffUri = "ipp://198.51.100.7/ipp/print";
constexpr const char* kOffJapaneseUri = "ipp://198.51.100.8/ipp/print";
constexpr const char* kRefused = "kv-refused";
constexpr const char* kRefusedUri = "lpd://127.0.0.1:515/queue";

printtest::Isolation gIsolation;

printtest::PrivatePrintServer* gServer = nullptr;

class SwitchedOffPrinter : public printtest::PrintingProgram {
protected:
    void SetUp() override
    {
        if (!gIsolation.own) GTEST_SKIP() << gIsolation.reason;
        KV_NEED_PRINT_SERVER(gServer);
        for (const char* name : {"LPDEST", "PRINTER"}) ::unsetenv(name);
        StartPrinting();
    }
    void TearDown() override
    {
        if (!gIsolation.own || !gServer->Reason().empty()) return;
        PutBackProcess();
        for (const char* q : {kOff, kOffJapanese, kRefused}) std::system((std::string("cancel -a ") + q + " >/dev/null 2>&1").c_str());
        PrintingProgram::TearDown();
    }
    // The language the program's jobs ask for, and so the one the server's
    // backend writes in: each print's worker reads it anew.
    static void Language(const char* lang)
    {
        ::setenv("LANG", lang, 1);
        ::unsetenv("LC_ALL");
        ::unsetenv("LC_MESSAGES");
    }
    std::vector<std::string> MessagesOf(int job) const
    {
        std::vector<std::string> out;
        for (const auto& m : script.messages)
            if (m.text.find("ジョブ " + std::to_string(job) + "（") != std::string::npos) out.push_back(m.text);
        return out;
    }
    static bool SaysOneOf(const std::string& text, const std::vector<std::string>& words)
    {
        for (const std::string& w : words)
            if (text.find(w) != std::string::npos) return true;
        return false;
    }
};

// Two printers switched off, one printed to in English and one in
// Japanese, and one whose lpd port refuses the link: the backend's words
// change every few seconds, or say "in use" again and again, and each job
// is told once, about half a minute after its print, as waiting for a
// printer that does not answer, with the printer's message; "in use" in
// words that allow both, a printer busy or not answering. Meanwhile the
// same report printed again is asked first, in the words of that
// condition, and いいえ sends nothing.
TEST_F(SwitchedOffPrinter, IsToldOnceWithinAboutHalfAMinuteAndTheSameReportIsAskedFirst)
{
    struct Case {
        const char* queue;
        const char* lang;
        std::vector<std::string> words;  // what the backend says by turns
        const char* also = "";           // in our own words besides
        int job = 0;
        Clock::time_point printed{};
        std::optional<Clock::time_point> told{};
    };
    Case cases[] = {
        {kOff, "C", {"Connecting to printer.", "The printer may not exist or is unavailable at this time."}},
        {kOffJapanese, "ja_JP.UTF-8", {"プリンターに接続中。", "プリンターは現在存在しないか、使用できないようです。"}},
        {kRefused, "C", {"The printer is in use."}, "使用中か、応答していません"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.queue);
        Language(c.lang);
        c.printed = Clock::now();
        PrintList(c.queue);
        c.job = gServer->NewestJob(c.queue);
        ASSERT_GT(c.job, 0) << Told();
        EXPECT_TRUE(script.messages.empty()) << Told();
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.queue);
        ASSERT_TRUE(printtest::WaitFor([&c] { return SaysOneOf(gServer->QueueAttribute(c.queue, "printer-state-message"), c.words); }))
            << "the backend never tried: " << gServer->QueueAttribute(c.queue, "printer-state-message");
        Language(c.lang);
        script.questions.clear();
        script.answers = {ui::Answer::No};
        PrintList(c.queue);
        EXPECT_EQ(script.questions.size(), 1u) << Told();
        if (!script.questions.empty()) {
            const std::string& q = script.questions[0];
            EXPECT_NE(q.find("ジョブ " + std::to_string(c.job)), std::string::npos) << q;
            EXPECT_NE(q.find(printing::kSilentWords), std::string::npos) << q;
            EXPECT_TRUE(SaysOneOf(q, c.words)) << q;
            EXPECT_NE(q.find(c.also), std::string::npos) << q;
            EXPECT_EQ(q.find("（印刷中"), std::string::npos) << q;
        }
        EXPECT_EQ(gServer->NewestJob(c.queue), c.job);
    }
    const auto allTold = [&] {
        for (Case& c : cases)
            if (!c.told && !MessagesOf(c.job).empty()) c.told = Clock::now();
        return cases[0].told && cases[1].told && cases[2].told;
    };
    const auto margin = std::chrono::seconds(25);
    printtest::WaitFor(allTold, printing::StallBound() + margin);
    for (Case& c : cases) {
        SCOPED_TRACE(c.queue);
        ASSERT_TRUE(c.told) << "never told: " << Told();
        EXPECT_GE(*c.told - c.printed, printing::StallBound()) << "told before the printer had long to answer";
        EXPECT_LE(*c.told - c.printed, printing::StallBound() + margin);
        const std::string text = MessagesOf(c.job)[0];
        EXPECT_NE(text.find(printing::kSilentWords), std::string::npos) << text;
        EXPECT_TRUE(SaysOneOf(text, c.words)) << text;
        EXPECT_NE(text.find(c.also), std::string::npos) << text;
    }
    // Told once: the looks that follow, while the words go on changing,
    // say nothing more.
    const auto toldTwice = [&] {
        for (const Case& c : cases)
            if (MessagesOf(c.job).size() > 1) return true;
        return false;
    };
    EXPECT_FALSE(printtest::WaitFor(toldTwice, std::chrono::seconds(12)))
        << Told();
}

}  // namespace

// The namespace is made before anything starts a thread, so that every
// thread of the test and every process it starts lives in it.
int main(int argc, char** argv)
{
    gIsolation = printtest::Isolate(argc, argv, CLONE_NEWNET, "a link of the test's own",
                                    std::string("ip link set lo up && ip link add kvnear type veth peer name kvfar && ip addr add ") +
                                        kNearEnd + " dev kvnear && ip link set kvnear up && ip link set kvfar up");
    printtest::StartHeadlessWithoutThePrintServer();
    QApplication app(argc, argv);
    // The library gives a job the language of the locale's messages, as a
    // user's installed Japanese locale does; where that is "C" it reads
    // LANG, which each case sets: no locale of the machine's is needed.
    std::setlocale(LC_MESSAGES, "C");
    ::testing::InitGoogleTest(&argc, argv);
    // Without the namespace of its own the printers' addresses would be
    // sought on the machine's network: no queue is made there.
    std::vector<printtest::QueueSpec> queues;
    if (gIsolation.own)
        queues = {{kOff, std::string("-v ") + kOffUri},
                  {kOffJapanese, std::string("-v ") + kOffJapaneseUri},
                  {kRefused, std::string("-v ") + kRefusedUri}};
    gServer = static_cast<printtest::PrivatePrintServer*>(
        ::testing::AddGlobalTestEnvironment(new printtest::PrivatePrintServer(queues)));
    return RUN_ALL_TESTS();
}
