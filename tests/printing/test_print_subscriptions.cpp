// The print server's room for subscriptions is every client's: the
// program's printing, run on its own (print_and_tell) against a server of
// the test's with a small MaxSubscriptions, gives back what it holds when it
// ends, holds nothing past its lease once killed, renews it while it follows,
// makes anew one the server no longer has, and reads what the server says
// between its looks at the job, so that an end or a new condition is told at
// once however seldom the job is looked at.
#include "tests/printing/private_print_server.h"
#include "tests/printing/processes.h"
#include "tests/printing/setup_driver.h"

#include <cups/cups.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Prints at once, into nothing; stopped while a test wants its job to wait.
constexpr const char* kQueue = "kv-wait";
// Twice as many program ends as the server has room for.
constexpr int kRoom = 6;

// The server keeps no finished jobs: a job that printed between two looks is
// known as printed only by what the subscription said. Every request is
// logged, for the test to see the program's looks.
printtest::PrivatePrintServer* gServer = static_cast<printtest::PrivatePrintServer*>(::testing::AddGlobalTestEnvironment(
    new printtest::PrivatePrintServer({{kQueue, "-v file:///dev/null"}}, {},
                                      "MaxSubscriptions " + std::to_string(kRoom) +
                                          "\nPreserveJobHistory No\nAccessLogLevel all\n")));

std::string Read(const fs::path& file)
{
    std::ifstream in(file);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

std::vector<std::string> Lines(const std::string& text, const std::string& kind)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        if (l.rfind(kind, 0) == 0) out.push_back(l.substr(kind.size()));
    return out;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

int Command(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

std::string QueueUri() { return std::string("ipp://localhost/printers/") + kQueue; }

struct Subscription {
    int id = 0;
    int lease = -1;  // notify-lease-duration as the server keeps it
};

// The subscriptions the server holds on the queue, everyone's.
std::vector<Subscription> Subscriptions()
{
    std::vector<Subscription> out;
    http_t* http = gServer->Connect();
    if (!http) return out;
    ipp_t* request = ippNewRequest(IPP_OP_GET_SUBSCRIPTIONS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, QueueUri().c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ipp_t* answer = cupsDoRequest(http, request, "/");
    httpClose(http);
    if (!answer) return out;
    // A group each, its attributes in any order.
    std::optional<Subscription> one;
    for (ipp_attribute_t* a = ippFirstAttribute(answer);; a = ippNextAttribute(answer)) {
        if (!a || !ippGetName(a) || ippGetGroupTag(a) != IPP_TAG_SUBSCRIPTION) {
            if (one && one->id > 0) out.push_back(*one);
            one.reset();
            if (!a) break;
            if (ippGetGroupTag(a) != IPP_TAG_SUBSCRIPTION) continue;
        }
        if (!ippGetName(a)) continue;
        if (!one) one.emplace();
        const std::string name = ippGetName(a);
        if (name == "notify-subscription-id") one->id = ippGetInteger(a, 0);
        else if (name == "notify-lease-duration") one->lease = ippGetInteger(a, 0);
    }
    ippDelete(answer);
    return out;
}

bool Holds(int id)
{
    for (const Subscription& s : Subscriptions())
        if (s.id == id) return true;
    return false;
}

ipp_status_t Cancel(int id)
{
    http_t* http = gServer->Connect();
    if (!http) return IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
    ipp_t* request = ippNewRequest(IPP_OP_CANCEL_SUBSCRIPTION);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, QueueUri().c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-id", id);
    ippDelete(cupsDoRequest(http, request, "/"));
    httpClose(http);
    return cupsLastError();
}

// A subscription of the test's own, as any client of the server makes one:
// whether the server took it (it is given back at once).
bool ServerTakesASubscription()
{
    http_t* http = gServer->Connect();
    if (!http) return false;
    ipp_t* request = ippNewRequest(IPP_OP_CREATE_PRINTER_SUBSCRIPTIONS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, QueueUri().c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-pull-method", nullptr, "ippget");
    ippAddString(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-events", nullptr, "printer-state-changed");
    ipp_t* answer = cupsDoRequest(http, request, "/");
    httpClose(http);
    const bool took = answer && cupsLastError() <= IPP_STATUS_OK_CONFLICTING;
    int id = 0;
    if (ipp_attribute_t* a = answer ? ippFindAttribute(answer, "notify-subscription-id", IPP_TAG_INTEGER) : nullptr)
        id = ippGetInteger(a, 0);
    ippDelete(answer);
    if (id > 0) Cancel(id);
    return took && id > 0;
}

// How many requests of `operation` the server logged so far.
int Logged(const std::string& operation)
{
    int n = 0;
    std::istringstream in(Read(gServer->Dir() / "log" / "access_log"));
    for (std::string l; std::getline(in, l);) n += Contains(l, " " + operation + " ");
    return n;
}

class ServerSubscriptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        KV_NEED_PRINT_SERVER(gServer);
        home_ = gServer->Dir() / ("home-" + std::to_string(++runs_));
        // The job waits until the test lets it print.
        ASSERT_EQ(Command(std::string("cupsdisable ") + kQueue), 0);
    }
    void TearDown() override
    {
        printtest::EndProcess(program_);
        if (!gServer->Reason().empty()) return;
        // Nothing of a failed test fills the next one's room.
        for (const Subscription& s : Subscriptions()) Cancel(s.id);
        Command(std::string("cancel -a ") + kQueue);
        Command(std::string("cupsenable ") + kQueue);
        ::unsetenv("KV_LEASE");
    }

    // The program's printing run on its own, in a home of its own: one job
    // on the queue, handed over and followed. Its job number, 0 when none.
    int Start()
    {
        fs::create_directories(home_ / "config");
        ::setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
        log_ = home_ / ("told-" + std::to_string(++starts_) + ".log");
        program_ = printtest::StartProcess({KV_PRINT_AND_TELL, kQueue, "1"}, log_.string());
        if (program_ <= 0) return 0;
        if (!printtest::WaitFor([&] { return !Lines(Read(log_), "[accepted] ").empty(); }, 60s)) return 0;
        return std::stoi(Lines(Read(log_), "[accepted] ").front());
    }
    // The subscription the program made, once it is there.
    std::optional<Subscription> Made() const
    {
        std::optional<Subscription> made;
        printtest::WaitFor(
            [&] {
                const auto all = Subscriptions();
                if (!all.empty()) made = all.front();
                return made.has_value();
            },
            30s);
        return made;
    }
    // Ends the program with `signal`; false when it is still there after
    // half a minute.
    bool End(int signal)
    {
        ::kill(program_, signal);
        const bool ended = printtest::WaitFor([&] { return !printtest::Running(program_); }, 30s);
        if (ended) program_ = 0;
        return ended;
    }
    std::string Told() const { return Read(log_); }

    pid_t program_ = 0;
    fs::path home_;
    fs::path log_;
    int starts_ = 0;
    static inline int runs_ = 0;
};

// Ended while its job waits, as the program ends (its close, an end
// signal): each run gives back its subscription, and twice as many runs as
// the server has room for leave it taking everyone's. The lease the
// program asks for is minutes, not an hour and not for ever.
TEST_F(ServerSubscriptions, EachEndGivesBackWhatTheProgramHeld)
{
    for (int run = 1; run <= 2 * kRoom; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        ASSERT_GT(Start(), 0) << Told();
        const auto made = Made();
        ASSERT_TRUE(made) << "the program holds no subscription\n" << Told();
        EXPECT_GT(made->lease, 0);
        EXPECT_LE(made->lease, 600);
        ASSERT_TRUE(End(SIGTERM)) << Told();
        for (const Subscription& s : Subscriptions()) ADD_FAILURE() << "subscription " << s.id << " left behind";
    }
    EXPECT_TRUE(ServerTakesASubscription());
}

// Killed, it gives nothing back: its subscription goes with its lease
// (shortened here), which it renewed while it followed the job.
TEST_F(ServerSubscriptions, AKilledProgramsSubscriptionGoesWithItsLease)
{
    constexpr auto kLease = 8s;
    ::setenv("KV_LEASE", std::to_string(kLease.count()).c_str(), 1);
    ASSERT_GT(Start(), 0) << Told();
    const auto made = Made();
    ASSERT_TRUE(made) << Told();
    EXPECT_EQ(made->lease, kLease.count());
    // Three leases on, the same subscription: renewed, not made anew.
    const auto until = Clock::now() + 3 * kLease;
    while (Clock::now() < until) {
        ASSERT_TRUE(Holds(made->id)) << "subscription " << made->id << " ended while the job was followed\n" << Told();
        std::this_thread::sleep_for(500ms);
    }
    ASSERT_TRUE(End(SIGKILL));
    EXPECT_TRUE(printtest::WaitFor([&] { return Subscriptions().empty(); }, 3 * kLease))
        << "subscription " << made->id << " outlived its lease";
}

// The server loses the subscription (its lease ended, its state lost): the
// program makes one anew, and the job that then prints and is let go of at
// once by the server is told as printed, not as gone (in a box: the user
// was told it waited).
TEST_F(ServerSubscriptions, ASubscriptionTheServerNoLongerHasIsMadeAnew)
{
    const int job = Start();
    ASSERT_GT(job, 0) << Told();
    const auto made = Made();
    ASSERT_TRUE(made) << Told();
    ASSERT_EQ(Cancel(made->id), IPP_STATUS_OK);
    printtest::WaitFor([&] { return !Subscriptions().empty(); }, 15s);
    ASSERT_EQ(Command(std::string("cupsenable ") + kQueue), 0);
    const std::string printed = std::string("プリンタ「") + kQueue + "」のジョブ " + std::to_string(job) + "（kv-ends-1）";
    const auto ended = [&] {
        for (const std::string& n : Lines(Told(), "[message] "))
            if (n.rfind(printed, 0) == 0 && Contains(n, "その後印刷が終わりました。")) return true;
        return false;
    };
    ASSERT_TRUE(printtest::WaitFor(ended, 60s)) << Told();
    for (const std::string& n : Lines(Told(), "[notice] ")) EXPECT_NE(n.rfind(printed, 0), 0u) << n;
    for (const std::string& n : Lines(Told(), "[message] ")) EXPECT_FALSE(Contains(n, "もうありません")) << n;
}

// Past its first two minutes a job is looked at a few times a minute; what
// the server says between the looks is read all the same. A condition that
// comes (the queue stopped) and the job's end are each told within moments,
// though each comes just after a look, the next one far off.
TEST_F(ServerSubscriptions, AConditionAndAnEndBetweenLooksAreToldAtOnce)
{
    const int job = Start();
    ASSERT_GT(job, 0) << Told();
    ASSERT_TRUE(Made()) << Told();
    const auto started = Clock::now();
    // Held: the queue can go on, and the job waits for the test.
    ASSERT_EQ(Command("lp -i " + std::to_string(job) + " -H hold"), 0);
    ASSERT_EQ(Command(std::string("cupsenable ") + kQueue), 0);
    std::this_thread::sleep_for(125s - (Clock::now() - started));
    // The program's look is a request for the job and one for its printer.
    const auto afterALook = [] {
        const int before = Logged("Get-Printer-Attributes");
        return printtest::WaitFor([&] { return Logged("Get-Printer-Attributes") > before; }, 40s);
    };
    constexpr auto kBound = 8s;

    ASSERT_TRUE(afterALook()) << "the program no longer looks at the job";
    const std::size_t boxes = Lines(Told(), "[message] ").size();
    ASSERT_EQ(Command(std::string("cupsdisable ") + kQueue), 0);
    auto from = Clock::now();
    const bool stopped = printtest::WaitFor([&] { return Lines(Told(), "[message] ").size() > boxes; }, 30s);
    const auto tookStopped = Clock::now() - from;
    EXPECT_TRUE(stopped) << Told();
    if (stopped) {
        EXPECT_LT(tookStopped, kBound) << Told();
        EXPECT_TRUE(Contains(Lines(Told(), "[message] ").back(), "プリンタが停止しています")) << Told();
    }

    ASSERT_TRUE(afterALook()) << "the program no longer looks at the job";
    ASSERT_EQ(Command("lp -i " + std::to_string(job) + " -H resume"), 0);
    ASSERT_EQ(Command(std::string("cupsenable ") + kQueue), 0);
    from = Clock::now();
    // Told that it waited, its end is told in a box.
    const std::string printed = std::string("プリンタ「") + kQueue + "」のジョブ " + std::to_string(job) +
                                "（kv-ends-1）は、印刷が終わっていないとお知らせしましたが、その後印刷が終わりました。";
    const bool told = printtest::WaitFor(
        [&] {
            for (const std::string& n : Lines(Told(), "[message] "))
                if (n == printed) return true;
            return false;
        },
        30s);
    const auto took = Clock::now() - from;
    EXPECT_TRUE(told) << Told();
    if (told) {
        EXPECT_LT(took, kBound) << Told();
    }
}

}  // namespace
