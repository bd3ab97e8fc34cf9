// What the print servers' silence taught, kept beside the user's settings so
// that the next run knows it too: the servers whose last look went
// unanswered, each with the moment since which it has not answered. A
// server that stays silent that long lets its jobs go (earlier_jobs.h).
#pragma once

#include <chrono>
#include <ctime>
#include <optional>
#include <string>

namespace printing {

// The file it is kept in: beside the user's settings file.
std::string ServerSilencePath();

// Since when the server has not answered; nullopt while it answered its
// last look (or was never looked at).
std::optional<std::time_t> SilentSince(const std::string& server);
// A look at the server got an answer, or got none (silent, not there).
void ServerAnswered(const std::string& server);
void ServerSilent(const std::string& server);

// How long a server may stay silent before the jobs kept for it are let
// go: a week; tests shorten it.
std::chrono::seconds LongSilence();
void SetLongSilence(std::chrono::seconds silence);

}  // namespace printing
