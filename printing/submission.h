// A print job: one request that carries its document (Print-Job), so that
// the server holds a job only once the whole request reached it, with an
// identity of the program's own (job-uuid). The server's successful answer
// is acceptance; a job it accepted is never cancelled by the program. Where
// the last byte went out and no answer came back, the job may have arrived:
// the user is told so, and the job is kept to be looked for by its identity
// at the next print (job_record.h).
#pragma once

#include "printing/destinations.h"
#include "printing/job_look.h"
#include "printing/job_record.h"

#include <string>

namespace printing {

struct PrintRequest {
    std::string printer;   // "queue" or "queue/instance"; empty: the default printer of the moment
    std::string document;  // PDF
    std::string jobName;
    Options chosen;  // what the set-up chose for the printer
};

// Sends the job through a conversation with the wait window. Throws a
// model::Failure when the job was not accepted (nothing of it is left on the
// server), or of kind PrintMayHaveArrived.
JobOutcome SubmitPrintJob(const PrintRequest& request);

}  // namespace printing
