#include "reports/print_form.h"

#include "platform/qt/print_control.h"
#include "platform/ui/ui.h"

#include <string>

namespace reports {

namespace {

using Clock = std::chrono::steady_clock;

// A short document is made before the wait window could show, which would
// only flash.
constexpr std::chrono::milliseconds kQuiet{300};
// While the wait window shows, it is served at least this often.
constexpr std::chrono::milliseconds kSlice{40};

// An owner that makes its document in one call.
class WholeRun final : public PrintRun {
public:
    WholeRun(IPrintForm& form, vbqt::PageTarget& target, int mode) : form_(form), target_(target), mode_(mode) {}
    bool Step() override
    {
        if (done_) return false;
        done_ = true;
        whole_ = form_.psub_Print(target_, mode_);
        return false;
    }
    bool Whole() const override { return whole_; }

private:
    IPrintForm& form_;
    vbqt::PageTarget& target_;
    const int mode_;
    bool done_ = false;
    bool whole_ = true;
};

}  // namespace

std::unique_ptr<PrintRun> IPrintForm::StartPrint(vbqt::PageTarget& target, int mode)
{
    return std::make_unique<WholeRun>(*this, target, mode);
}

bool MakeAll(PrintRun& run)
{
    while (run.Step()) {
    }
    return run.Whole();
}

bool MakeFor(PrintRun& run, std::chrono::milliseconds budget)
{
    const auto end = Clock::now() + budget;
    do {
        if (!run.Step()) return true;
    } while (Clock::now() < end);
    return false;
}

bool MakeWithWait(PrintRun& run, const vbqt::PrintControl& document)
{
    bool done = false;
    bool first = true;
    ui::WaitRequest request;
    request.finished = [&] {
        if (!done) {
            done = MakeFor(run, first ? kQuiet : kSlice);
            first = false;
        }
        return done;
    };
    request.status = [&] {
        return "印刷するページを作っています…（" + std::to_string(document.PageCount()) + " ページ目）";
    };
    request.cancellable = true;
    request.intervalMs = 1;
    return ui::Current().wait(request) == ui::WaitEnd::Finished && done;
}

}  // namespace reports
