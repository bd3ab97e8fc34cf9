// The jobs the program handed over and has not seen finished: those whose
// whole request went out and whose answer never came (the server may hold
// them), and those the server accepted that have not printed yet. Every job
// carries an identity the program made (job-uuid, kept by the server as the
// client gave it); a job whose answer never came is looked for by that
// identity alone, never by its name or a clock.
//
// The record outlives the program: it is kept in a small file beside the
// user's settings, written whole before the step that needs it (the last
// byte of a job), so that a program ended at any moment looks at the next
// print as one left running would. Several programs of the same user share
// the file; each change is made on the file as it is at that moment. A job
// is told of by one program: the one that handed it over, or one that took
// it at its start while no other open program followed it. Computers that
// share the user's home folder share the file too: a job on a computer's
// own server is that computer's, and is left to it. A job's printer is
// known by the identity its server gives the queue, whatever name reached
// the server.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

namespace printing {

struct RecordedJob {
    std::string server;   // the print server it went to, as the library names it
    // The queue the server shows the job on: the one it was sent to, until
    // a look sees it moved (an administrator's lpmove), then that one.
    std::string printer;  // as the user is told it ("queue" or "queue/instance")
    std::string chosen;   // the printer the print was sent to as chosen; empty: the default printer
    std::string printerUri;
    // The identity the server gives the printer's queue (printer-uuid), by
    // which it is known whatever name reached the server; empty where it
    // was not learnt, or a record from before.
    std::string printerUuid;
    std::string jobName;
    std::string jobUuid;         // the job's identity, "urn:uuid:..."
    std::string requestingUser;  // the user the job was sent as
    int jobId = 0;               // the server's number; 0: its answer never came
    std::time_t serverTime = 0;  // the server's clock (its answers' Date) at the send; 0: not known
    // What keeps it from printing that the user was told of (the follower's
    // conditions), so that a later run tells only what is new; not empty
    // once the user was told that it has not printed, so that the run that
    // learns its end tells that too.
    std::vector<std::string> told;
    // The computer whose own server (its socket, its loopback) took it;
    // empty for a server on the network, or a record from before.
    std::string computer;
    // The running program that tells of it (RunningProgram); empty: none.
    std::string followedBy;
    // The last time-at-processing seen of it (0: none): a later one is a
    // start again from its first page, also one found at the next start.
    long processingAt = 0;
    // How often it was seen started again.
    int restarts = 0;
    // The time-at-processing it carried, not yet started again, when it was
    // seen moved to the queue it is on now (0: none): a start at the queue
    // it left, not a first one here, and no start again here.
    long startedElsewhere = 0;
    // The server showed the printer at work on it: one stopped may have
    // paper out.
    bool atPrinter = false;
    // Seen at work on the server with no condition of the printer's: one
    // that comes after is this job's, not one the queue kept from before.
    bool seenClear = false;
    bool operator==(const RecordedJob&) const = default;
};

// Where a print goes: the server as a print's worker reaches it, the
// printer (empty: the default one, where it could not be learnt) and the
// identity the server shows for its queue (empty: not learnt).
struct PrintTarget {
    std::string server;
    std::string printer;
    std::string printerUuid;
};

// Whether a recorded job is of the printer `target` names: the one place
// that decides it. A queue is known by its identity, whatever name reaches
// its server; where the job or the target has none, by the server's and
// the printer's names.
enum class JobPrinter {
    Same,     // the printer of the target
    Other,    // another printer
    Another,  // its names reach a queue of another identity there now (made
              // anew, another computer's of the same name): left alone
    Unknown,  // its queue's name on a server reached by another name: only
              // the target's identity tells
};
JobPrinter PrinterOfJob(const RecordedJob& job, const PrintTarget& target);

// This computer as the record names it: its machine identity, else its
// host name. Two computers that share the user's home folder name their
// own servers alike (the same socket, localhost).
std::string ThisComputer();
// A program running on this computer as the record names it (the computer,
// its boot, the process and when it started); empty when none runs as `pid`.
std::string RunningProgram(int pid);
// A recorded server as the library is given it: a server kept without its
// port is at the default port (631).
std::string WithDefaultPort(const std::string& server);
// Points the calling thread's library at a recorded server; none recorded:
// the server of the moment, as the user's settings give it.
void ReachServer(const std::string& server);

// A lock file beside a file of the user's that several programs change
// (`path` + ".lock"), held while this lives. The others wait a moment for
// it; one that stays held is no reason not to keep what was learnt, so the
// change is then made without it (said on standard error).
class FileLock {
public:
    explicit FileLock(const std::string& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_ = -1;
};

// A fresh job identity ("urn:uuid:" and a random UUID).
std::string NewJobUuid();

// The file the record is kept in: beside the user's settings file.
std::string JobRecordPath();

// Adds the job, or puts it in place of the one of the same identity. The
// file is written whole before this returns; where it cannot be, the job is
// kept for this run and the cause goes to standard error.
void RecordJob(const RecordedJob& job);
// Puts the job in place of the one of the same identity only while that is
// still kept: a look that ran beside the follower never brings back a job
// the follower settled, nor undoes what it noted as told, nor who follows
// the job. False when it is no longer kept.
bool UpdateRecordedJob(const RecordedJob& job);
// What the user was told of a kept job, kept with it.
void NoteTold(const std::string& jobUuid, const std::vector<std::string>& told);
// What was told and seen of a kept job (told, processingAt, restarts,
// atPrinter, and the queue it was seen moved to), kept with it.
void NoteProgress(const RecordedJob& job);
// Whether the job is kept now, by this run or in the file.
bool JobKept(const std::string& jobUuid);
// The job is settled (finished, or the user was told what there is to
// know): it is no longer kept. True where this call took it out (another
// program, or another look of this one, had not done so first): the one
// that settles a job is the one that tells its end.
bool SettleJob(const std::string& jobUuid);

// Kept with what was told of a job (RecordedJob::told) once the user was
// told that it has not printed, and kept while the conditions told come
// and go: the last word the user had of it, until its end is told by
// whichever program learns it.
inline constexpr const char* kToldNotPrinted = "told-not-printed";
// Every job kept that this computer can look for, this program's and the
// other programs' of the user: another computer's jobs on its own server
// stay in the file as they are, and are not read here.
std::vector<RecordedJob> RecordedJobs();
// Takes the jobs kept now as this run's to tell of, but those another
// open program follows: called once as the program starts, before anything
// is printed. A program on another computer cannot be seen from here: its
// jobs stay its own while it keeps them.
void TakeJobsKeptAtStart();
// Lets go of the jobs this program tells of, for the next start of a
// program of the user, on this computer or another, to take: done at the
// program's end (a program that ended otherwise is seen to have ended on
// its own computer only).
void LetGoOfFollowedJobs();
// Whether the job is this run's to tell of: one it handed over, or one it
// took at its start. Another program's job is that program's.
bool OwnJob(const std::string& jobUuid);
// Whether another program that is open follows the job, as the record
// names it (one on another computer counts as open while it keeps it).
bool FollowedElsewhere(const RecordedJob& job);
// Of those, the ones whose answer never came.
std::size_t UncertainJobs();
// Forgets the jobs this run recorded, in memory and in the file; what other
// runs recorded stays.
void ForgetJobsOfThisRun();

}  // namespace printing
