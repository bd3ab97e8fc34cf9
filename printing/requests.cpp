/*
 * Builds IPP requests for the print server, sends them, reads the answers as text, and turns every
 * way a request can fail into a model::Failure for the user. Ask and AskInBlocks check the link's
 * Conversation before sending and sign it only when an answer arrives. When no answer comes,
 * NoAnswerFailure chooses between FailureOfStop, the password and encryption kinds,
 * FailureOfHttpStatus and the connection kinds. RefusalOf maps an IPP status in an answer, and
 * PrintFailure attaches the printer, user or host that each kind's text names. ConnectFailure and
 * ConnectError explain a link that was never made by trying the socket directly.
 */
#include "printing/requests.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace printing {

namespace {

using std::chrono::milliseconds;
using K = model::FailureKind;

// An errno of 0 gets a fixed text rather than strerror(0), so a message built from it still says
// something.
std::string SystemText(int err) { return err ? std::string(std::strerror(err)) : std::string("no system error"); }

// The IPP status name, with ": " and the server's status-message appended only when that message
// is not empty.
std::string StatusText(ipp_t* answer)
{
    std::string text = ippErrorString(ippGetStatusCode(answer));
    if (const std::string m = FirstValue(ippFindAttribute(answer, "status-message", IPP_TAG_TEXT)); !m.empty())
        text += ": " + m;
    return text;
}

}  // namespace

std::string ServerShown(const std::string& server)
{
    // A server beginning with '/' is a local socket path and is shown as nothing; an empty server
    // also gives empty.
    if (server.empty() || server[0] == '/') return {};
    // The usual port goes without saying.
    const std::string usual = ":" + std::to_string(IPP_PORT);
    // The size test keeps a bare ":631" whole. With IPP_PORT 631, "host:631" becomes "host", while
    // "host:8631" stays as it is because its last four characters are "8631", not ":631".
    if (server.size() > usual.size() && server.compare(server.size() - usual.size(), usual.size(), usual) == 0)
        return server.substr(0, server.size() - usual.size());
    return server;
}

// The caller owns the returned request until Ask or AskInBlocks takes it. An empty printerUri adds
// no printer-uri, which addresses the server itself.
ipp_t* NewRequest(ipp_op_t op, const std::string& printerUri, const std::string& user)
{
    ipp_t* request = ippNewRequest(op);
    if (!printerUri.empty())
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 user.empty() ? cupsUser() : user.c_str());
    return request;
}

std::string ResourceOf(const std::string& printerUri)
{
    char scheme[32], userpass[256], host[256], resource[1024];
    int port = 0;
    // A URI the library cannot split falls back to the server root "/" as its resource.
    if (httpSeparateURI(HTTP_URI_CODING_ALL, printerUri.c_str(), scheme, sizeof scheme, userpass, sizeof userpass, host,
                        sizeof host, &port, resource, sizeof resource) < HTTP_URI_STATUS_OK)
        return "/";
    return resource;
}

// Statuses up to ok-conflicting-attributes count as success; every higher code does not.
bool Succeeded(ipp_status_t status) { return status <= IPP_STATUS_OK_CONFLICTING; }

// Each value is turned into text by its tag. A value the library gives no string for is skipped,
// so the result may hold fewer entries than the attribute's count.
std::vector<std::string> AttributeValues(ipp_attribute_t* a)
{
    std::vector<std::string> out;
    if (!a) return out;
    const ipp_tag_t tag = ippGetValueTag(a);
    for (int i = 0; i < ippGetCount(a); ++i) {
        if (tag == IPP_TAG_INTEGER || tag == IPP_TAG_ENUM) {
            out.push_back(std::to_string(ippGetInteger(a, i)));
        } else if (tag == IPP_TAG_RANGE) {
            int upper = 0;
            const int lower = ippGetRange(a, i, &upper);
            out.push_back(std::to_string(lower) + "-" + std::to_string(upper));
        } else if (tag == IPP_TAG_BOOLEAN) {
            out.push_back(ippGetBoolean(a, i) ? "true" : "false");
        } else if (const char* s = ippGetString(a, i, nullptr)) {
            out.push_back(s);
        }
    }
    return out;
}

std::string FirstValue(ipp_attribute_t* a)
{
    std::vector<std::string> v = AttributeValues(a);
    // The first value is moved out, since the vector is discarded right after.
    return v.empty() ? std::string() : std::move(v.front());
}

std::string AttributeText(ipp_t* answer, const char* name)
{
    std::string out;
    // Empty values are skipped, so no doubled commas appear: values "a", "", "b" give "a,b".
    for (const std::string& v : AttributeValues(ippFindAttribute(answer, name, IPP_TAG_ZERO))) {
        if (v.empty()) continue;
        if (!out.empty()) out += ",";
        out += v;
    }
    return out;
}

int IntegerValue(ipp_t* answer, const char* name, int otherwise)
{
    ipp_attribute_t* a = ippFindAttribute(answer, name, IPP_TAG_ZERO);
    // Only the first value is read; a missing attribute gives `otherwise`.
    return a ? ippGetInteger(a, 0) : otherwise;
}

bool HasValue(ipp_t* answer, const char* name, const char* keyword)
{
    for (const std::string& v : AttributeValues(ippFindAttribute(answer, name, IPP_TAG_ZERO)))
        if (v == keyword) return true;
    return false;
}

Ipp Ask(Link& link, ipp_t* request, const std::string& resource, const Step& step, std::string say)
{
    Conversation& talk = link.talk();
    // An abandoned conversation stops the request before anything is sent. The request is deleted
    // here because cupsDoRequest, which would free it, is never reached.
    if (talk.Abandoned()) {
        ippDelete(request);
        throw FailureOfStop(talk, step.what);
    }
    talk.Say(std::move(say));
    ipp_t* answer = cupsDoRequest(link.get(), request, resource.c_str());
    // A null answer means no reply at all. A reply that refuses is still returned, and the caller
    // reads it with RefusalOf.
    if (!answer) throw NoAnswerFailure(step, link.get(), talk);
    talk.Sign();
    return Ipp(answer);
}

Ipp AskInBlocks(Link& link, ipp_t* request, const std::string& resource, const Step& step, std::string say)
{
    // `sent` owns the request, so it is freed on every path, including each throw below;
    // cupsSendRequest does not free it.
    const Ipp sent(request);
    Conversation& talk = link.talk();
    if (talk.Abandoned()) throw FailureOfStop(talk, step.what);
    talk.Say(std::move(say));
    http_t* http = link.get();
    // As the library reads an answer: its status and fields first, whatever
    // the sending saw of them.
    http_status_t status = cupsSendRequest(http, request, resource.c_str(), ippLength(request));
    // Interim 100-continue statuses are read past until the final status arrives, or until sending
    // already failed.
    if (status != HTTP_STATUS_ERROR) {
        do
            status = httpUpdate(http);
        while (status == HTTP_STATUS_CONTINUE);
    }
    if (status != HTTP_STATUS_OK) {
        // The unread body is flushed so the link stays usable after a failed status.
        httpFlush(http);
        throw NoAnswerFailure(step, http, talk);
    }
    std::string body;
    char block[32768];
    ssize_t n = 0;
    while ((n = httpRead2(http, block, sizeof block)) > 0) body.append(block, static_cast<std::size_t>(n));
    // A read error, or bytes still announced but not delivered, means the answer was cut off.
    if (n < 0 || httpGetRemaining(http) > 0) throw NoAnswerFailure(step, http, talk);
    // An in-memory cursor over the body. The callback copies at most what ippReadIO asks for and
    // returns 0 once the body is used up.
    struct Reader {
        const std::string& bytes;
        std::size_t at = 0;
    } reader{body};
    Ipp answer(ippNew());
    const ipp_state_t state = ippReadIO(
        &reader,
        [](void* from, ipp_uchar_t* buffer, size_t wanted) -> ssize_t {
            auto& r = *static_cast<Reader*>(from);
            const std::size_t take = std::min(wanted, r.bytes.size() - r.at);
            std::memcpy(buffer, r.bytes.data() + r.at, take);
            r.at += take;
            return static_cast<ssize_t>(take);
        },
        1, nullptr, answer.get());
    // Any state short of IPP_STATE_DATA means the body did not hold one whole IPP message.
    if (state != IPP_STATE_DATA)
        throw model::Failure(K::PrintServerLost, "print server, " + step.what + ": an answer of " +
                                                     std::to_string(body.size()) + " bytes that is no IPP message whole");
    talk.Sign();
    return answer;
}

model::Failure PrintFailure(model::FailureKind kind, const std::string& printer, const std::string& technical)
{
    model::FailureValues v;
    switch (kind) {
    // A forbidden print also names the user the server refused, then falls through to name the
    // printer as well.
    case K::PrintForbidden: v.user = cupsUser(); [[fallthrough]];
    case K::PrintNotAccepted:
    case K::PrinterNotReady:
    case K::PrinterNeedsLocalServer:
    case K::PrintAuthFailed:
    case K::PrintEncryptionFailed:
    case K::PrintMayHaveArrived: v.printer = printer; break;
    case K::PrinterGone:
        // Not on the server reached now: it may be on another one.
        v.printer = printer;
        // Names the server reached now, since the printer may be on another server.
        v.host = ServerShown(ServerAsReached());
        break;
    case K::PrintPasswordNeeded:
        v.printer = printer;
        // A server on a local socket is this computer's.
        if (const char* server = cupsServer(); server[0] != '/') v.host = server;
        break;
    default: break;
    }
    return model::Failure(kind, technical, v);
}

model::Failure RefusalOf(const Step& step, ipp_t* answer)
{
    return RefusalOf(step, ippGetStatusCode(answer), StatusText(answer));
}

model::Failure RefusalOf(const Step& step, ipp_status_t status, const std::string& said)
{
    const std::string technical = "print server, " + step.what + ": " + said;
    // Statuses not listed here become PrintRefused.
    const K kind = [&] {
        switch (status) {
        case IPP_STATUS_ERROR_NOT_FOUND: return K::PrinterGone;
        case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS: return K::PrintNotAccepted;
        case IPP_STATUS_ERROR_FORBIDDEN:
        case IPP_STATUS_ERROR_NOT_AUTHORIZED: return K::PrintForbidden;
        case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
        case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED: return K::PrintAuthFailed;
        case IPP_STATUS_ERROR_CUPS_PKI: return K::PrintEncryptionFailed;
        case IPP_STATUS_ERROR_REQUEST_ENTITY:
        case IPP_STATUS_ERROR_TOO_MANY_DOCUMENTS:
        case IPP_STATUS_ERROR_TOO_MANY_JOBS: return K::PrintTooLarge;
        default: return K::PrintRefused;
        }
    }();
    return PrintFailure(kind, step.printer, technical);
}

model::Failure FailureOfStop(Conversation& talk, const std::string& what)
{
    switch (talk.StoppedBy()) {
    case Stop::Abandoned:
        return model::Failure(K::PrintCancelled, "print server, " + what + ": the wait was given up");
    case Stop::Deadline:
        return model::Failure(K::PrintServerSilent, "print server, " + what + ": no answer before the deadline");
    case Stop::Silent:
    // Silent and None both fall through to the message about missing signs of life within the
    // conversation's patience.
    case Stop::None: break;
    }
    return model::Failure(K::PrintServerSilent, "print server, " + what + ": no sign of life within " +
                                                    std::to_string(talk.patience.count()) + " ms");
}

model::Failure NoAnswerFailure(const Step& step, http_t* http, Conversation& talk)
{
    // A stopped conversation takes precedence over anything the link or the library reports.
    if (talk.StoppedBy() != Stop::None) return FailureOfStop(talk, step.what);
    const int err = httpError(http);
    const int status = httpGetStatus(http);
    const ipp_status_t last = cupsLastError();
    // The library's texts may be none: a thread that got no answer yet has
    // no last error.
    const auto text = [](const char* s) { return std::string(s ? s : "none"); };
    // The system error's text when there is one, otherwise the HTTP status and its name, followed
    // by the library's last error text.
    const std::string technical = "print server, " + step.what + ": " +
                                  (err ? SystemText(err) : "HTTP " + std::to_string(status) + " " +
                                                               text(httpStatus(static_cast<http_status_t>(status)))) +
                                  " (" + text(cupsLastErrorString()) + ")";
    // Only an answer the user gave can have been wrong. 中止 at the first
    // question: the user knows. Nobody asked (a worker that asks nothing,
    // nobody to ask): a password is needed.
    const bool noPasswordGiven = talk.PasswordsGiven() == 0;
    const auto noPassword = [&] {
        if (talk.PasswordRefusedByUser())
            return model::Failure(K::PrintCancelled, technical + "; the user gave no password");
        return PrintFailure(K::PrintPasswordNeeded, step.printer, technical + "; no password was given");
    };
    // A cancelled or failed authentication with no password given means a password is needed, or
    // was refused by the user. With a password given, the password was wrong.
    if (status == HTTP_STATUS_CUPS_AUTHORIZATION_CANCELED || last == IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED ||
        last == IPP_STATUS_ERROR_NOT_AUTHENTICATED)
        return noPasswordGiven ? noPassword() : PrintFailure(K::PrintAuthFailed, step.printer, technical);
    if (last == IPP_STATUS_ERROR_CUPS_PKI) return PrintFailure(K::PrintEncryptionFailed, step.printer, technical);
    // A 401 with no password given is treated the same way; any other refusing HTTP status is
    // mapped by its code.
    if (status >= HTTP_STATUS_BAD_REQUEST) {
        if (status == HTTP_STATUS_UNAUTHORIZED && noPasswordGiven) return noPassword();
        return FailureOfHttpStatus(step, status, technical);
    }
    // Time-outs and would-block errors mean the server was silent rather than gone.
    if (err == ETIMEDOUT || err == EAGAIN || err == EWOULDBLOCK) return model::Failure(K::PrintServerSilent, technical);
    // The link ended without an answer: the server went away.
    return model::Failure(K::PrintServerLost, technical);
}

model::Failure FailureOfHttpStatus(const Step& step, int status, const std::string& technical)
{
    const K kind = [&] {
        switch (status) {
        case HTTP_STATUS_UNAUTHORIZED: return K::PrintAuthFailed;
        case HTTP_STATUS_FORBIDDEN: return K::PrintForbidden;
        case HTTP_STATUS_NOT_FOUND: return K::PrinterGone;
        case HTTP_STATUS_REQUEST_TOO_LARGE: return K::PrintTooLarge;
        case HTTP_STATUS_UPGRADE_REQUIRED: return K::PrintEncryptionFailed;
        default: return K::PrintRefused;
        }
    }();
    return PrintFailure(kind, step.printer, technical);
}

model::Failure ConnectFailure(int err, milliseconds took, milliseconds patience)
{
    const std::string technical = std::string("print server \"") + ServerAsReached() + "\" cannot be reached: " +
                                  SystemText(err) + " after " + std::to_string(took.count()) + " ms";
    // The library tells no error of its own for a connect that ran out of
    // time, and a server that takes no link (a full queue of links, packets
    // dropped) looks like that: the time taken tells it.
    if (took + milliseconds(100) >= patience || err == ETIMEDOUT || err == EAGAIN || err == EINPROGRESS ||
        err == EALREADY || err == EHOSTUNREACH || err == ENETUNREACH || err == EHOSTDOWN)
        return model::Failure(K::PrintServerSilent, technical);
    // These errors mean nothing is listening at the address or the socket path is missing.
    if (err == ENOENT || err == ECONNREFUSED || err == ENOTSOCK || err == ENOTDIR || err == EADDRNOTAVAIL)
        return model::Failure(K::PrintServerDown, technical);
    return model::Failure(K::PrintServerLost, technical);
}

model::Failure EncryptionFailure(Conversation& talk, http_t* http)
{
    // A stopped conversation explains the failure before the library's error does.
    if (talk.StoppedBy() != Stop::None) return FailureOfStop(talk, "encrypting the link");
    return model::Failure(K::PrintEncryptionFailed, std::string("print server \"") + ServerAsReached() +
                                                        "\": no encrypted link: " + cupsLastErrorString() + " (" +
                                                        SystemText(httpError(http)) + ")");
}

int ConnectError(const char* server, http_addrlist_t* list)
{
    // A local socket path is tried with one non-blocking connect. strncpy leaves room for the
    // terminator in the zeroed address.
    if (server[0] == '/') {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) return errno;
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, server, sizeof addr.sun_path - 1);
        const int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
        const int err = rc == 0 ? 0 : errno;
        ::close(fd);
        return err;
    }
    // With no looked-up addresses, the host counts as unreachable.
    if (!list) return EHOSTUNREACH;
    // Starts as refused, so a list where every socket() call fails reports ECONNREFUSED.
    int err = ECONNREFUSED;
    for (http_addrlist_t* a = list; a; a = a->next) {
        const int fd = ::socket(httpAddrFamily(&a->addr), SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) continue;
        const int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&a->addr),
                                 static_cast<socklen_t>(httpAddrLength(&a->addr)));
        err = rc == 0 ? 0 : errno;
        if (err == EINPROGRESS) {
            // Its answer, if it comes at once.
            pollfd p{fd, POLLOUT, 0};
            socklen_t len = sizeof err;
            // Waits at most 300 ms. When the socket becomes writable, SO_ERROR replaces err, with
            // 0 meaning connected; on a time-out err stays EINPROGRESS.
            if (::poll(&p, 1, 300) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
        }
        ::close(fd);
        // Only a refusal moves on to the next address; the first other result, success included,
        // is the answer.
        if (err != ECONNREFUSED) break;
    }
    return err;
}

}  // namespace printing
