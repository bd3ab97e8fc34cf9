// The look at the next print: what the server the print goes to says now of
// the jobs of the record (job_record.h) that the print may copy; the others
// are left to be followed beside it. A job whose answer never came is looked
// for among the user's jobs by its identity alone, the newest first, however
// many jobs the server keeps; a job the server accepted is asked by its
// number and checked by its identity.
#pragma once

#include "printing/job_look.h"
#include "printing/job_record.h"

#include <cstddef>
#include <exception>
#include <memory>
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
    // Finished, and taken out of the record by this look: its end is this
    // look's to tell, where the user was last told it had not printed.
    bool settled = false;
    // The user was last told it had not printed, and it has printed since:
    // the print asks about it, whoever followed it, and takes it out once
    // the user answered.
    bool printedSince = false;
};

// Looks at `jobs`, all of them on `server` (the one a print goes to), on
// one conversation with the wait window, which says `say`, bounded by the
// patience. What the server answered for is settled and no longer kept, but
// a job that is not finished, which is kept (with its number, once found)
// while nothing settled it meanwhile, and a finished one that an open
// program follows, whose follower tells its end; what it refused to tell (its queue
// gone, not allowed) is NotAsked with why, and stays; one whose names reach
// a queue of another identity now is left as it is, and out; one the user
// was told had not printed that has printed since is kept, whoever
// follows it (printedSince), its end this look's to ask about. Throws the
// failure of a server that did not answer (nothing is settled then),
// PrintCancelled (中止) or PrintInterrupted (the program ends).
std::vector<EarlierJob> LookAtEarlierJobs(const std::string& server, const std::vector<RecordedJob>& jobs,
                                          const std::string& say);

// `jobs`, all of them on `server`, each where the server shows it now: one
// an administrator moved to another queue since it was recorded is named
// and known by that queue, and so noted in the record. One request for
// each job, and one for the identity of a queue it was moved to; a job the
// server would not tell of stays as it was. Throws as LookAtEarlierJobs.
std::vector<RecordedJob> WhereJobsAreNow(const std::string& server, const std::vector<RecordedJob>& jobs,
                                         const std::string& say);

// Beside a print, and never in its way: the jobs of `record` that the print
// does not look at are followed (job_follower.h) where the server numbered
// them (the others wait for a print of their report on their printer), and
// each other server of the record than `printServer` is asked, on a worker
// of its own that nothing waits for, whether it answers. A server that has
// not answered for LongSilence() (server_silence.h) lets the jobs of this
// run go, each told once, naming the server and the job.
void LookBesideThePrint(const std::vector<RecordedJob>& record, const std::vector<RecordedJob>& notLookedAt,
                        const std::string& printServer);

// While a question about earlier jobs is open: each of `jobs` is looked at
// as the follower looks at its own, whoever follows it, on a worker of its
// own at the follower's interval, each look bounded by the patience; at its
// end (printed, cancelled, aborted, gone from the server) the question's
// paragraph about it says so (ui::UserInterface::retellAbout), on the
// window's thread. Nothing is settled or told besides: the follower, where
// there is one, tells the end as ever. The looks stop as this goes.
class EndsWhileAsked {
public:
    explicit EndsWhileAsked(const std::vector<RecordedJob>& jobs);
    ~EndsWhileAsked();
    EndsWhileAsked(const EndsWhileAsked&) = delete;
    EndsWhileAsked& operator=(const EndsWhileAsked&) = delete;

    struct State;

private:
    std::shared_ptr<State> state_;
};

// The servers asked now beside prints.
std::size_t ServersBeingAsked();

// A server that gave no answer: it is not there, or not there for us now.
bool Unanswered(const std::exception& e);

// Where a print goes (PrintTarget): the server a print's worker reaches,
// the printer, the default one of the moment where none was chosen, and,
// with `identity`, the identity of its queue, learnt from that server with
// the wait window saying `say` (the printer empty when there is none, the
// identity where the server has no such queue; either where it could not
// be learnt for another reason than the server's silence). Throws the
// failure of a server that did not answer, PrintCancelled or
// PrintInterrupted.
// The server alone, as a print's worker reaches it.
std::string ServerOfPrints();
PrintTarget WhereThePrintGoes(const std::string& chosen, bool identity, const std::string& say);

// The job's state in the user's words, with what holds it; a job whose
// printer does not answer in the words it is told with.
std::string StateWords(const JobStatus& status);

}  // namespace printing
