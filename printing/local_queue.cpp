#include "printing/local_queue.h"

#include "model/failure.h"
#include "printing/requests.h"

#include <cups/cups.h>

#include <cstring>
#include <thread>

// The library's own resolver of a printer's DNS-SD name, which it uses for
// its temporary queues; exported, though its header is not installed. Its
// callback is asked every few seconds at most whether to go on.
extern "C" const char* _httpResolveURI(const char* uri, char* resolved, std::size_t size, int options,
                                       int (*keepGoing)(void* context), void* context);

namespace printing {

namespace {

using std::chrono::milliseconds;
using K = model::FailureKind;

// How often the new queue is asked whether it is ready.
constexpr milliseconds kReadyPoll{500};

// The first value: a printer may give more than one uri.
std::string Text(ipp_t* answer, const char* name) { return FirstValue(ippFindAttribute(answer, name, IPP_TAG_ZERO)); }

struct Resolving {
    Conversation* talk;
    Clock::time_point end;
};

int KeepResolving(void* data)
{
    const auto* r = static_cast<Resolving*>(data);
    return !r->talk->Abandoned() && Clock::now() < r->end;
}

}  // namespace

bool ServerMakesLocalQueues()
{
    const char* server = cupsServer();
    if (!server || !*server) return false;
    if (server[0] == '/') return true;
    std::string host = server;
    // "host:port", "[v6]:port"
    if (host.front() == '[') host = host.substr(1, host.find(']') - 1);
    else if (host.find(':') == host.rfind(':')) host = host.substr(0, host.find(':'));
    return strcasecmp(host.c_str(), "localhost") == 0 || host == "::1" || host.rfind("127.", 0) == 0;
}

std::string PrepareLocalQueue(Link& link, cups_dest_t& dest, const std::string& name, milliseconds bound)
{
    Conversation& talk = link.talk();
    const char* device = cupsGetOption("device-uri", dest.num_options, dest.options);
    if (!device || !*device) throw PrintFailure(K::PrinterGone, name, "printer \"" + name + "\" found on the network has no device-uri");
    const std::string say = "プリンタ「" + name + "」の準備をしています…";
    const Step step{"making the queue for \"" + name + "\" (" + device + ")", name};
    talk.Say(say);
    // A name the printer announced is resolved here, as the library does:
    // the server is given the printer's address (a server may not resolve
    // it well itself). A network that does not answer within the patience
    // has no such printer now.
    std::string address = device;
    if (address.find("._tcp") != std::string::npos) {
        char resolved[1024] = "";
        Resolving r{&talk, Clock::now() + talk.patience};
        if (!_httpResolveURI(device, resolved, sizeof resolved, 0, KeepResolving, &r) || !*resolved) {
            if (talk.Abandoned()) throw FailureOfStop(talk, step.what);
            throw PrintFailure(K::PrinterNotReady, name, "printer \"" + name + "\" found on the network: its address " + device +
                                                        " was not found within " + std::to_string(talk.patience.count()) + " ms");
        }
        address = resolved;
        talk.Sign();
    }

    ipp_t* request = NewRequest(IPP_OP_CUPS_CREATE_LOCAL_PRINTER, "ipp://localhost/");
    ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, address.c_str());
    ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr, dest.name);
    if (const char* info = cupsGetOption("printer-info", dest.num_options, dest.options))
        ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-info", nullptr, info);
    Ipp made = Ask(link, request, "/", step, say);
    const ipp_status_t status = ippGetStatusCode(made.get());
    if (!Succeeded(status)) {
        const std::string technical = "print server, " + step.what + ": " + ippErrorString(status) + ": " +
                                      Text(made.get(), "status-message");
        // A server on another computer makes no queue for what this one found.
        if (status == IPP_STATUS_ERROR_FORBIDDEN || status == IPP_STATUS_ERROR_NOT_AUTHORIZED ||
            status == IPP_STATUS_ERROR_OPERATION_NOT_SUPPORTED)
            throw PrintFailure(K::PrinterNeedsLocalServer, name, technical);
        throw RefusalOf(step, made.get());
    }
    const std::string uri = Text(made.get(), "printer-uri-supported");
    if (uri.empty()) throw PrintFailure(K::PrinterNotReady, name, "print server, " + step.what + ": no printer-uri-supported");
    // Known from now on, also where the wait below is given up.
    dest.num_options = cupsAddOption("printer-uri-supported", uri.c_str(), dest.num_options, &dest.options);

    // The server makes the queue in the background, asking the printer
    // (which may be waking up); until then it is stopped.
    int state = IntegerValue(made.get(), "printer-state", IPP_PSTATE_STOPPED);
    const auto end = Clock::now() + bound;
    std::string message;
    while (state == IPP_PSTATE_STOPPED) {
        if (Clock::now() >= end)
            throw PrintFailure(K::PrinterNotReady, name,
                          "print server: the queue for \"" + name + "\" was not ready within " +
                              std::to_string(std::chrono::duration_cast<std::chrono::seconds>(bound).count()) +
                              " s (" + (message.empty() ? "no message" : message) + ")");
        for (auto slept = milliseconds(0); slept < kReadyPoll; slept += milliseconds(50)) {
            if (talk.Abandoned()) throw FailureOfStop(talk, step.what);
            std::this_thread::sleep_for(milliseconds(50));
        }
        ipp_t* ask = NewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, uri);
        static const char* const wanted[] = {"printer-state", "printer-state-message", "printer-is-accepting-jobs"};
        ippAddStrings(ask, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
        Ipp answer = Ask(link, ask, ResourceOf(uri), Step{"looking whether \"" + name + "\" is ready", name}, say);
        if (!Succeeded(ippGetStatusCode(answer.get()))) throw RefusalOf(step, answer.get());
        state = IntegerValue(answer.get(), "printer-state", IPP_PSTATE_STOPPED);
        message = Text(answer.get(), "printer-state-message");
    }
    return uri;
}

}  // namespace printing
