#include "printing/submission.h"

#include "model/failure.h"
#include "printing/credentials.h"
#include "printing/earlier_jobs.h"
#include "printing/local_queue.h"
#include "printing/options.h"
#include "printing/requests.h"
#include "printing/server_silence.h"

#include <cups/cups.h>

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

namespace printing {

namespace {

using std::chrono::milliseconds;
using K = model::FailureKind;

// The document goes in pieces, each a sign that the server takes it.
constexpr std::size_t kPiece = 64 * 1024;
// How often the worker looks whether a print was given up while its
// document goes out.
constexpr milliseconds kDocumentPoll{100};

struct DestFree {
    void operator()(cups_dest_t* d) const { cupsFreeDests(1, d); }
};
using Dest = std::unique_ptr<cups_dest_t, DestFree>;

struct OptionsFree {
    int count = 0;
    cups_option_t* options = nullptr;
    ~OptionsFree() { cupsFreeOptions(count, options); }
};

// A value the worker sets and the waiting side reads when the print is
// given up: the job that may be on the server once its last byte went out,
// or the job the server accepted before the look after it.
template <typename T>
class Shared {
public:
    void Set(const T& value)
    {
        std::lock_guard lock(m_);
        value_ = value;
    }
    T Get()
    {
        std::lock_guard lock(m_);
        return value_;
    }

private:
    std::mutex m_;
    T value_{};
};
using Sending = Shared<RecordedJob>;
using Accepted = Shared<std::optional<JobOutcome>>;

// The job stays in the record, to be looked for at the next print; the
// user is told it may have arrived.
model::Failure MayHaveArrived(const RecordedJob& job, const std::string& technical)
{
    return PrintFailure(K::PrintMayHaveArrived, job.printer, technical + " (job " + job.jobUuid + ")");
}

// ---- The printer ----

// The printer as lp finds it: the server's queue, or one found on the
// network, with the user's own options for it.
Dest FindPrinter(Link& link, const PrintRequest& r)
{
    Conversation& talk = link.talk();
    http_t* http = link.get();
    const auto [queue, instance] = SplitPrinterName(r.printer);
    // With none chosen it is the default one, not a printer of that name.
    talk.Say((r.printer.empty() ? std::string("既定のプリンタ") : "プリンタ「" + r.printer + "」") + "を問い合わせています…");
    Dest dest(NamedDest(link, queue, instance));
    if (dest) {
        talk.Sign();
        return dest;
    }
    const Step find{r.printer.empty() ? std::string("finding the default printer") : "finding printer \"" + r.printer + "\"",
                    r.printer};
    if (talk.StoppedBy() != Stop::None) throw FailureOfStop(talk, find.what);
    // The library says "not found" whatever happened: the link tells
    // whether the server answered at all.
    if (httpGetStatus(http) != HTTP_STATUS_OK) throw NoAnswerFailure(find, http, talk);
    if (!r.printer.empty())
        throw PrintFailure(K::PrinterGone, r.printer, "print server, " + find.what + ": " + cupsLastErrorString());
    cups_dest_t* all = nullptr;
    const int n = cupsGetDests2(http, &all);
    cupsFreeDests(n, all);
    // An empty list read whole: a list given up or unanswered is no proof.
    if (talk.StoppedBy() != Stop::None) throw FailureOfStop(talk, find.what);
    if (n == 0 && httpGetStatus(http) != HTTP_STATUS_OK) throw NoAnswerFailure(find, http, talk);
    if (n == 0) throw model::Failure(K::NoPrinterInstalled, "print server: no printer installed");
    throw model::Failure(K::NoDefaultPrinter, "print server: no default printer and none chosen");
}

// A printer found on the network gets the server's queue it needs now; the
// printer-uri of its queue.
std::string PrepareQueue(Link& link, cups_dest_t* dest, const Step& step)
{
    if (const char* uri = cupsGetOption("printer-uri-supported", dest->num_options, dest->options)) return uri;
    return PrepareLocalQueue(link, *dest, step.printer, PrepareBound());
}

// ---- The request ----

// What lp sends, with the set-up's choices.
Options JobOptions(const cups_dest_t& dest, const PrintRequest& r)
{
    Options options = JobOptionsFor(dest, r.chosen);
    SetOption(options, "document-format", CUPS_FORMAT_PDF);
    return options;
}

// The Print-Job request in front of the document, with the job's identity.
Ipp PrintJobRequest(const std::string& uri, const std::string& jobName, const std::string& uuid, const Options& options)
{
    OptionsFree opts;
    for (const auto& [k, v] : options) opts.count = cupsAddOption(k.c_str(), v.c_str(), opts.count, &opts.options);
    ipp_t* request = NewRequest(IPP_OP_PRINT_JOB, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, jobName.c_str());
    cupsEncodeOptions2(request, opts.count, opts.options, IPP_TAG_OPERATION);
    cupsEncodeOptions2(request, opts.count, opts.options, IPP_TAG_JOB);
    ippAddString(request, IPP_TAG_JOB, IPP_TAG_URI, "job-uuid", nullptr, uuid.c_str());
    return Ipp(request);
}

// ---- Sending ----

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

// Where the request of one print goes and what it carries.
struct Outgoing {
    Link& link;
    ipp_t* request;
    std::string resource;
    const std::string& document;
    Step step;
};

// One piece of the document; false when the server asked who prints and
// the request must go again.
bool WritePiece(const Outgoing& o, std::size_t at, std::size_t n)
{
    Conversation& talk = o.link.talk();
    http_t* http = o.link.get();
    if (talk.Abandoned()) throw FailureOfStop(talk, o.step.what);
    const http_status_t wrote = cupsWriteRequestData(http, o.document.data() + at, n);
    if (wrote == HTTP_STATUS_CONTINUE) return true;
    // The server answered as the last byte went: its answer is read after.
    if (wrote == HTTP_STATUS_OK && at + n == o.document.size()) return true;
    if (talk.StoppedBy() == Stop::None) {
        ReadAnswerOfClosedLink(http);
        // A server that will not take the rest answers before it closes.
        if (const int code = EarlyAnswer(http); code == HTTP_STATUS_UNAUTHORIZED) {
            if (cupsDoAuthentication(http, "POST", o.resource.c_str()) != 0 ||
                httpReconnect2(http, static_cast<int>(talk.patience.count()), talk.CancelFlag()) != 0)
                throw NoAnswerFailure(o.step, http, talk);
            return false;
        } else if (code >= 300) {
            throw FailureOfHttpStatus(o.step, code, "print server, " + o.step.what + ": HTTP " + std::to_string(code) +
                                                        " before byte " + std::to_string(at));
        }
    }
    throw NoAnswerFailure(Step{o.step.what + " at byte " + std::to_string(at), o.step.printer}, http, talk);
}

// The whole request once: its answer (owned), or null when the server asked
// who prints and it must go again. From its last byte on the server may
// hold the job: `job` is recorded first, in the file that outlives the
// program, so that a print given up after it, or a program ended, is
// looked for.
ipp_t* SendOnce(const Outgoing& o, RecordedJob job, Sending& sending)
{
    Conversation& talk = o.link.talk();
    http_t* http = o.link.get();
    const std::string& name = o.step.printer;
    const std::string kb = std::to_string((o.document.size() + 1023) / 1024);
    talk.Say("プリンタ「" + name + "」に印刷データを送っています…（0 / " + kb + " KB）");
    if (talk.Abandoned()) throw FailureOfStop(talk, o.step.what);
    // While the document goes out the worker looks often whether the print
    // was given up: up to its last byte that leaves nothing on the server.
    Bound(http, talk, kDocumentPoll.count() / 1000.0);
    // The length is the whole body's: the request and the document after it.
    const http_status_t started =
        cupsSendRequest(http, o.request, o.resource.c_str(), ippLength(o.request) + o.document.size());
    if (started != HTTP_STATUS_CONTINUE) {
        // Answered before the document: the answer says why.
        if (started == HTTP_STATUS_OK) {
            Bound(http, talk);
            if (ipp_t* early = cupsGetResponse(http, o.resource.c_str())) {
                const Ipp answered(early);
                throw RefusalOf(o.step, early);
            }
        }
        throw NoAnswerFailure(o.step, http, talk);
    }
    // All but the last byte, in pieces, each a sign that the server takes it.
    const std::size_t most = o.document.size() - 1;
    for (std::size_t at = 0; at < most; at += kPiece) {
        const std::size_t n = std::min(kPiece, most - at);
        if (!WritePiece(o, at, n)) return nullptr;
        talk.Sign();
        talk.Say("プリンタ「" + name + "」に印刷データを送っています…（" + std::to_string((at + n + 1023) / 1024) + " / " +
                 kb + " KB）");
    }
    // The job is the user's the server was last given (the password window
    // may name another).
    job.requestingUser = cupsUser();
    sending.Set(job);
    if (talk.Abandoned()) throw FailureOfStop(talk, o.step.what);
    RecordJob(job);
    if (!talk.MarkCommitted()) {
        SettleJob(job.jobUuid);
        throw FailureOfStop(talk, o.step.what);
    }
    try {
        if (!WritePiece(o, most, 1)) {
            // Refused for its sign-in: no job was made.
            talk.Uncommit();
            SettleJob(job.jobUuid);
            return nullptr;
        }
    } catch (...) {
        // The last byte did not go out: the server has no whole request.
        if (!talk.Abandoned()) SettleJob(job.jobUuid);
        throw;
    }
    talk.Sign();
    talk.Say("プリンタ「" + name + "」への印刷データをすべて送りました。受け取りの返事を待っています…");
    Bound(http, talk);
    if (ipp_t* answer = cupsGetResponse(http, o.resource.c_str())) return answer;
    const int status = httpGetStatus(http);
    // The library has the user's next answer and a new link ready; the
    // server made no job of a request it refused.
    if (talk.StoppedBy() == Stop::None && status == HTTP_STATUS_UNAUTHORIZED) {
        talk.Uncommit();
        SettleJob(job.jobUuid);
        return nullptr;
    }
    // A refusal the server sent before it closed is no arrival.
    if (talk.StoppedBy() == Stop::None && status >= HTTP_STATUS_BAD_REQUEST) {
        SettleJob(job.jobUuid);
        throw NoAnswerFailure(o.step, http, talk);
    }
    // Given up meanwhile: the waiting side told the user; the record as it
    // stands is the next print's.
    if (talk.Abandoned()) throw FailureOfStop(talk, o.step.what);
    throw MayHaveArrived(job, "print server, " + o.step.what + ": no answer after the whole document (" +
                                  cupsLastErrorString() + ")");
}

// The request until the server answers it. A server that wants a name and
// password may say so only once the request went out: at once, closing the
// link under the document, or after it, having taken its time to refuse a
// password. It took no job then; the user is asked and the whole request
// goes again.
Ipp SendJob(const Outgoing& o, const RecordedJob& job, Sending& sending)
{
    for (;;)
        if (ipp_t* answer = SendOnce(o, job, sending)) return Ipp(answer);
}

JobOutcome Submit(Conversation& talk, const PrintRequest& r, const std::string& uuid, Sending& sending,
                  Accepted& accepted)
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
    Dest dest = FindPrinter(link, r);
    const std::string name = NameOf(*dest);
    const Step step{"printing on \"" + name + "\"", name};
    const std::string uri = PrepareQueue(link, dest.get(), step);
    const Ipp request = PrintJobRequest(uri, r.jobName, uuid, JobOptions(*dest, r));
    // A queue that passes a name and password on to its printer has them
    // with the job (asked now), else it holds the job for them.
    const AuthInfo auth(talk, *dest, name, request.get());

    RecordedJob job;
    // Followed and looked for later on other threads: where it went, whole.
    job.server = ServerAsReached();
    job.printer = name;
    job.chosen = r.printer;
    job.printerUri = uri;
    // The queue is known by it whatever name reaches the server later; one
    // the server will not tell of is known by its names.
    try {
        job.printerUuid = QueueIdentity(link, uri, {}, "プリンタ「" + name + "」を問い合わせています…");
    } catch (const model::Failure& f) {
        if (talk.StoppedBy() != Stop::None || Unanswered(f)) throw;
        model::LogFailure(f);
    }
    job.jobName = r.jobName;
    job.jobUuid = uuid;
    // The server's clock, from its last answer.
    job.serverTime = httpGetDateTime(httpGetField(link.get(), HTTP_FIELD_DATE));
    const Outgoing out{link, request.get(), ResourceOf(uri), r.document, step};
    const Ipp answer = SendJob(out, job, sending);
    talk.Sign();
    // Its answer, a refusal too, ends a silence of the server.
    ServerAnswered(job.server);
    if (!Succeeded(ippGetStatusCode(answer.get()))) {
        SettleJob(job.jobUuid);
        throw RefusalOf(step, answer.get());
    }
    // Given up meanwhile: the user was told it may have arrived, and the
    // record as it stands is the next print's, which may have settled it.
    if (talk.Abandoned()) throw FailureOfStop(talk, step.what);
    JobOutcome o;
    o.printer = name;
    o.record = sending.Get();
    if (ipp_attribute_t* id = ippFindAttribute(answer.get(), "job-id", IPP_TAG_INTEGER)) o.job = ippGetInteger(id, 0);
    o.record.jobId = o.job;
    // Accepted: from now on it is found by its number.
    if (o.job > 0) RecordJob(o.record);
    else SettleJob(job.jobUuid);
    accepted.Set(o);
    return LookAtAcceptedJob(link, o);
}

}  // namespace

JobOutcome SubmitPrintJob(const PrintRequest& request)
{
    auto talk = std::make_shared<Conversation>(Patience());
    talk->Say("プリントサーバーに接続しています…");
    const std::string uuid = NewJobUuid();
    auto sending = std::make_shared<Sending>();
    auto result = std::make_shared<JobOutcome>();
    auto accepted = std::make_shared<Accepted>();
    std::optional<JobOutcome> givenUp;
    // The worker keeps its own copies: it may outlive this call.
    Converse(
        talk,
        [request, uuid, sending, result, accepted](Conversation& c) {
            *result = Submit(c, request, uuid, *sending, *accepted);
        },
        [&givenUp, talk, sending, accepted](Stop) {
            // What the server accepted is accepted, whatever the look after it.
            givenUp = accepted->Get();
            if (givenUp) return true;
            if (!talk->Committed()) return false;
            throw MayHaveArrived(sending->Get(), "print server: the wait was given up after the whole document");
        });
    // Given up during the look: the worker may still be writing its result.
    return givenUp ? *givenUp : *result;
}

}  // namespace printing
