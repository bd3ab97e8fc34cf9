#include "printing/print_command.h"

#include "model/failure.h"
#include "model/globals.h"
#include "model/save_choice.h"
#include "platform/qt/print_control.h"
#include "platform/text/fixed_text.h"
#include "platform/ui/ui.h"
#include "printing/credentials.h"
#include "printing/destinations.h"
#include "printing/earlier_jobs.h"
#include "printing/job_follower.h"
#include "printing/pdf_file.h"
#include "printing/printers.h"
#include "printing/requests.h"
#include "printing/server_silence.h"
#include "printing/submission.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

namespace printing {

namespace {

using K = model::FailureKind;

// What the word that a print did not go is about.
constexpr const char* kDeclinedWord = "print-not-made";

// The word that the report was not printed (いいえ, 中止), with `notes`.
void SayNotPrinted(const PrintWords& words, const std::string& notes = {})
{
    ui::Current().noticeAbout(kDeclinedWord, "「" + JobName(words.reportName) + "」を印刷しませんでした。" + notes);
}

std::string JobText(const JobOutcome& o)
{
    return o.job > 0 ? "（ジョブ " + std::to_string(o.job) + "）" : std::string();
}

// What became of the job; `earlier`, what is said of earlier prints, goes
// with its notice.
void Tell(const JobOutcome& o, const PrintWords& words, const std::string& earlier)
{
    const std::string printer = "プリンタ「" + o.printer + "」";
    switch (o.state) {
    case JobOutcome::State::Waiting: {
        // A job put on hold waits for a person, not for the printer.
        const std::string held = HeldAdvice(o.blocking);
        ui::Current().messageAbout(o.record.jobUuid,
                                   printer + "は印刷を受け付けました" + JobText(o) + "が、" +
                                       (o.waiting.empty() ? "まだ印刷していません" : o.waiting) + "。\r" + o.reason +
                                       (!held.empty() ? held
                                                       : "\rプリンタの状態を確かめるか、プリンタを管理している人に問い合わせてください。" +
                                                             (o.waiting.empty() ? std::string() : "直れば、" + o.follows + "。")),
                                   words.title, ui::MessageKind::Information);
        break;
    }
    case JobOutcome::State::Stopped: {
        // One the printer took may have paper out; one the server only
        // started is claimed neither way.
        const bool atPrinter = o.record.atPrinter;
        const char* when = atPrinter ? "途中で" : o.begun ? "終わる前に" : "";
        const char* check = atPrinter ? kPartWayWords : o.begun ? kUnsureWords : "";
        ui::Current().message(printer + "は印刷を受け付けました" + JobText(o) + "が、印刷は" + when + "止められました。\r" + o.reason +
                                  (*check ? std::string("\r") + check : std::string()),
                              words.title, ui::MessageKind::Warning);
        break;
    }
    case JobOutcome::State::Printed:
        ui::Current().noticeAbout(o.record.jobUuid, printer + "で印刷しました" + JobText(o) + "。" + earlier);
        return;
    case JobOutcome::State::Printing:
        // What the printer reports that does not stop it (toner low, ...).
        ui::Current().noticeAbout(o.record.jobUuid, printer + "で印刷しています" + JobText(o) + "。" + (o.reason.empty() ? "" : o.reason + "。") + earlier);
        return;
    case JobOutcome::State::Queued:
    case JobOutcome::State::Unknown:
        ui::Current().noticeAbout(o.record.jobUuid, printer + "に印刷を送りました" + JobText(o) + "。" + (o.reason.empty() ? "" : o.reason + "。") + earlier);
        return;
    }
    if (!earlier.empty()) ui::Current().notice(earlier);
}

std::string Joined(const std::vector<std::string>& parts, const std::string& between)
{
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : between) + p;
    return out;
}

// What is said of the prints before this one: whether this one goes on, and
// what its notice adds.
struct Earlier {
    bool goOn = true;
    bool declined = false;  // the user said not to print
    std::string notes;
    // The printer this print goes to, as learnt for the look; empty: the
    // default one of the moment.
    std::string printTo;
    // Earlier jobs the user chose to print again over: let go of once the
    // server has taken this print, kept while it has not.
    std::vector<std::string> settleOnceSent;
};

void TellFailureOfPrint(const std::exception& e, const PrintWords& words, const std::string& target);

// What the look at the same report's earlier jobs found: where the print
// goes, what the server said of each job, and the jobs of the record left
// to be followed beside the print.
struct Looked {
    PrintTarget target;
    std::vector<EarlierJob> earlier;
    std::vector<RecordedJob> rest;
};

// The same report's jobs on the printer the print goes to, looked at on
// the server it goes to; the record's other jobs are the rest. Throws as
// LookAtEarlierJobs and WhereThePrintGoes do, `looked` holding what was
// learnt by then.
void LookAtSameReport(const std::string& jobName, const std::string& chosen, const std::vector<RecordedJob>& recorded,
                      Looked& looked)
{
    looked.target = PrintTarget{ServerOfPrints(), chosen, {}};
    std::vector<RecordedJob> same;  // of this report
    for (const RecordedJob& r : recorded) (r.jobName == jobName ? same : looked.rest).push_back(r);
    if (same.empty()) return;
    // Which printer it is matters only beside a print of the same report;
    // its queue's identity, only where an earlier job's names do not make
    // it this print's (its server reached by another name). A job whose
    // names reach another queue now is left alone, here or by the look.
    const bool byIdentity = std::any_of(same.begin(), same.end(), [&](const RecordedJob& r) {
        return PrinterOfJob(r, looked.target) == JobPrinter::Unknown;
    });
    const std::string say = "「" + jobName + "」を印刷する" +
                            (chosen.empty() ? "既定のプリンタ" : "プリンタ「" + chosen + "」") + "を問い合わせています…";
    looked.target = WhereThePrintGoes(chosen, byIdentity, say);
    std::vector<RecordedJob> mine;
    // Those recorded on another printer of the same server may have been
    // moved to this one since: the server shows where each is now.
    std::vector<RecordedJob> elsewhere;
    for (const RecordedJob& r : same) {
        const JobPrinter p = PrinterOfJob(r, looked.target);
        if (p == JobPrinter::Same) mine.push_back(r);
        else if (p == JobPrinter::Other && r.jobId > 0 && WithDefaultPort(r.server) == WithDefaultPort(looked.target.server))
            elsewhere.push_back(r);
        else if (p != JobPrinter::Another) looked.rest.push_back(r);
    }
    std::vector<RecordedJob> now;
    try {
        now = WhereJobsAreNow(looked.target.server, elsewhere, say);
    } catch (...) {
        // Followed beside, as they were.
        looked.rest.insert(looked.rest.end(), elsewhere.begin(), elsewhere.end());
        throw;
    }
    for (const RecordedJob& r : now) (PrinterOfJob(r, looked.target) == JobPrinter::Same ? mine : looked.rest).push_back(r);
    const std::string where = looked.target.printer.empty() ? "既定のプリンタ" : "プリンタ「" + looked.target.printer + "」";
    looked.earlier = LookAtEarlierJobs(looked.target.server, mine,
                                       "「" + jobName + "」を印刷する前に、" + where + "での前回の印刷「" + jobName +
                                           "」の様子を見ています…");
}

// A look that did not end: nothing is printed, and why is told once where
// the user does not know it.
Earlier LookEnded(const std::exception& e, const PrintWords& words, const std::string& chosen, const std::string& server)
{
    Earlier out;
    out.goOn = false;
    const K kind = model::KindOf(e);
    if (kind == K::PrintCancelled) {
        // 中止: nothing was printed, as いいえ says.
        model::LogFailure(e);
        out.declined = true;
    } else if (kind == K::PrintInterrupted) {
        // The program ends: the user knows.
        model::LogFailure(e);
    } else {
        // The server the print goes to does not answer: that is the
        // print's failure, told once.
        ServerAskFailed(server, e);
        TellFailureOfPrint(e, words, chosen);
    }
    return out;
}

// The end of a job the user was last told had not printed, that did not
// print, learnt here and by no follower, is told first, as the follower
// tells it. One that printed is asked about instead.
void TellEndsLearnt(const std::vector<EarlierJob>& earlier, const PrintWords& words)
{
    for (const EarlierJob& e : earlier) {
        const auto& told = e.sent.told;
        if (e.printedSince || !e.settled || e.found != EarlierJob::Found::Yes || !e.status.Finished() ||
            std::find(told.begin(), told.end(), kToldNotPrinted) == told.end())
            continue;
        const EndWord end = EndWordOf(e.sent, e.status);
        if (end.box) ui::Current().messageAbout(e.sent.jobUuid, end.text, words.title, ui::MessageKind::Warning);
        else ui::Current().noticeAbout(e.sent.jobUuid, end.text);
    }
}

// What the print asks before it goes: a paragraph about each earlier job
// that may come out twice or whose fate is not known.
struct ToAsk {
    std::vector<ui::AboutPart> parts;  // each about its job
    std::vector<RecordedJob> open;     // the jobs not done yet, whose ends the question follows
    std::vector<std::string> told;     // of the one message, about jobs this print does not copy
    bool again = false;                // a copy is known to be there
    bool uncertain = false;
};

const char* const kLook = "プリンタのジョブ一覧か印刷物を確かめてください。";

// What is said of each earlier job; the ones not done are followed, and
// `out` takes what goes with the print's own word.
ToAsk WhatToAsk(const std::vector<EarlierJob>& earlier, const PrintTarget& target, Earlier& out)
{
    ToAsk a;
    for (const EarlierJob& e : earlier) {
        const std::string which = "前回の印刷「" + e.sent.jobName + "」";
        const std::string where = "プリンタ「" + e.sent.printer + "」";
        const std::string unknown = which + "が" + where + "に届いたかどうか確かめられませんでした。";
        const std::string check = "届いていれば、すでに印刷されています。";
        const std::string job = "ジョブ " + std::to_string(e.job);
        const bool same = PrinterOfJob(e.sent, target) == JobPrinter::Same;
        switch (e.found) {
        case EarlierJob::Found::Yes: {
            if (e.printedSince) {
                // The user's last word of it was that it had not printed.
                a.parts.push_back({e.sent.jobUuid, which + "（" + where + "の" + job +
                                                       "）" + kPrintedSinceWords});
                a.again = true;
                break;
            }
            const bool waits = JobWaits(e.status, e.sent);
            if (!e.status.Finished()) {
                std::vector<std::string> said = e.sent.told;
                if (same && waits) said.insert(said.end(), e.status.blocking.begin(), e.status.blocking.end());
                FollowJob(e.sent, said);
            }
            const std::size_t before = a.parts.size();
            if (!e.accepted) {
                // Its answer never came: the user learns now that it arrived.
                const std::string arrived =
                    which + "は、" + where + "に" + job + " として受け付けられていました（" + StateWords(e.status) + "）。";
                if (same) {
                    a.parts.push_back({e.sent.jobUuid, arrived});
                    a.again = true;
                } else {
                    out.notes += arrived;
                }
            } else if (same && !e.status.Finished()) {
                // Not done, whatever it does (it prints, waits its turn, or
                // waits for paper, a stopped queue, a hold, a printer that
                // does not answer, which from here is not told from a long
                // print): printed again, both would come. Any other print
                // says nothing of it: it is followed, and what holds it is
                // told as it appears.
                a.parts.push_back({e.sent.jobUuid, which + "は、" + where + "の" + job + " としてまだ終わっていません（" +
                                                       StateWords(e.status) + "）。終われば同じものが印刷されます。"});
                a.again = true;
            }
            if (a.parts.size() > before && !e.status.Finished()) a.open.push_back(e.sent);
            break;
        }
        case EarlierJob::Found::No:
        case EarlierJob::Found::Gone: {
            const std::string said =
                e.found == EarlierJob::Found::No
                    ? unknown + "\r" + check
                    : which + "（" + where + "の" + job +
                          "）は、プリントサーバーにもうありません（終わったジョブを残さないサーバーか、そのプリンタが片付けられました）。\r印刷されたかどうかは確かめられません。";
            if (same) {
                a.parts.push_back({e.sent.jobUuid, said});
                a.uncertain = true;
            } else {
                a.told.push_back(said + "もう一度印刷する前に、" + kLook);
            }
            break;
        }
        case EarlierJob::Found::NotAsked:
            // Kept for the next print, unless this one may be its second
            // copy: then the user is told now, with why nothing could be
            // found out, and chooses; it stays kept until the server took
            // the print the user chose to make again.
            if (!same) break;
            if (e.accepted)
                a.parts.push_back({e.sent.jobUuid, which + "（" + where + "の" + job +
                                                       "）が印刷されたかどうか確かめられませんでした。\r" + e.failure});
            else
                a.parts.push_back({e.sent.jobUuid, unknown + "\r" + e.failure + "\r" + check});
            out.settleOnceSent.push_back(e.sent.jobUuid);
            a.uncertain = true;
            break;
        }
    }
    return a;
}

// The one question before the print (いいえ the default): はい prints, いいえ
// does not, Cancel is no answer (the program ends). While it is open, each
// paragraph about a job not done takes the job's end, whoever tells it.
ui::Answer AskBeforePrinting(const ToAsk& a, const std::string& jobName, const PrintTarget& target, const PrintWords& words)
{
    const std::string printer = target.printer.empty() ? "既定のプリンタ" : "プリンタ「" + target.printer + "」";
    std::vector<ui::AboutPart> question{{{}, "「" + jobName + "」を" + printer + "に印刷します。"}};
    question.insert(question.end(), a.parts.begin(), a.parts.end());
    question.push_back({{}, (a.uncertain ? std::string(kLook) + "\r" : "") +
                                (a.again ? "もう一度印刷しますか？" : "このまま印刷しますか？")});
    const EndsWhileAsked ends(a.open);
    return ui::Current().questionAbout(question, words.title, ui::Buttons::YesNo, ui::Answer::No);
}

// Jobs of earlier prints that may have arrived, looked for by their
// identity, and jobs handed over that have not printed yet. Only the server
// the print goes to is asked, and only of the same report's jobs on the
// printer it goes to: such a print asks first, once, naming that printer
// and every earlier job that may come out twice (いいえ as the default),
// while one may have arrived, is not done, or printed after the user was
// told it had not. The other jobs of the record are followed beside the
// print, never in its way. Whatever could not be found out is told once,
// never taken for "did not arrive", and stays to be looked for unless the
// user chose to print again. A server that does not answer is told once,
// as the print's failure, with nothing asked.
Earlier LookAtEarlierPrints(const PrintWords& words, const std::string& chosen)
{
    Earlier out;
    out.printTo = chosen;
    const std::vector<RecordedJob> recorded = RecordedJobs();
    if (recorded.empty()) return out;
    const std::string jobName = JobName(words.reportName);
    Looked looked;
    try {
        LookAtSameReport(jobName, chosen, recorded, looked);
    } catch (const std::exception& e) {
        LookBesideThePrint(recorded, looked.rest, looked.target.server);
        return LookEnded(e, words, chosen, looked.target.server);
    }
    out.printTo = looked.target.printer;
    if (!looked.earlier.empty()) ServerAnswered(looked.target.server);
    TellEndsLearnt(looked.earlier, words);
    LookBesideThePrint(recorded, looked.rest, looked.target.server);
    const ToAsk asked = WhatToAsk(looked.earlier, looked.target, out);
    if (!asked.told.empty()) ui::Current().message(Joined(asked.told, "\r\r"), words.title, ui::MessageKind::Information);
    if (asked.parts.empty()) return out;
    const ui::Answer answer = AskBeforePrinting(asked, jobName, looked.target, words);
    // Not answered: no print, and the record as it was.
    if (answer == ui::Answer::Cancel) {
        out.goOn = false;
        return out;
    }
    // A job that printed after the user was told it had not is kept until
    // the user answered about it.
    for (const EarlierJob& e : looked.earlier)
        if (e.printedSince) SettleJob(e.sent.jobUuid);
    if (answer != ui::Answer::Yes) {
        out.goOn = false;
        out.declined = true;
    }
    return out;
}

// A print that failed, once, by its cause; 中止 says that nothing was
// printed.
void TellFailureOfPrint(const std::exception& e, const PrintWords& words, const std::string& target)
{
    const K kind = model::KindOf(e);
    if (kind == K::PrintCancelled) {
        // The log keeps what the wait was for.
        model::LogFailure(e);
        SayNotPrinted(words);
        return;
    }
    std::string text = model::TellFailure(e, K::PrintFailed);
    // A printer missing on the server reached now is told with the server
    // it was chosen on, where an earlier print of it went elsewhere.
    if (const auto* f = dynamic_cast<const model::Failure*>(&e); f && kind == K::PrinterGone && !target.empty()) {
        model::FailureValues v = f->values();
        for (const RecordedJob& r : RecordedJobs())
            if (r.chosen == target && ServerShown(r.server) != v.host) v.chosenOn = ServerShown(r.server);
        if (!v.chosenOn.empty()) text = model::FailureText(model::Failure(kind, f->what(), v));
    }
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
    // A print that did not go is no news once another starts.
    ui::Current().noticeAbout(kDeclinedWord, {});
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
    std::string earlierNotes;
    // A password given for the look at an earlier job serves the job too,
    // and what is asked to tell a failure of it.
    const OnePrintsPassword onePrint;
    try {
        const Earlier earlier = LookAtEarlierPrints(words, target);
        earlierNotes = earlier.notes;
        if (!earlier.goOn) {
            if (earlier.declined) SayNotPrinted(words, earlierNotes);
            else if (!earlierNotes.empty()) ui::Current().notice(earlierNotes);
            return;
        }
        // Every print goes where the set-up chose, else to the default
        // printer of the moment: the one the look asked about, where it
        // learnt it.
        const JobOutcome outcome =
            CurrentPrinterBackend().PrintDocumentOn(earlier.printTo, document, JobName(words.reportName));
        // What the server accepted is followed until it is done; from
        // before it is told, so that a box about it closes at its end.
        if (outcome.job > 0) {
            // Printed again knowing it may come twice: nothing more to ask of them.
            for (const std::string& uuid : earlier.settleOnceSent) SettleJob(uuid);
            if (outcome.state == JobOutcome::State::Printed || outcome.state == JobOutcome::State::Stopped)
                SettleJob(outcome.record.jobUuid);
            else
                FollowJob(outcome.record, outcome.blocking);
        }
        Tell(outcome, words, earlierNotes);
    } catch (const std::exception& e) {
        ServerAskFailed(ServerOfPrints(), e);
        TellFailureOfPrint(e, words, target);
        // What was found of earlier prints is told whatever became of this one.
        if (!earlierNotes.empty()) ui::Current().notice(earlierNotes);
    }
}

}  // namespace printing
