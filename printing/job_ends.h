// The server's own word of how jobs ended: a subscription of the program's
// to the ends of the jobs of a printer, read with Get-Notifications. The
// server keeps what it says there even where it keeps no finished jobs, and
// for as long as the subscription lasts (across its own restart, which
// loses only what it had not yet been asked for), so that a job that ended
// while the program could not look is still known as printed, cancelled or
// aborted.
#pragma once

#include "printing/conversation.h"
#include "printing/job_record.h"

#include <map>

namespace printing {

// What one follower knows through the subscription of one printer.
struct EndWatch {
    int subscription = 0;  // 0: none yet (or gone); -1: the server keeps none for the program
    int next = 1;          // the first word not read yet
    std::map<int, int> ended;  // job number: its job-state at its end
};

// Subscribes to the ends of the jobs of `job`'s printer where `watch` has
// no subscription yet. A refusal leaves the watch without one for good;
// a request that got no answer throws, as any look.
void WatchEnds(Link& link, const RecordedJob& job, EndWatch& watch);

// Reads what the server said since the last read into `watch.ended`. A
// subscription the server no longer has (its lease ended) is made anew at
// the next WatchEnds.
void ReadEnds(Link& link, const RecordedJob& job, EndWatch& watch);

// The subscription is given back: nothing is followed on that printer.
void EndWatching(Link& link, const RecordedJob& job, const EndWatch& watch);

}  // namespace printing
