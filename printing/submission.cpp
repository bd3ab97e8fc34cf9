#include "printing/submission.h"

#include "model/failure.h"
#include "printing/credentials.h"
#include "printing/local_queue.h"
#include "printing/options.h"
#include "printing/requests.h"
#include "printing/state_reasons.h"

#include <cups/cups.h>

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

namespace printing {

namespace {

using std::chrono::milliseconds;
using K = model::FailureKind;

// The document goes in pieces, each a sign that the server takes it.
constexpr std::size_t kPiece = 64 * 1024;
// How long the program looks at a job it handed over.
constexpr milliseconds kLook{1500};
// How often the worker looks whether a print was given up while its
// document goes out.
constexpr milliseconds kDocumentPoll{100};

struct Uncertain {
    std::string printer;
    std::string printerUri;
    std::string jobName;
    std::time_t sent = 0;
    bool operator==(const Uncertain&) const = default;
};

std::mutex gUncertainMutex;
std::vector<Uncertain>& UncertainList()
{
    // Kept to the end of the process: a worker may outlive everything else.
    static auto* list = new std::vector<Uncertain>;
    return *list;
}

// The job is looked for at the next print; the user is told it may have
// arrived.
model::Failure MayHaveArrived(const Uncertain& u, const std::string& technical)
{
    {
        std::lock_guard lock(gUncertainMutex);
        auto& list = UncertainList();
        if (std::find(list.begin(), list.end(), u) == list.end()) list.push_back(u);
    }
    return PrintFailure(K::PrintMayHaveArrived, u.printer, technical);
}

struct DestFree {
    void operator()(cups_dest_t* d) const { cupsFreeDests(1, d); }
};

struct OptionsFree {
    int count = 0;
    cups_option_t* options = nullptr;
    ~OptionsFree() { cupsFreeOptions(count, options); }
};

std::string AttributeText(ipp_t* answer, const char* name)
{
    ipp_attribute_t* a = ippFindAttribute(answer, name, IPP_TAG_ZERO);
    if (!a) return {};
    if (ippGetValueTag(a) == IPP_TAG_ENUM || ippGetValueTag(a) == IPP_TAG_INTEGER) return std::to_string(ippGetInteger(a, 0));
    std::string out;
    for (int i = 0; i < ippGetCount(a); ++i) {
        const char* s = ippGetString(a, i, nullptr);
        if (!s || !*s) continue;
        if (!out.empty()) out += ",";
        out += s;
    }
    return out;
}

bool Has(const std::string& list, const char* word)
{
    std::size_t at = 0;
    const std::size_t n = std::strlen(word);
    while ((at = list.find(word, at)) != std::string::npos) {
        if ((at == 0 || list[at - 1] == ',') && (at + n == list.size() || list[at + n] == ',')) return true;
        at += n;
    }
    return false;
}

// A server that closed the link under a request it would not take has its
// answer whole in the link: it is read as the library reads an answer, with
// the fields it names (who it asks for), so that the library can answer it.
void ReadAnswerOfClosedLink(http_t* http)
{
    if (httpError(http) != EPIPE) return;
    pollfd p{httpGetFd(http), POLLIN, 0};
    if (httpGetReady(http) == 0 && ::poll(&p, 1, 200) != 1) return;
    for (int i = 0; i < 4 && httpUpdate(http) == HTTP_STATUS_CONTINUE; ++i) {
    }
}

// The HTTP status of an answer the server sent while a request was still
// being written, before it closed the link; 0 when there is none.
int EarlyAnswer(http_t* http)
{
    if (httpGetStatus(http) >= HTTP_STATUS_MULTIPLE_CHOICES) return httpGetStatus(http);
    // The link is given up anyway: its lines may be read as they come.
    char line[1024];
    for (int lines = 0; lines < 8; ++lines) {
        if (httpGetReady(http) == 0) {
            pollfd p{httpGetFd(http), POLLIN, 0};
            if (::poll(&p, 1, 200) != 1) return 0;
        }
        if (!httpGets(line, static_cast<int>(sizeof line), http)) return 0;
        if (std::strncmp(line, "HTTP/", 5) != 0 || std::strlen(line) < 12) continue;
        const int code = std::atoi(line + 9);
        if (code != HTTP_STATUS_CONTINUE) return code;
    }
    return 0;
}

// The words for a job's state.
std::string JobStateText(int state)
{
    switch (state) {
    case IPP_JSTATE_PENDING: return "印刷待ち";
    case IPP_JSTATE_HELD: return "保留中";
    case IPP_JSTATE_PROCESSING: return "印刷中";
    case IPP_JSTATE_STOPPED: return "停止中";
    case IPP_JSTATE_CANCELED: return "取り消し済み";
    case IPP_JSTATE_ABORTED: return "中断";
    case IPP_JSTATE_COMPLETED: return "印刷済み";
    default: return "不明";
    }
}

// Why a job that waits does not print, in the server's words where it gave
// some, else in the program's.
std::string HeldReason(ipp_t* job)
{
    const std::string reasons = AttributeText(job, "job-state-reasons");
    std::string text;
    if (Has(reasons, "job-hold-until-specified")) text = "保留が指定されています（job-hold-until）";
    else if (Has(reasons, "cups-held-for-authentication") || Has(reasons, "job-held-for-authentication"))
        text = "認証を待っています";
    else if (Has(reasons, "job-held-for-review")) text = "確認を待っています";
    else text = "保留されています";
    if (const std::string m = AttributeText(job, "job-state-message"); !m.empty()) text += "：" + m;
    return text;
}

// The short look at an accepted job: whether it prints, or what holds it.
// Nothing it fails to learn undoes the acceptance.
JobOutcome Look(Link& link, const std::string& printerUri, JobOutcome out)
{
    Conversation& talk = link.talk();
    const auto lookEnd = Clock::now() + kLook;
    talk.SetDeadline(lookEnd);
    Bound(link.get(), talk, kLook.count() / 1000.0);
    try {
        for (;;) {
            ipp_t* request = NewRequest(IPP_OP_GET_JOB_ATTRIBUTES, printerUri);
            ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", out.job);
            static const char* const wanted[] = {"job-state", "job-state-reasons", "job-state-message",
                                                 "job-printer-state-message"};
            ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 4, nullptr, wanted);
            Ipp job = Ask(link, request, ResourceOf(printerUri), Step{"looking at job " + std::to_string(out.job), out.printer},
                          "プリンタ「" + out.printer + "」がジョブを受け付けました。印刷の様子を見ています…");
            const ipp_status_t status = ippGetStatusCode(job.get());
            // A server that keeps no finished jobs has let it go.
            if (status == IPP_STATUS_ERROR_NOT_FOUND) {
                out.state = JobOutcome::State::Printed;
                break;
            }
            if (!Succeeded(status)) break;
            const int state = std::atoi(AttributeText(job.get(), "job-state").c_str());
            if (state == IPP_JSTATE_COMPLETED) {
                out.state = JobOutcome::State::Printed;
                break;
            }
            if (state == IPP_JSTATE_HELD) {
                out.state = JobOutcome::State::Waiting;
                out.reason = HeldReason(job.get());
                break;
            }
            if (state == IPP_JSTATE_CANCELED || state == IPP_JSTATE_ABORTED || state == IPP_JSTATE_STOPPED) {
                out.state = state == IPP_JSTATE_STOPPED ? JobOutcome::State::Waiting : JobOutcome::State::Stopped;
                out.reason = AttributeText(job.get(), "job-printer-state-message");
                if (out.reason.empty()) out.reason = JobStateText(state);
                break;
            }
            // Printing or pending: the printer tells whether it will come.
            ipp_t* ask = NewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, printerUri);
            static const char* const printerWanted[] = {"printer-state", "printer-state-message", "printer-state-reasons"};
            ippAddStrings(ask, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, printerWanted);
            Ipp printer = Ask(link, ask, ResourceOf(printerUri), Step{"looking at the printer", out.printer},
                              "プリンタ「" + out.printer + "」の状態を見ています…");
            const bool answered = Succeeded(ippGetStatusCode(printer.get()));
            const std::string message = answered ? AttributeText(printer.get(), "printer-state-message") : std::string();
            if (answered && std::atoi(AttributeText(printer.get(), "printer-state").c_str()) == IPP_PSTATE_STOPPED) {
                out.state = JobOutcome::State::Waiting;
                out.reason = "プリンタが停止しています" + (message.empty() ? std::string() : "：" + message);
                break;
            }
            const std::vector<std::string> reasons =
                answered ? SplitReasons(AttributeText(printer.get(), "printer-state-reasons")) : std::vector<std::string>{};
            // Out of paper, offline, ...: the job waits for someone.
            if (const PrinterCondition condition = ConditionOf(reasons, message); condition.blocks) {
                out.state = JobOutcome::State::Waiting;
                out.reason = condition.text;
                break;
            }
            // What does not stop it (toner low) in the table's words only:
            // the message of a printer at work tells its progress.
            out.reason = ConditionOf(reasons, "").text;
            if (state == IPP_JSTATE_PROCESSING) {
                out.state = JobOutcome::State::Printing;
                break;
            }
            out.state = JobOutcome::State::Queued;
            if (Clock::now() + milliseconds(250) >= lookEnd) break;
            std::this_thread::sleep_for(milliseconds(200));
            if (talk.StoppedBy() != Stop::None) break;
        }
    } catch (const model::Failure& f) {
        // The job is the server's; what it did not say in time is unknown.
        if (f.kind() != K::PrintServerSilent && f.kind() != K::PrintCancelled) model::LogFailure(f);
    }
    talk.ClearDeadline();
    return out;
}

// A job the server accepted, kept where the waiting side finds it: a print
// given up during the look after it was still accepted.
struct Accepted {
    std::mutex m;
    std::optional<JobOutcome> outcome;
    void Take(const JobOutcome& o)
    {
        std::lock_guard lock(m);
        outcome = o;
    }
    std::optional<JobOutcome> Get()
    {
        std::lock_guard lock(m);
        return outcome;
    }
};

JobOutcome Submit(Conversation& talk, const PrintRequest& r, std::shared_ptr<Uncertain> pending,
                  const std::shared_ptr<Accepted>& accepted)
{
    std::optional<Link> made;
    try {
        made.emplace(talk);
    } catch (const model::Failure& f) {
        // The encrypted link was for the chosen printer: it is named.
        if (f.kind() != K::PrintEncryptionFailed || r.printer.empty()) throw;
        throw PrintFailure(f.kind(), r.printer, f.what());
    }
    Link& link = *made;
    http_t* http = link.get();
    const auto [queue, instance] = SplitPrinterName(r.printer);
    const std::string shown = r.printer.empty() ? "既定のプリンタ" : r.printer;
    talk.Say("プリンタ「" + shown + "」を問い合わせています…");
    // The printer as lp finds it: the server's queue, or one found on the
    // network, with the user's own options for it. A name the server did not
    // give is looked for on the network, where the library also asks the
    // server again on a link of its own that nothing bounds: that link finds
    // no server.
    const std::string server = cupsServer();
    cupsSetServer(kNoPrintServer);
    std::unique_ptr<cups_dest_t, DestFree> dest(
        cupsGetNamedDest(http, queue.empty() ? nullptr : queue.c_str(), instance.empty() ? nullptr : instance.c_str()));
    cupsSetServer(server.c_str());
    const Step find{"finding printer \"" + shown + "\"", r.printer};
    if (!dest) {
        if (talk.StoppedBy() != Stop::None) throw FailureOfStop(talk, find.what);
        // The library says "not found" whatever happened: the link tells
        // whether the server answered at all.
        if (httpGetStatus(http) != HTTP_STATUS_OK) throw NoAnswerFailure(find, http, talk);
        if (!r.printer.empty())
            throw PrintFailure(K::PrinterGone, r.printer, "print server, " + find.what + ": " + cupsLastErrorString());
        cups_dest_t* all = nullptr;
        const int n = cupsGetDests2(http, &all);
        cupsFreeDests(n, all);
        if (n == 0) throw model::Failure(K::NoPrinterInstalled, "print server: no printer installed");
        throw model::Failure(K::NoDefaultPrinter, "print server: no default printer and none chosen");
    }
    talk.Sign();
    const std::string name = dest->instance ? std::string(dest->name) + "/" + dest->instance : std::string(dest->name);
    const Step step{"printing on \"" + name + "\"", name};
    // A printer found on the network gets the server's queue it needs now.
    if (!cupsGetOption("printer-uri-supported", dest->num_options, dest->options)) PrepareLocalQueue(link, *dest, name);
    const std::string uri = cupsGetOption("printer-uri-supported", dest->num_options, dest->options);
    const std::string resource = ResourceOf(uri);

    // What lp sends, with the set-up's choices.
    Options options = JobOptionsFor(*dest, r.chosen);
    SetOption(options, "document-format", CUPS_FORMAT_PDF);
    OptionsFree opts;
    for (const auto& [k, v] : options) opts.count = cupsAddOption(k.c_str(), v.c_str(), opts.count, &opts.options);

    ipp_t* request = NewRequest(IPP_OP_PRINT_JOB, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, r.jobName.c_str());
    cupsEncodeOptions2(request, opts.count, opts.options, IPP_TAG_OPERATION);
    cupsEncodeOptions2(request, opts.count, opts.options, IPP_TAG_JOB);
    const Ipp own(request);
    // A queue that passes a name and password on to its printer has them
    // with the job (asked now), else it holds the job for them.
    const AuthInfo auth(talk, *dest, name, request);

    const std::string kb = std::to_string((r.document.size() + 1023) / 1024);
    ipp_t* answer = nullptr;
    // A server that wants a name and password may say so only once the
    // request went out: at once, closing the link under the document, or
    // after it, having taken its time to refuse a password. It took no job
    // then; the user is asked and the whole request goes again.
    for (;;) {
        talk.Say("プリンタ「" + name + "」に印刷データを送っています…（0 / " + kb + " KB）");
        if (talk.Abandoned()) throw FailureOfStop(talk, step.what);
        // While the document goes out the worker looks often whether the
        // print was given up: up to its last byte that leaves nothing on the
        // server.
        Bound(http, talk, kDocumentPoll.count() / 1000.0);
        // The length is the whole body's: the request and the document after it.
        const http_status_t started = cupsSendRequest(http, request, resource.c_str(), ippLength(request) + r.document.size());
        if (started != HTTP_STATUS_CONTINUE) {
            // Answered before the document: the answer says why.
            if (started == HTTP_STATUS_OK) {
                Bound(http, talk);
                if (ipp_t* early = cupsGetResponse(http, resource.c_str())) {
                    const Ipp answered(early);
                    throw RefusalOf(step, early);
                }
            }
            throw NoAnswerFailure(step, http, talk);
        }
        // One piece of the document; false when the server asked who
        // prints and the request must go again.
        const auto write = [&](std::size_t at, std::size_t n) {
            if (talk.Abandoned()) throw FailureOfStop(talk, step.what);
            const http_status_t wrote = cupsWriteRequestData(http, r.document.data() + at, n);
            if (wrote == HTTP_STATUS_CONTINUE) return true;
            // The server answered as the last byte went: its answer is read below.
            if (wrote == HTTP_STATUS_OK && at + n == r.document.size()) return true;
            if (talk.StoppedBy() == Stop::None) {
                ReadAnswerOfClosedLink(http);
                // A server that will not take the rest answers before it closes.
                if (const int code = EarlyAnswer(http); code == HTTP_STATUS_UNAUTHORIZED) {
                    if (cupsDoAuthentication(http, "POST", resource.c_str()) != 0 ||
                        httpReconnect2(http, static_cast<int>(talk.patience.count()), talk.CancelFlag()) != 0)
                        throw NoAnswerFailure(step, http, talk);
                    return false;
                } else if (code >= 300) {
                    throw FailureOfHttpStatus(step, code, "print server, " + step.what + ": HTTP " + std::to_string(code) +
                                                              " before byte " + std::to_string(at));
                }
            }
            throw NoAnswerFailure(Step{step.what + " at byte " + std::to_string(at), name}, http, talk);
        };
        // All but the last byte, in pieces, each a sign that the server
        // takes it.
        const std::size_t most = r.document.size() - 1;
        bool again = false;
        for (std::size_t at = 0; at < most && !again; at += kPiece) {
            const std::size_t n = std::min(kPiece, most - at);
            again = !write(at, n);
            talk.Sign();
            talk.Say("プリンタ「" + name + "」に印刷データを送っています…（" + std::to_string((at + n + 1023) / 1024) +
                     " / " + kb + " KB）");
        }
        if (again) continue;
        // From the last byte on, the server may have the job: noted first,
        // so that a print given up after it is told so.
        pending->printer = name;
        pending->printerUri = uri;
        if (!talk.MarkCommitted()) throw FailureOfStop(talk, step.what);
        if (!write(most, 1)) {
            talk.Uncommit();  // refused for its sign-in: no job was made
            continue;
        }
        talk.Sign();
        talk.Say("プリンタ「" + name + "」への印刷データをすべて送りました。受け取りの返事を待っています…");
        Bound(http, talk);
        answer = cupsGetResponse(http, resource.c_str());
        if (answer) break;
        const int status = httpGetStatus(http);
        // The library has the user's next answer and a new link ready; the
        // server made no job of a request it refused.
        if (talk.StoppedBy() == Stop::None && status == HTTP_STATUS_UNAUTHORIZED) {
            talk.Uncommit();
            continue;
        }
        // A refusal the server sent before it closed is no arrival.
        if (talk.StoppedBy() == Stop::None && status >= HTTP_STATUS_BAD_REQUEST) throw NoAnswerFailure(step, http, talk);
        throw MayHaveArrived(*pending, "print server, " + step.what + ": no answer after the whole document (" +
                                           cupsLastErrorString() + ")");
    }
    const Ipp answered(answer);
    talk.Sign();
    if (!Succeeded(ippGetStatusCode(answer))) throw RefusalOf(step, answer);
    JobOutcome out;
    out.printer = name;
    if (ipp_attribute_t* id = ippFindAttribute(answer, "job-id", IPP_TAG_INTEGER)) out.job = ippGetInteger(id, 0);
    accepted->Take(out);
    return Look(link, uri, out);
}

}  // namespace

JobOutcome SubmitPrintJob(const PrintRequest& request)
{
    auto talk = std::make_shared<Conversation>(Patience());
    talk->Say("プリントサーバーに接続しています…");
    auto pending = std::make_shared<Uncertain>();
    pending->jobName = request.jobName;
    pending->sent = std::time(nullptr);
    auto result = std::make_shared<JobOutcome>();
    auto accepted = std::make_shared<Accepted>();
    std::optional<JobOutcome> givenUp;
    // The worker keeps its own copies: it may outlive this call.
    Converse(
        talk, [request, pending, result, accepted](Conversation& c) { *result = Submit(c, request, pending, accepted); },
        [&givenUp, talk, pending, accepted](Stop) {
            // What the server accepted is accepted, whatever the look after it.
            givenUp = accepted->Get();
            if (givenUp) return true;
            if (!talk->Committed()) return false;
            throw MayHaveArrived(*pending, "print server: the wait was given up after the whole document");
        });
    // Given up during the look: the worker may still be writing its result.
    return givenUp ? *givenUp : *result;
}

std::size_t UncertainJobs()
{
    std::lock_guard lock(gUncertainMutex);
    return UncertainList().size();
}

std::vector<EarlierJob> LookForUncertainJobs()
{
    std::vector<Uncertain> jobs;
    {
        std::lock_guard lock(gUncertainMutex);
        jobs = UncertainList();
    }
    if (jobs.empty()) return {};
    return Converse<std::vector<EarlierJob>>("前回の印刷を探しています…", [jobs](Conversation& talk) {
        std::vector<EarlierJob> settled;
        Link link(talk);
        for (const Uncertain& u : jobs) {
            ipp_t* request = NewRequest(IPP_OP_GET_JOBS, u.printerUri);
            ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
            static const char* const wanted[] = {"job-id", "job-name", "job-state", "time-at-creation"};
            ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 4, nullptr, wanted);
            Ipp answer = Ask(link, request, ResourceOf(u.printerUri), Step{"looking for job \"" + u.jobName + "\"", u.printer},
                             "前回の印刷「" + u.jobName + "」を探しています…");
            EarlierJob e{u.printer, u.jobName, false, 0, {}};
            int id = 0, state = 0;
            std::string name;
            long created = 0;
            int listed = 0;
            std::string sameName;  // for the log, when none is taken
            const auto flush = [&] {
                if (id > 0) ++listed;
                if (id > 0 && name == u.jobName)
                    sameName += " " + std::to_string(id) + "@" + std::to_string(created);
                // The newest of that name made since it was sent.
                if (id > 0 && name == u.jobName && created + 2 >= static_cast<long>(u.sent) && id > e.job) {
                    e.found = true;
                    e.job = id;
                    e.state = JobStateText(state);
                }
                id = state = 0;
                created = 0;
                name.clear();
            };
            if (Succeeded(ippGetStatusCode(answer.get())) || ippGetStatusCode(answer.get()) == IPP_STATUS_ERROR_NOT_FOUND) {
                for (ipp_attribute_t* a = ippFirstAttribute(answer.get()); a; a = ippNextAttribute(answer.get())) {
                    const char* attr = ippGetName(a);
                    if (!attr) {
                        flush();
                        continue;
                    }
                    if (std::strcmp(attr, "job-id") == 0) id = ippGetInteger(a, 0);
                    else if (std::strcmp(attr, "job-state") == 0) state = ippGetInteger(a, 0);
                    else if (std::strcmp(attr, "time-at-creation") == 0) created = ippGetInteger(a, 0);
                    else if (std::strcmp(attr, "job-name") == 0 && ippGetString(a, 0, nullptr)) name = ippGetString(a, 0, nullptr);
                }
                flush();
                if (!e.found)
                    model::LogFailure(std::runtime_error(
                        "print server: the job \"" + u.jobName + "\" that may have reached \"" + u.printer +
                        "\" is not among its " + std::to_string(listed) + " jobs (sent at " + std::to_string(u.sent) +
                        (sameName.empty() ? ", none of that name)" : "; of that name, job@created:" + sameName + ")")));
            } else {
                continue;  // asked again at the next print
            }
            {
                std::lock_guard lock(gUncertainMutex);
                std::erase(UncertainList(), u);
            }
            settled.push_back(e);
        }
        return settled;
    });
}

}  // namespace printing
