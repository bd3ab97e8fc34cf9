// Prints whose whole request went out and whose answer never came: the
// server may hold their job. Every job carries an identity the program made
// (job-uuid, kept by the server as the client gave it); at the next print the
// job is looked for among the user's jobs by that identity alone, never by
// its name or a clock.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

namespace printing {

struct UncertainJob {
    std::string printer;  // as the user is told it ("queue" or "queue/instance")
    std::string chosen;   // the printer the print was sent to as chosen; empty: the default printer
    std::string printerUri;
    std::string jobName;
    std::string jobUuid;         // the job's identity, "urn:uuid:..."
    std::string requestingUser;  // the user the job was sent as
    std::time_t serverTime = 0;  // the server's clock (its answers' Date) at the send; 0: not known
    bool operator==(const UncertainJob&) const = default;
};

// A fresh job identity ("urn:uuid:" and a random UUID).
std::string NewJobUuid();

// Kept until the next print has looked for it.
void NoteUncertainJob(const UncertainJob& job);
std::size_t UncertainJobs();
// The user was told about it: it is no longer looked for.
void ForgetUncertainJob(const UncertainJob& job);

// What the server says now of a job that may have arrived.
struct EarlierJob {
    enum class Found {
        Yes,       // listed under its identity
        No,        // not among the user's jobs: whether it arrived is unknown
        NotAsked,  // the server was not asked or did not answer; kept for the next print
    };
    UncertainJob sent;
    Found found = Found::NotAsked;
    int job = 0;
    std::string state;    // Yes: in the user's words
    std::string failure;  // NotAsked: why, as the user is told it
};

// Looks for every job that may have arrived (a conversation with the wait
// window). What the server answered for is settled and no longer kept; what
// it did not is NotAsked, with the failure, and stays. Throws only when the
// user gave the look up (PrintCancelled) or the program ends
// (PrintInterrupted).
std::vector<EarlierJob> LookForUncertainJobs();

}  // namespace printing
