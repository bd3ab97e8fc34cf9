// The program's printing on its own, for a test that stops and starts it:
// prints `count` small jobs on `queue` as the print command hands them
// over, follows them, and writes each thing the user is told to standard
// output, a line each ("[accepted] N" once a job is handed over).
#include "platform/ui/ui.h"
#include "printing/job_follower.h"
#include "printing/submission.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>
#include <string>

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
};

// A page with nothing on it.
constexpr const char* kDocument =
    "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
    "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 595 842]>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n";

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        Line("usage: print_and_tell QUEUE COUNT");
        return 2;
    }
    ToldOnOutput told;
    ui::SetCurrent(&told);
    const int count = std::stoi(argv[2]);
    for (int i = 1; i <= count; ++i) {
        printing::PrintRequest request;
        request.printer = argv[1];
        request.document = kDocument;
        request.jobName = "kv-ends-" + std::to_string(i);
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
