// Requests to the print server and the one mapping from what it answered, or
// did not, to a failure the user is told.
#pragma once

#include "model/failure.h"
#include "printing/conversation.h"

#include <cups/cups.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace printing {

struct IppFree {
    void operator()(ipp_t* p) const { ippDelete(p); }
};
using Ipp = std::unique_ptr<ipp_t, IppFree>;

// A request with the printer (a printer-uri, empty for the server) and the
// requesting user: `user`, or the calling thread's where it is empty.
ipp_t* NewRequest(ipp_op_t op, const std::string& printerUri, const std::string& user = {});
// The resource of a printer-uri ("/printers/NAME").
std::string ResourceOf(const std::string& printerUri);

// What a request is, for standard error, and whom it is for, for the user.
struct Step {
    std::string what;
    std::string printer;
};

// Sends `request` (taken) and reads the answer; the answer is a sign of
// life. Throws the failure of a request that got none; a refusal in the
// answer is the caller's to read (RefusalOf).
Ipp Ask(Link& link, ipp_t* request, const std::string& resource, const Step& step, std::string say);

// As Ask, for a request that needs no password and whose answer may be
// long: the answer is read in blocks, where the library reads one longer
// than its buffer a field at a time, a system call each. A server that asks
// a password for it gets none.
Ipp AskInBlocks(Link& link, ipp_t* request, const std::string& resource, const Step& step, std::string say);

bool Succeeded(ipp_status_t status);

// ---- What an answer says ----

// Each value of an attribute as text: numbers and enums as digits, ranges
// as "lower-upper", the rest as the server wrote them. Empty for none.
std::vector<std::string> AttributeValues(ipp_attribute_t* attribute);
// Its first value as text; empty for none.
std::string FirstValue(ipp_attribute_t* attribute);
// The attribute `name` of `answer` (of any group), its values joined with
// ","; empty where the answer has none.
std::string AttributeText(ipp_t* answer, const char* name);
// The attribute `name` of `answer` as a number (integer or enum), or
// `otherwise` where the answer has none.
int IntegerValue(ipp_t* answer, const char* name, int otherwise = 0);
// Whether `keyword` is one of the attribute's values.
bool HasValue(ipp_t* answer, const char* name, const char* keyword);

// ---- The mapping ----

// A print server as the user is told it: its host, with its port where it
// is not the usual one; empty for this computer's (a socket).
std::string ServerShown(const std::string& server);

// A failure of `kind` with the values its text names (the printer, and the
// user the server refused).
model::Failure PrintFailure(model::FailureKind kind, const std::string& printer, const std::string& technical);
// An answer that refuses, by its IPP status.
model::Failure RefusalOf(const Step& step, ipp_t* answer);
// The same by the status itself, and what the server said with it.
model::Failure RefusalOf(const Step& step, ipp_status_t status, const std::string& said);
// A request that got no answer, by what stopped the worker, the HTTP status
// of the link, the library's last error and the system's.
model::Failure NoAnswerFailure(const Step& step, http_t* http, Conversation& talk);
// An HTTP status that refuses (401, 403, 413, 426, ...).
model::Failure FailureOfHttpStatus(const Step& step, int status, const std::string& technical);
// The worker stopped by its conversation (given up, silent, past a deadline).
model::Failure FailureOfStop(Conversation& talk, const std::string& what);
// A connect that failed: the system's reason and how long it took.
model::Failure ConnectFailure(int err, std::chrono::milliseconds took, std::chrono::milliseconds patience);
// An encrypted link that could not be made.
model::Failure EncryptionFailure(Conversation& talk, http_t* http);
// Why nothing takes a link where the server should be (`addresses`, as
// looked up), asked of the system directly: the library does not keep the
// reason. 0 when a link is taken.
int ConnectError(const char* server, http_addrlist_t* addresses);

}  // namespace printing
