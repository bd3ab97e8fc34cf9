// The server's own word of how jobs ended: a subscription of the program's
// to the ends of the jobs of a printer, read with Get-Notifications. The
// server keeps what it says there even where it keeps no finished jobs, and
// for as long as the subscription lasts (across its own restart, which
// loses only what it had not yet been asked for), so that a job that ended
// while the program could not look is still known as printed, cancelled or
// aborted. The same subscription carries the changes of the jobs' and the
// printer's states, which tell the follower when a job is worth a look.
//
// The server holds few subscriptions for all its clients: each is leased
// for minutes and renewed while its printer's jobs are followed, so that
// one a program left behind (killed, or its computer gone) is soon gone.
#pragma once

#include "printing/conversation.h"
#include "printing/job_record.h"

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace printing {

// What one follower knows through the subscription of one printer.
struct EndWatch {
    int subscription = 0;  // 0: none yet (or gone); -1: the server keeps none for the program
    int next = 1;          // the first word not read yet
    std::map<int, int> ended;  // job number: its job-state at its end
    // Since the follower last took them: the jobs whose state changed, and
    // whether the printer's state or reasons did.
    std::set<int> moved;
    bool printerMoved = false;
    std::string printerState;  // the printer's state and reasons, as last said
    Clock::time_point leased{};  // when the lease was last set
};

// How long a subscription lasts unless renewed: minutes; tests shorten it.
std::chrono::seconds SubscriptionLease();
void SetSubscriptionLease(std::chrono::seconds lease);

// Subscribes to the ends of the jobs of `job`'s printer where `watch` has
// no subscription yet. A refusal leaves the watch without one for good;
// a request that got no answer throws, as any look.
void WatchEnds(Link& link, const RecordedJob& job, EndWatch& watch);

// Renews the lease of `watch` once half of it has passed. A subscription
// the server no longer has is left to the next WatchEnds to make anew.
void RenewWatch(Link& link, const RecordedJob& job, EndWatch& watch);

// Reads what the server said since the last read into `watch.ended` (and
// `moved`, `printerMoved`). A subscription the server no longer has (its
// lease ended) is made anew at the next WatchEnds.
void ReadEnds(Link& link, const RecordedJob& job, EndWatch& watch);

// The same for the subscriptions of several printers of one server, in one
// request.
struct Watched {
    const RecordedJob* job;
    EndWatch* watch;
};
void ReadEnds(Link& link, const std::vector<Watched>& watched);

// The subscription is given back: nothing is followed on that printer.
void EndWatching(Link& link, const RecordedJob& job, const EndWatch& watch);

}  // namespace printing
