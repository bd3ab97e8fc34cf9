// What became of a job the server accepted, in the short look after it, and
// a job's state in the user's words.
#pragma once

#include "printing/conversation.h"

#include <string>

namespace printing {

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

// A job's state ("job-state") in the user's words.
std::string JobStateText(int state);

// The short look at an accepted job on the link: whether it prints, or what
// holds it. Nothing it fails to learn undoes the acceptance.
JobOutcome LookAtAcceptedJob(Link& link, const std::string& printerUri, JobOutcome out);

}  // namespace printing
