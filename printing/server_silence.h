// What the print servers' silence taught, kept beside the user's settings so
// that the next run (and another program of the user) knows it too: the
// servers whose last ask went unanswered, each with the moment of the first
// unanswered ask since its last answer. Any answer ends the silence: a print
// accepted, a look at a job, the question whether it answers. A server that
// stays silent LongSilence() lets its jobs go (earlier_jobs.h).
#pragma once

#include <chrono>
#include <ctime>
#include <exception>
#include <optional>
#include <string>

namespace printing {

// The file it is kept in: beside the user's settings file.
std::string ServerSilencePath();

// Since when the server has not answered; nullopt while it answered its
// last look (or was never looked at).
std::optional<std::time_t> SilentSince(const std::string& server);
// An ask of the server got an answer (a refusal is one too), or got none
// (silent, not there).
void ServerAnswered(const std::string& server);
void ServerSilent(const std::string& server);
// An ask that failed with `e`: one of the two above by what it says of the
// server, or neither where the server was not heard (中止, the program
// ending).
void ServerAskFailed(const std::string& server, const std::exception& e);

// How long a server may stay silent before the jobs kept for it are let
// go: a week; tests shorten it.
std::chrono::seconds LongSilence();
void SetLongSilence(std::chrono::seconds silence);

}  // namespace printing
