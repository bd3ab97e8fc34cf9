#include "printing/requests.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace printing {

namespace {

using std::chrono::milliseconds;
using K = model::FailureKind;

std::string SystemText(int err) { return err ? std::string(std::strerror(err)) : std::string("no system error"); }

model::FailureValues ForPrinter(const std::string& printer) { return model::FailureValues::Printer(printer); }

}  // namespace

ipp_t* NewRequest(ipp_op_t op, const std::string& printerUri)
{
    ipp_t* request = ippNewRequest(op);
    if (!printerUri.empty())
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    return request;
}

std::string QueueUri(const std::string& queue)
{
    char uri[1024];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     queue.c_str());
    return uri;
}

std::string ResourceOf(const std::string& printerUri)
{
    char scheme[32], userpass[256], host[256], resource[1024];
    int port = 0;
    if (httpSeparateURI(HTTP_URI_CODING_ALL, printerUri.c_str(), scheme, sizeof scheme, userpass, sizeof userpass, host,
                        sizeof host, &port, resource, sizeof resource) < HTTP_URI_STATUS_OK)
        return "/";
    return resource;
}

bool Succeeded(ipp_status_t status) { return status <= IPP_STATUS_OK_CONFLICTING; }

std::string StatusText(ipp_t* answer)
{
    std::string text = ippErrorString(ippGetStatusCode(answer));
    if (ipp_attribute_t* m = ippFindAttribute(answer, "status-message", IPP_TAG_TEXT))
        text += std::string(": ") + ippGetString(m, 0, nullptr);
    return text;
}

Ipp Ask(Link& link, ipp_t* request, const std::string& resource, const Step& step, std::string say)
{
    Conversation& talk = link.talk();
    if (talk.Abandoned()) {
        ippDelete(request);
        throw FailureOfStop(talk, step.what);
    }
    talk.Say(std::move(say));
    ipp_t* answer = cupsDoRequest(link.get(), request, resource.c_str());
    if (!answer) throw NoAnswerFailure(step, link.get(), talk);
    talk.Sign();
    return Ipp(answer);
}

model::Failure RefusalOf(const Step& step, ipp_t* answer)
{
    const std::string technical = "print server, " + step.what + ": " + StatusText(answer);
    switch (ippGetStatusCode(answer)) {
    case IPP_STATUS_ERROR_NOT_FOUND: return model::Failure(K::PrinterGone, technical, ForPrinter(step.printer));
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS: return model::Failure(K::PrintNotAccepted, technical);
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED: {
        model::FailureValues v = ForPrinter(step.printer);
        v.user = cupsUser();
        return model::Failure(K::PrintForbidden, technical, v);
    }
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
        return model::Failure(K::PrintAuthFailed, technical, ForPrinter(step.printer));
    case IPP_STATUS_ERROR_CUPS_PKI:
        return model::Failure(K::PrintEncryptionFailed, technical, ForPrinter(step.printer));
    case IPP_STATUS_ERROR_REQUEST_ENTITY:
    case IPP_STATUS_ERROR_TOO_MANY_DOCUMENTS:
    case IPP_STATUS_ERROR_TOO_MANY_JOBS: return model::Failure(K::PrintTooLarge, technical);
    default: return model::Failure(K::PrintRefused, technical);
    }
}

model::Failure FailureOfStop(Conversation& talk, const std::string& what)
{
    switch (talk.StoppedBy()) {
    case Stop::Abandoned:
        return model::Failure(K::PrintCancelled, "print server, " + what + ": the wait was given up");
    case Stop::Deadline:
        return model::Failure(K::PrintServerSilent, "print server, " + what + ": no answer before the deadline");
    case Stop::Silent:
    case Stop::None: break;
    }
    return model::Failure(K::PrintServerSilent, "print server, " + what + ": no sign of life within " +
                                                    std::to_string(talk.patience.count()) + " ms");
}

model::Failure NoAnswerFailure(const Step& step, http_t* http, Conversation& talk)
{
    if (talk.StoppedBy() != Stop::None) return FailureOfStop(talk, step.what);
    const int err = httpError(http);
    const int status = httpGetStatus(http);
    const ipp_status_t last = cupsLastError();
    const std::string technical = "print server, " + step.what + ": " +
                                  (err ? SystemText(err) : "HTTP " + std::to_string(status) + " " +
                                                               httpStatus(static_cast<http_status_t>(status))) +
                                  " (" + cupsLastErrorString() + ")";
    if (status == HTTP_STATUS_CUPS_AUTHORIZATION_CANCELED || last == IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED ||
        last == IPP_STATUS_ERROR_NOT_AUTHENTICATED) {
        // 中止 at the first question: the user knows.
        if (talk.PasswordRefusedByUser() && talk.PasswordsGiven() == 0)
            return model::Failure(K::PrintCancelled, technical + "; the user gave no password");
        return model::Failure(K::PrintAuthFailed, technical, ForPrinter(step.printer));
    }
    if (last == IPP_STATUS_ERROR_CUPS_PKI)
        return model::Failure(K::PrintEncryptionFailed, technical, ForPrinter(step.printer));
    if (status >= HTTP_STATUS_BAD_REQUEST) {
        if (status == HTTP_STATUS_UNAUTHORIZED && talk.PasswordRefusedByUser() && talk.PasswordsGiven() == 0)
            return model::Failure(K::PrintCancelled, technical + "; the user gave no password");
        return FailureOfHttpStatus(step, status, technical);
    }
    if (err == ETIMEDOUT || err == EAGAIN || err == EWOULDBLOCK) return model::Failure(K::PrintServerSilent, technical);
    // The link ended without an answer: the server went away.
    return model::Failure(K::PrintServerLost, technical);
}

model::Failure FailureOfHttpStatus(const Step& step, int status, const std::string& technical)
{
    switch (status) {
    case HTTP_STATUS_UNAUTHORIZED: return model::Failure(K::PrintAuthFailed, technical, ForPrinter(step.printer));
    case HTTP_STATUS_FORBIDDEN: {
        model::FailureValues v = ForPrinter(step.printer);
        v.user = cupsUser();
        return model::Failure(K::PrintForbidden, technical, v);
    }
    case HTTP_STATUS_NOT_FOUND: return model::Failure(K::PrinterGone, technical, ForPrinter(step.printer));
    case HTTP_STATUS_REQUEST_TOO_LARGE: return model::Failure(K::PrintTooLarge, technical);
    case HTTP_STATUS_UPGRADE_REQUIRED: return model::Failure(K::PrintEncryptionFailed, technical, ForPrinter(step.printer));
    default: return model::Failure(K::PrintRefused, technical);
    }
}

model::Failure ConnectFailure(int err, milliseconds took, milliseconds patience)
{
    const std::string technical = std::string("print server \"") + cupsServer() + "\" cannot be reached: " +
                                  SystemText(err) + " after " + std::to_string(took.count()) + " ms";
    // The library tells no error of its own for a connect that ran out of
    // time, and a server that takes no link (a full queue of links, packets
    // dropped) looks like that: the time taken tells it.
    if (took + milliseconds(100) >= patience || err == ETIMEDOUT || err == EAGAIN || err == EINPROGRESS ||
        err == EALREADY || err == EHOSTUNREACH || err == ENETUNREACH || err == EHOSTDOWN)
        return model::Failure(K::PrintServerSilent, technical);
    if (err == ENOENT || err == ECONNREFUSED || err == ENOTSOCK || err == ENOTDIR || err == EADDRNOTAVAIL)
        return model::Failure(K::PrintServerDown, technical);
    return model::Failure(K::PrintServerLost, technical);
}

model::Failure EncryptionFailure(Conversation& talk, http_t* http)
{
    if (talk.StoppedBy() != Stop::None) return FailureOfStop(talk, "encrypting the link");
    return model::Failure(K::PrintEncryptionFailed, std::string("print server \"") + cupsServer() +
                                                        "\": no encrypted link: " + cupsLastErrorString() + " (" +
                                                        SystemText(httpError(http)) + ")");
}

int ConnectError(const char* server, int port)
{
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
    char portText[16];
    std::snprintf(portText, sizeof portText, "%d", port);
    http_addrlist_t* list = httpAddrGetList(server, AF_UNSPEC, portText);
    if (!list) return EHOSTUNREACH;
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
            if (::poll(&p, 1, 300) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
        }
        ::close(fd);
        if (err != ECONNREFUSED) break;
    }
    httpAddrFreeList(list);
    return err;
}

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

}  // namespace printing
