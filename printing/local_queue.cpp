#include "printing/local_queue.h"

#include "model/failure.h"
#include "printing/requests.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/simple-watch.h>
#include <cups/cups.h>
#include <net/if.h>
#include <netinet/in.h>
#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>

namespace printing {

namespace {

using std::chrono::milliseconds;
using K = model::FailureKind;

std::atomic<long long> gPrepareBoundMs{std::chrono::duration_cast<milliseconds>(kPrepareBound).count()};

// How often the new queue is asked whether it is ready.
constexpr milliseconds kReadyPoll{500};
// How long the resolver waits on the desktop's resolver before it looks
// again whether the conversation goes on.
constexpr int kResolvePollMs = 100;

// The first value: a printer may give more than one uri.
std::string Text(ipp_t* answer, const char* name) { return FirstValue(ippFindAttribute(answer, name, IPP_TAG_ZERO)); }

// ---- The address of a printer by its announcement ----
//
// The library's own resolver of an announced name (behind its connect to a
// device) waits on the desktop's resolver without asking whether to go on;
// this one asks the conversation every tenth of a second. It gives the
// address the way the library does: the service's host and port and the
// path its record names, "localhost" for one on this computer.

struct Resolving {
    std::string found;   // its uri
    std::string failure; // why it was not found
    bool done = false;
};

void ClientChanged(AvahiClient* client, AvahiClientState state, void* data)
{
    if (state != AVAHI_CLIENT_FAILURE) return;
    auto& r = *static_cast<Resolving*>(data);
    r.failure = std::string("the desktop's resolver: ") + avahi_strerror(avahi_client_errno(client));
    r.done = true;
}

// A value of the announcement's record; nullopt when it has none.
std::optional<std::string> Record(AvahiStringList* txt, const char* key)
{
    AvahiStringList* pair = avahi_string_list_find(txt, key);
    if (!pair) return std::nullopt;
    char* value = nullptr;
    size_t size = 0;
    if (avahi_string_list_get_pair(pair, nullptr, &value, &size) != 0) return std::nullopt;
    std::string text = value ? std::string(value, size) : std::string();
    avahi_free(value);
    return text;
}

bool Loopback(AvahiIfIndex interface, const AvahiAddress* address)
{
    char name[IF_NAMESIZE] = "";
    if (interface >= 0 && if_indextoname(static_cast<unsigned>(interface), name) && std::strcmp(name, "lo") == 0) return true;
    if (!address) return false;
    if (address->proto == AVAHI_PROTO_INET) return address->data.ipv4.address == htonl(INADDR_LOOPBACK);
    static const uint8_t v6[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    return address->proto == AVAHI_PROTO_INET6 && std::memcmp(address->data.ipv6.address, v6, 16) == 0;
}

void Resolved(AvahiServiceResolver* resolver, AvahiIfIndex interface, AvahiProtocol, AvahiResolverEvent event,
              const char*, const char* type, const char*, const char* host, const AvahiAddress* address,
              uint16_t port, AvahiStringList* txt, AvahiLookupResultFlags, void* data)
{
    auto& r = *static_cast<Resolving*>(data);
    if (r.done) return;
    if (event != AVAHI_RESOLVER_FOUND) {
        r.failure = avahi_strerror(avahi_client_errno(avahi_service_resolver_get_client(resolver)));
        r.done = true;
        return;
    }
    const char* scheme = std::strncmp(type, "_ipps.", 6) == 0 ? "ipps" : "ipp";
    std::string path = Record(txt, "rp").value_or("");
    if (path.empty() || path.front() != '/') path.insert(0, "/");
    char uri[1024] = "";
    if (httpAssembleURI(HTTP_URI_CODING_ALL, uri, sizeof uri, scheme, nullptr,
                        Loopback(interface, address) ? "localhost" : host, port, path.c_str()) < HTTP_URI_STATUS_OK) {
        r.failure = std::string("no uri can be made of host ") + host + " and path " + path;
        r.done = true;
        return;
    }
    r.found = uri;
    r.done = true;
}

// The uri a printer announced by DNS-SD ("ipp://Name._ipp._tcp.local./")
// is reached at; empty, with `why`, when it was not found within the
// patience or the conversation was given up.
std::string ResolveAnnounced(const std::string& device, Conversation& talk, std::string& why)
{
    char scheme[32], user[256], host[256], resource[1024];
    int port = 0;
    if (httpSeparateURI(HTTP_URI_CODING_ALL, device.c_str(), scheme, sizeof scheme, user, sizeof user, host,
                        sizeof host, &port, resource, sizeof resource) < HTTP_URI_STATUS_OK) {
        why = "not a uri";
        return {};
    }
    // "Service name._ipp._tcp.local.": the service's own name may hold dots.
    const std::string full = host;
    const auto tcp = full.find("._tcp");
    const auto type = tcp == std::string::npos || tcp == 0 ? std::string::npos : full.rfind("._", tcp - 1);
    if (type == std::string::npos || type == 0) {
        why = "no service name in " + full;
        return {};
    }
    const std::string name = full.substr(0, type);
    const std::string regtype = full.substr(type + 1, tcp + 5 - (type + 1));
    std::string domain = full.size() > tcp + 6 ? full.substr(tcp + 6) : std::string();
    if (domain.empty()) domain = "local.";
    Resolving r;

    const std::unique_ptr<AvahiSimplePoll, decltype(&avahi_simple_poll_free)> poll(avahi_simple_poll_new(),
                                                                                    avahi_simple_poll_free);
    if (!poll) {
        why = "no memory for the desktop's resolver";
        return {};
    }
    int error = 0;
    const std::unique_ptr<AvahiClient, decltype(&avahi_client_free)> client(
        avahi_client_new(avahi_simple_poll_get(poll.get()), AvahiClientFlags(0), ClientChanged, &r, &error),
        avahi_client_free);
    if (!client) {
        why = std::string("the desktop's resolver: ") + avahi_strerror(error);
        return {};
    }
    // Freed with the client.
    if (!avahi_service_resolver_new(client.get(), AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, name.c_str(), regtype.c_str(),
                                    domain.c_str(), AVAHI_PROTO_UNSPEC, AvahiLookupFlags(0), Resolved, &r)) {
        why = std::string("the desktop's resolver: ") + avahi_strerror(avahi_client_errno(client.get()));
        return {};
    }
    const auto end = Clock::now() + talk.patience;
    while (!r.done && !talk.Abandoned() && Clock::now() < end)
        if (avahi_simple_poll_iterate(poll.get(), kResolvePollMs) != 0) {
            if (!r.done) r.failure = "the desktop's resolver stopped";
            break;
        }
    if (r.found.empty())
        why = !r.failure.empty() ? r.failure
              : talk.Abandoned() ? "given up"
                                 : "not found within " + std::to_string(talk.patience.count()) + " ms";
    return r.found;
}

}  // namespace

std::chrono::milliseconds PrepareBound() { return milliseconds(gPrepareBoundMs.load()); }

void SetPrepareBound(milliseconds bound) { gPrepareBoundMs = std::max<long long>(bound.count(), 1); }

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
        std::string why;
        address = ResolveAnnounced(device, talk, why);
        if (talk.Abandoned()) throw FailureOfStop(talk, step.what);
        if (address.empty())
            throw PrintFailure(K::PrinterNotReady, name, "printer \"" + name + "\" found on the network: its address " +
                                                        device + " was not found (" + why + ")");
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
