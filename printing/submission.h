// A print job: one request that carries its document (Print-Job), so that
// the server holds a job only once the whole request reached it. The
// server's successful answer is acceptance; a job it accepted is never
// cancelled by the program. Where the last byte went out and no answer came
// back, the job may have arrived: the user is told so, and the job is
// looked for by its name at the next print.
#pragma once

#include "printing/destinations.h"

#include <string>
#include <vector>

namespace printing {

struct PrintRequest {
    std::string printer;   // "queue" or "queue/instance"; empty: the default printer of the moment
    std::string document;  // PDF
    std::string jobName;
    Options chosen;  // what the set-up chose for the printer
};

// What became of an accepted job in the short look after it.
struct JobOutcome {
    enum class State {
        Printed,   // done, or gone from the server's list because it is done
        Printing,  // the printer has it
        Queued,    // waiting its turn
        Waiting,   // held, or the printer is stopped: it will not print by itself now
        Stopped,   // cancelled or aborted on the server
        Unknown,   // accepted; the server said nothing more in time
    };
    std::string printer;
    int job = 0;
    State state = State::Unknown;
    std::string reason;  // the server's own words, where it gave some
};

// Sends the job through a conversation with the wait window. Throws a
// model::Failure when the job was not accepted (nothing of it is left on the
// server), or of kind PrintMayHaveArrived.
JobOutcome SubmitPrintJob(const PrintRequest& request);

// A job that may have arrived, and what the server says of it now.
struct EarlierJob {
    std::string printer;
    std::string jobName;
    bool found = false;
    int job = 0;
    std::string state;  // in the user's words
};
std::size_t UncertainJobs();
// Looks for every job that may have arrived (a conversation with the wait
// window); what the server answered for is settled and returned, what it
// did not answer for stays.
std::vector<EarlierJob> LookForUncertainJobs();

}  // namespace printing
