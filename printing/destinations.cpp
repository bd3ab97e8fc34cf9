#include "printing/destinations.h"

#include "model/failure.h"
#include "printing/local_queue.h"
#include "printing/requests.h"
#include "printing/state_reasons.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QString>

#include <cups/cups.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace printing {

namespace {

std::string OptionOf(const cups_dest_t& d, const char* key)
{
    const char* v = cupsGetOption(key, d.num_options, d.options);
    return v ? v : "";
}

Destination FromDest(const cups_dest_t& d)
{
    Destination out;
    out.queue = d.name ? d.name : "";
    out.instance = d.instance ? d.instance : "";
    out.name = out.instance.empty() ? out.queue : out.queue + "/" + out.instance;
    out.options = OptionsOf(d);
    out.info = OptionOf(d, "printer-info");
    out.location = OptionOf(d, "printer-location");
    out.makeAndModel = OptionOf(d, "printer-make-and-model");
    const std::string state = OptionOf(d, "printer-state");
    if (!state.empty()) out.state = std::atoi(state.c_str());
    out.stateReasons = SplitReasons(OptionOf(d, "printer-state-reasons"));
    out.accepting = OptionOf(d, "printer-is-accepting-jobs") != "false";
    out.isDefault = d.is_default != 0;
    const std::string type = OptionOf(d, "printer-type");
    out.discovered = (!type.empty() && (std::strtoul(type.c_str(), nullptr, 0) & CUPS_PRINTER_DISCOVERED) != 0) ||
                     (OptionOf(d, "printer-uri-supported").empty() && OptionOf(d, "device-uri").rfind("dnssd://", 0) == 0);
    return out;
}

// The reason the list gives a queue the user may not print on.
constexpr const char* kNotAllowed = "kv-user-not-allowed";

// Whether the user is left out by a queue's lists of users. Groups (@name)
// are the server's to judge; a list of names is plain.
bool LeftOut(const std::vector<std::string>& allowed, const std::vector<std::string>& denied, const std::string& user)
{
    const auto has = [&](const std::vector<std::string>& list) {
        return std::any_of(list.begin(), list.end(), [&](const std::string& u) { return SamePrinterName(u, user); });
    };
    const bool groups = std::any_of(allowed.begin(), allowed.end(), [](const std::string& u) { return !u.empty() && u[0] == '@'; });
    return (!allowed.empty() && !groups && !has(allowed)) || has(denied);
}

// The queues of a CUPS-Get-Printers answer, with what it gave of each.
std::vector<QueueState> QueuesOf(ipp_t* answer)
{
    const std::string user = cupsUser();
    std::vector<QueueState> out;
    QueueState q;
    std::vector<std::string> allowed, denied;
    const auto flush = [&] {
        if (!q.queue.empty()) {
            if (LeftOut(allowed, denied, user)) q.reasons.push_back(kNotAllowed);
            out.push_back(std::move(q));
        }
        q = QueueState{};
        allowed.clear();
        denied.clear();
    };
    for (ipp_attribute_t* a = ippFirstAttribute(answer); a; a = ippNextAttribute(answer)) {
        const char* attr = ippGetName(a);
        if (!attr) {
            flush();
            continue;
        }
        if (ippGetGroupTag(a) != IPP_TAG_PRINTER) continue;
        if (std::strcmp(attr, "printer-name") == 0) q.queue = FirstValue(a);
        else if (std::strcmp(attr, "printer-state") == 0) q.state = ippGetInteger(a, 0);
        else if (std::strcmp(attr, "printer-state-message") == 0) q.message = FirstValue(a);
        else if (std::strcmp(attr, "printer-is-accepting-jobs") == 0) q.accepting = ippGetBoolean(a, 0) != 0;
        else if (std::strcmp(attr, "printer-type") == 0) q.serverDefault = (ippGetInteger(a, 0) & CUPS_PRINTER_DEFAULT) != 0;
        else if (std::strcmp(attr, "requesting-user-name-allowed") == 0) allowed = AttributeValues(a);
        else if (std::strcmp(attr, "requesting-user-name-denied") == 0) denied = AttributeValues(a);
        else if (std::strcmp(attr, "printer-state-reasons") == 0)
            for (std::string& r : AttributeValues(a))
                if (r != "none") q.reasons.push_back(std::move(r));
    }
    flush();
    return out;
}

// Every queue of the server with the attributes named.
template <std::size_t N>
Ipp AskQueues(Link& link, const char* const (&attributes)[N], const Step& step, std::string say)
{
    ipp_t* request = NewRequest(IPP_OP_CUPS_GET_PRINTERS, "");
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", static_cast<int>(N), nullptr,
                  attributes);
    return Ask(link, request, "/", step, std::move(say));
}

// The server's own words for why `queue` is in its state; empty when it
// gave none.
std::string StateMessageOf(Link& link, const std::string& queue)
{
    static const char* const wanted[] = {"printer-name", "printer-state-message"};
    Ipp answer = AskQueues(link, wanted, Step{"reading the state of \"" + queue + "\"", queue},
                           "プリンタ「" + queue + "」の状態を問い合わせています…");
    for (const QueueState& q : QueuesOf(answer.get()))
        if (SamePrinterName(q.queue, queue)) return q.message;
    return {};
}

// The server's own words for each queue's state, and who may not use it.
void AddStateWords(Link& link, std::vector<Destination>& printers)
{
    static const char* const wanted[] = {"printer-name", "printer-state-message", "requesting-user-name-allowed",
                                         "requesting-user-name-denied"};
    Ipp answer = AskQueues(link, wanted, Step{"reading the printers' states", ""}, "プリンタの状態を問い合わせています…");
    if (!Succeeded(ippGetStatusCode(answer.get()))) return;
    const std::vector<QueueState> queues = QueuesOf(answer.get());
    QHash<QString, const QueueState*> byQueue;
    byQueue.reserve(static_cast<qsizetype>(queues.size()));
    for (const QueueState& q : queues) byQueue.insert(PrinterKey(q.queue), &q);
    // Instances have their queue's.
    for (Destination& d : printers) {
        const QueueState* q = byQueue.value(PrinterKey(d.queue));
        if (!q) continue;
        d.stateMessage = q->message;
        if (std::find(q->reasons.begin(), q->reasons.end(), kNotAllowed) != q->reasons.end())
            d.stateReasons.push_back(kNotAllowed);
    }
}

}  // namespace

std::string OptionValue(const Options& options, const std::string& name)
{
    for (const auto& [k, v] : options)
        if (k == name) return v;
    return {};
}

void SetOption(Options& options, const std::string& name, const std::string& value)
{
    for (auto& [k, v] : options)
        if (k == name) {
            v = value;
            return;
        }
    options.emplace_back(name, value);
}

void RemoveOption(Options& options, const std::string& name)
{
    std::erase_if(options, [&](const auto& o) { return o.first == name; });
}

std::string Destination::Option(const std::string& key) const { return OptionValue(options, key); }

bool Destination::Raw() const { return makeAndModel == "Local Raw Printer"; }

bool SamePrinterName(const std::string& a, const std::string& b)
{
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

QString PrinterKey(const QString& name) { return name.toCaseFolded(); }

QString PrinterKey(const std::string& name) { return PrinterKey(QString::fromStdString(name)); }

std::pair<std::string, std::string> SplitPrinterName(const std::string& name)
{
    const auto slash = name.find('/');
    if (slash == std::string::npos) return {name, std::string()};
    return {name.substr(0, slash), name.substr(slash + 1)};
}

std::string NameOf(const cups_dest_t& dest)
{
    return dest.instance ? std::string(dest.name) + "/" + dest.instance : std::string(dest.name);
}

Options OptionsOf(const cups_dest_t& dest)
{
    Options out;
    for (int i = 0; i < dest.num_options; ++i) out.emplace_back(dest.options[i].name, dest.options[i].value);
    return out;
}

cups_dest_t* NamedDest(Link& link, const std::string& queue, const std::string& instance)
{
    const std::string server = cupsServer();
    cupsSetServer(kNoPrintServer);
    cups_dest_t* dest = cupsGetNamedDest(link.get(), queue.empty() ? nullptr : queue.c_str(),
                                         instance.empty() ? nullptr : instance.c_str());
    cupsSetServer(server.c_str());
    return dest;
}

bool ReadsBefore(const Destination& a, const Destination& b)
{
    // A collator is not to be shared between threads: the server's list is
    // sorted on a worker while the set-up sorts on the window's thread.
    thread_local const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Japanese, QLocale::Japan));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(true);
        return c;
    }();
    const int order = collator.compare(QString::fromStdString(a.name), QString::fromStdString(b.name));
    if (order != 0) return order < 0;
    return a.name < b.name;
}

const Destination* DestinationList::Find(const std::string& name) const
{
    for (const Destination& d : printers)
        if (SamePrinterName(d.name, name)) return &d;
    return nullptr;
}

DestinationList ListServerDestinations(Link& link)
{
    Conversation& talk = link.talk();
    talk.Say("プリンタの一覧を問い合わせています…");
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(link.get(), &dests);
    const ipp_status_t last = cupsLastError();
    DestinationList list;
    for (int i = 0; i < n; ++i) {
        Destination d = FromDest(dests[i]);
        if (d.isDefault) list.defaultName = d.name;
        list.printers.push_back(std::move(d));
    }
    cupsFreeDests(n, dests);
    // No printers is an answer of its own; anything else that gave none is
    // the link's or the server's failure.
    if (n == 0 && (talk.StoppedBy() != Stop::None || (!Succeeded(last) && last != IPP_STATUS_ERROR_NOT_FOUND))) {
        const Step step{"listing the printers", ""};
        // The server answered, refusing the list (not a password it wants:
        // that is the link's to tell).
        if (talk.StoppedBy() == Stop::None && httpGetStatus(link.get()) == HTTP_STATUS_OK &&
            last >= IPP_STATUS_ERROR_BAD_REQUEST && last < IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED &&
            last != IPP_STATUS_ERROR_NOT_AUTHENTICATED) {
            const char* said = cupsLastErrorString();
            throw RefusalOf(step, last, said ? said : ippErrorString(last));
        }
        throw NoAnswerFailure(step, link.get(), talk);
    }
    talk.Sign();
    if (list.defaultName.empty()) {
        // The default a print goes to (the user's own before the server's)
        // that is not in the list: the server leaves out, for this user,
        // the queues the user may not print on.
        if (cups_dest_t* named = NamedDest(link, "", "")) {
            list.defaultName = NameOf(*named);
            list.defaultNotForUser = !list.Find(list.defaultName) && httpGetStatus(link.get()) == HTTP_STATUS_OK;
            cupsFreeDests(1, named);
        } else if (const char* fallback = cupsGetDefault2(link.get())) {
            list.defaultName = fallback;
        }
    }
    if (!list.printers.empty()) AddStateWords(link, list.printers);
    std::sort(list.printers.begin(), list.printers.end(), ReadsBefore);
    return list;
}

std::vector<QueueState> ListQueueStates(Link& link)
{
    static const char* const wanted[] = {"printer-name",
                                         "printer-state",
                                         "printer-state-reasons",
                                         "printer-state-message",
                                         "printer-is-accepting-jobs",
                                         "printer-type",
                                         "requesting-user-name-allowed",
                                         "requesting-user-name-denied"};
    const Step step{"reading the printers' states", ""};
    ipp_t* request = NewRequest(IPP_OP_CUPS_GET_PRINTERS, "");
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", static_cast<int>(std::size(wanted)),
                  nullptr, wanted);
    // The queues the library lists for this user, and no other.
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requested-user-name", nullptr, cupsUser());
    // Some 300 queues answer in tens of kilobytes.
    Ipp answer = AskInBlocks(link, request, "/", step, "プリンタの状態を問い合わせています…");
    const ipp_status_t status = ippGetStatusCode(answer.get());
    // No queue at all is an answer of its own.
    if (status == IPP_STATUS_ERROR_NOT_FOUND) return {};
    if (!Succeeded(status)) throw RefusalOf(step, answer.get());
    return QueuesOf(answer.get());
}

std::string ServerDefaultOf(const std::vector<Destination>& printers)
{
    for (const Destination& d : printers) {
        const std::string type = d.Option("printer-type");
        if (d.instance.empty() && !type.empty() && (std::strtoul(type.c_str(), nullptr, 0) & CUPS_PRINTER_DEFAULT) != 0)
            return d.queue;
    }
    return {};
}

std::string RejectionReason(const std::string& printer)
{
    const std::string queue = SplitPrinterName(printer).first;
    if (queue.empty()) return {};
    try {
        return Converse<std::string>("プリンタ「" + printer + "」の状態を問い合わせています…", [queue](Conversation& talk) {
            // One patience for the whole: the refusal is told either way.
            talk.SetDeadline(Clock::now() + talk.patience);
            Link link(talk);
            const std::string message = StateMessageOf(link, queue);
            // The scheduler's own words where no reason was given say nothing more.
            return message == "Rejecting Jobs" ? std::string() : message;
        });
    } catch (const std::exception& e) {
        model::LogFailure(e);
        return {};
    }
}

void DiscoverNetworkPrinters(std::chrono::milliseconds bound, int* cancel, const std::function<void(Destination)>& found)
{
    // A server on another computer makes no queue for what this one finds.
    if (!ServerMakesLocalQueues()) return;
    // The enumeration asks the default server of its thread for the
    // default printer; the server's own printers come from its list.
    GuardThread(nullptr, kNoPrintServer);
    struct Context {
        const std::function<void(Destination)>* found;
    } context{&found};
    cupsEnumDests(
        CUPS_DEST_FLAGS_NONE, static_cast<int>(bound.count()), cancel, CUPS_PRINTER_DISCOVERED, CUPS_PRINTER_DISCOVERED,
        [](void* data, unsigned flags, cups_dest_t* dest) -> int {
            if (flags & (CUPS_DEST_FLAGS_REMOVED | CUPS_DEST_FLAGS_ERROR)) return 1;
            Destination d = FromDest(*dest);
            d.discovered = true;
            (*static_cast<Context*>(data)->found)(std::move(d));
            return 1;
        },
        &context);
}

// ---- The search of the set-up ----

struct DestinationSearch::Shared {
    std::mutex m;
    bool stopped = false;
    std::shared_ptr<Conversation> talk;
    // The network's search: given up, it sets the library's cancel flag.
    std::shared_ptr<Conversation> network;
    Callbacks callbacks;

    // Calls f with the callbacks unless the search was stopped.
    template <typename F>
    void Deliver(F f)
    {
        std::lock_guard lock(m);
        if (!stopped) f(callbacks);
    }
};

DestinationSearch::DestinationSearch(Callbacks callbacks, std::chrono::milliseconds networkBound)
    : shared_(std::make_shared<Shared>())
{
    shared_->callbacks = std::move(callbacks);
    shared_->talk = std::make_shared<Conversation>(Patience());
    StartWorker(shared_->talk, [s = shared_](Conversation& talk) {
        // The list takes requests one after the other: a silent server is
        // told after one patience for them all, not one for each.
        talk.SetDeadline(Clock::now() + talk.patience);
        try {
            Link link(talk);
            DestinationList list = ListServerDestinations(link);
            s->Deliver([&](Callbacks& c) {
                if (c.server) c.server(std::move(list));
            });
        } catch (...) {
            const std::exception_ptr e = std::current_exception();
            s->Deliver([&](Callbacks& c) {
                if (c.serverFailed) c.serverFailed(e);
            });
        }
    });
    shared_->network = std::make_shared<Conversation>(Patience());
    StartWorker(shared_->network, [s = shared_, networkBound](Conversation& talk) {
        DiscoverNetworkPrinters(networkBound, talk.CancelFlag(), [&s](Destination d) {
            s->Deliver([&](Callbacks& c) {
                if (c.network) c.network(std::move(d));
            });
        });
        s->Deliver([](Callbacks& c) {
            if (c.networkDone) c.networkDone();
        });
    });
}

DestinationSearch::~DestinationSearch() { Stop(); }

void DestinationSearch::Stop()
{
    std::lock_guard lock(shared_->m);
    shared_->stopped = true;
    shared_->talk->Abandon();
    shared_->network->Abandon();
}

}  // namespace printing
