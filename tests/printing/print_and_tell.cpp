// The program's printing on its own, for a test that stops and starts it:
// prints `count` small jobs on each queue as the print command hands them
// over (named NAME where given, as a report's print is), follows them, and writes each thing the user is told to standard
// output, a line each ("[accepted] N" once a job is handed over, "[taken
// away] UUID" where a word about a job is taken back); a box that asks to
// be seen is never seen, as by a user away from the screen. An end
// signal ends it as it ends the program: through its event loop. KV_LEASE
// (seconds) shortens the lease of its subscriptions.
#include "platform/ui/ui.h"
#include "printing/job_ends.h"
#include "printing/job_follower.h"
#include "printing/submission.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

void Line(const std::string& line)
{
    // One line, "\r" of the boxes' texts included.
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

class ToldOnOutput final : public ui::UserInterface {
public:
    void message(const std::string& text, const std::string&, ui::MessageKind) override { Line("[message] " + text); }
    ui::Answer question(const std::string& text, const std::string&, ui::Buttons, std::optional<ui::Answer>) override
    {
        Line("[question] " + text);
        return ui::Answer::No;
    }
    std::optional<std::string> chooseFile(const ui::FileRequest&) override { return std::nullopt; }
    void notice(const std::string& text) override { Line("[notice] " + text); }
    void noticeAbout(const std::string& about, const std::string& text) override
    {
        // A word or box about the job taken away.
        if (text.empty()) Line("[taken away] " + about);
        else notice(text);
    }
    void messageAbout(const std::string&, const std::string& text, const std::string& title, ui::MessageKind kind) override
    {
        message(text, title, kind);
    }
    // A user who has not read it yet: never seen.
    void messageSeen(const std::string&, const std::string& text, const std::string& title, ui::MessageKind kind,
                     std::function<void()>) override
    {
        message(text, title, kind);
    }
};

// A page with nothing on it.
constexpr const char* kDocument =
    "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
    "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 595 842]>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n";

int gEndSignal[2] = {-1, -1};

void OnEndSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(gEndSignal[1], &byte, 1);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3 && argc != 4) {
        Line("usage: print_and_tell QUEUE[,QUEUE...] COUNT [NAME]");
        return 2;
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gEndSignal) != 0) return 2;
    QSocketNotifier ended(gEndSignal[0], QSocketNotifier::Read);
    QObject::connect(&ended, &QSocketNotifier::activated, [] { QCoreApplication::exit(0); });
    ::signal(SIGTERM, OnEndSignal);
    if (const char* lease = std::getenv("KV_LEASE")) printing::SetSubscriptionLease(std::chrono::seconds(std::atoi(lease)));
    ToldOnOutput told;
    ui::SetCurrent(&told);
    const int count = std::stoi(argv[2]);
    const QStringList queues = QString::fromLocal8Bit(argv[1]).split(u',');
    for (const QString& queue : queues)
        for (int i = 1; i <= count; ++i) {
            printing::PrintRequest request;
            request.printer = queue.toStdString();
            request.document = kDocument;
            request.jobName = argc == 4 ? std::string(argv[3]) : "kv-ends-" + std::to_string(i);
            try {
                const printing::JobOutcome o = printing::SubmitPrintJob(request);
                Line("[accepted] " + std::to_string(o.job));
                printing::FollowJob(o.record, o.blocking);
            } catch (const std::exception& e) {
                Line(std::string("[failed] ") + e.what());
            }
        }
    return app.exec();
}
