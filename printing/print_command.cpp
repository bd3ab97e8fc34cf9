#include "printing/print_command.h"

#include "model/failure.h"
#include "model/globals.h"
#include "model/save_choice.h"
#include "platform/qt/print_control.h"
#include "platform/text/fixed_text.h"
#include "platform/ui/ui.h"
#include "printing/credentials.h"
#include "printing/destinations.h"
#include "printing/pdf_file.h"
#include "printing/printers.h"
#include "printing/submission.h"

#include <exception>

namespace printing {

namespace {

using K = model::FailureKind;

std::string JobText(const JobOutcome& o)
{
    return o.job > 0 ? "（ジョブ " + std::to_string(o.job) + "）" : std::string();
}

void Tell(const JobOutcome& o, const PrintWords& words)
{
    const std::string printer = "プリンタ「" + o.printer + "」";
    switch (o.state) {
    case JobOutcome::State::Waiting:
        ui::Current().message(printer + "は印刷を受け付けました" + JobText(o) + "が、まだ印刷していません。\r" + o.reason +
                                  "\rプリンタの状態を確かめるか、プリンタを管理している人に問い合わせてください。",
                              words.title, ui::MessageKind::Information);
        return;
    case JobOutcome::State::Stopped:
        ui::Current().message(printer + "は印刷を受け付けました" + JobText(o) + "が、印刷は止められました。\r" + o.reason,
                              words.title, ui::MessageKind::Warning);
        return;
    case JobOutcome::State::Printed:
        ui::Current().notice(printer + "で印刷しました" + JobText(o) + "。");
        return;
    case JobOutcome::State::Printing:
        // What the printer reports that does not stop it (toner low, ...).
        ui::Current().notice(printer + "で印刷しています" + JobText(o) + "。" + (o.reason.empty() ? "" : o.reason + "。"));
        return;
    case JobOutcome::State::Queued:
    case JobOutcome::State::Unknown:
        ui::Current().notice(printer + "に印刷を送りました" + JobText(o) + "。" + (o.reason.empty() ? "" : o.reason + "。"));
        return;
    }
}

// Jobs of earlier prints that may have arrived: false when the user, told
// that one did, prints no second copy.
bool EarlierJobsSettled(const PrintWords& words)
{
    if (UncertainJobs() == 0) return true;
    std::vector<EarlierJob> earlier;
    try {
        earlier = LookForUncertainJobs();
    } catch (const std::exception& e) {
        // Asked again at the next print; this one goes on and tells its own.
        model::LogFailure(e);
        return model::KindOf(e) != K::PrintCancelled;
    }
    for (const EarlierJob& e : earlier) {
        if (!e.found) continue;  // logged by the look
        const ui::Answer a = ui::Current().question(
            "前回の印刷「" + e.jobName + "」は、プリンタ「" + e.printer + "」にジョブ " + std::to_string(e.job) +
                " として受け付けられていました（" + e.state + "）。\rもう一度印刷しますか？",
            words.title, ui::Buttons::YesNo, ui::Answer::No);
        if (a != ui::Answer::Yes) return false;
    }
    return true;
}

}  // namespace

std::string JobName(const std::string& reportName)
{
    const std::string project = text::FieldText(model::gCond.Bukken);
    return project.empty() ? reportName : project + " - " + reportName;
}

void PrintOnChosenPrinter(vbqt::PrintControl& document, const PrintWords& words)
{
    if (document.PageCount() == 0) {
        ui::Current().message(words.emptyText, words.title, ui::MessageKind::Information);
        return;
    }
    const std::string target = gSavedDeviceName;
    if (IsPdfFile(target)) {
        const std::string path = ChoosePdfFile(ProposedPdfPath(JobName(words.reportName)));
        if (path.empty()) return;
        try {
            WritePdfFile(document, path);
        } catch (const std::exception& e) {
            // 中止 while the pages were made: the user knows.
            if (model::KindOf(e) == K::PrintCancelled) model::LogFailure(e);
            else model::ReportSaveFailure(path, e);
            return;
        }
        ui::Current().notice("PDF ファイル「" + path + "」に保存しました。");
        return;
    }
    try {
        // A password given for the look at an earlier job serves the job too.
        const OnePrintsPassword onePrint;
        if (!EarlierJobsSettled(words)) return;
        // Every print goes where the set-up chose, else to the default
        // printer of the moment.
        Tell(CurrentPrinterBackend().PrintDocumentOn(target, document, JobName(words.reportName)), words);
    } catch (const std::exception& e) {
        const K kind = model::KindOf(e);
        if (kind == K::PrintCancelled) {
            // The user knows; the log keeps what the wait was for.
            model::LogFailure(e);
            return;
        }
        std::string text = model::TellFailure(e, K::PrintFailed);
        // A queue that refuses jobs is told by name, with the reason it was
        // given (cupsreject -r), as the set-up's list shows it.
        if (const auto* f = dynamic_cast<const model::Failure*>(&e); f && kind == K::PrintNotAccepted) {
            const std::string printer = f->values().printer.empty() ? target : f->values().printer;
            if (!printer.empty()) {
                const std::string reason = RejectionReason(printer);
                text = "プリンタ「" + printer + "」は今は印刷を受け付けていません" +
                       (reason.empty() ? std::string() : "（" + reason + "）") +
                       "。別のプリンタを選ぶか、プリンタを管理している人に問い合わせてください。";
            }
        }
        // Nothing to print on is no failure of a print, and a job that may
        // have arrived may have printed.
        if (kind == K::NoPrinterInstalled || kind == K::NoDefaultPrinter || kind == K::PrintMayHaveArrived)
            ui::Current().message(text, words.title, ui::MessageKind::Warning);
        else
            ui::Current().message(words.failedText + text, words.title, ui::MessageKind::Warning);
    }
}

}  // namespace printing
