// The look at the next print: what the server says now of every job of the
// record (job_record.h). A job whose answer never came is looked for among
// the user's jobs by its identity alone, the newest first, however many jobs
// the server keeps; a job the server accepted is asked by its number and
// checked by its identity.
#pragma once

#include "printing/job_look.h"
#include "printing/job_record.h"

#include <string>
#include <vector>

namespace printing {

struct EarlierJob {
    enum class Found {
        Yes,       // the server shows it under its identity
        No,        // its answer never came, and it is not among the user's jobs: whether it arrived is unknown
        Gone,      // accepted, and the server shows it no more (it keeps no finished jobs, or its queue was removed)
        NotAsked,  // the server was not asked or did not answer; kept for the next print
    };
    RecordedJob sent;  // with its number once found
    // The server's answer came when it was sent: the user was told it was
    // accepted.
    bool accepted = false;
    Found found = Found::NotAsked;
    int job = 0;
    JobStatus status;     // Yes: what the server says of it now
    std::string failure;  // NotAsked: why, as the user is told it
};

// Looks at the jobs of the record (RecordedJobs()), each server on a conversation of its
// own (with the wait window), bounded by the patience, or a few seconds for
// a server that did not answer the last look. What a server answered for is
// settled and no longer kept, but a job that is not finished, which is kept
// (with its number, once found) while nothing settled it meanwhile; what it
// did not answer for is NotAsked, with its own server's failure, and stays.
// Throws only when the user gave the look up (PrintCancelled) or the
// program ends (PrintInterrupted).
std::vector<EarlierJob> LookAtEarlierJobs(const std::vector<RecordedJob>& jobs);

// Where a print goes: the server a print's worker reaches and the printer,
// the default one of the moment where none was chosen (empty when it could
// not be learnt). Throws only PrintCancelled or PrintInterrupted.
struct PrintTarget {
    std::string server;
    std::string printer;
};
PrintTarget WhereThePrintGoes(const std::string& chosen);

// The job's state in the user's words, with what holds it; a job whose
// printer does not answer in the words it is told with.
std::string StateWords(const JobStatus& status);

}  // namespace printing
