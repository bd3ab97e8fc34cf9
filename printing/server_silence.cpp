#include "printing/server_silence.h"

#include "model/failure.h"
#include "model/settings_store.h"
#include "printing/earlier_jobs.h"
#include "printing/job_record.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <system_error>

namespace printing {

namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "SRC_Okv.servers";

std::atomic<long long> gLongSilenceSeconds{7LL * 24 * 60 * 60};

std::mutex& FileMutex()
{
    // Never destroyed: a worker may outlive everything else.
    static auto* m = new std::mutex;
    return *m;
}

// One line a server: the moment since which it has not answered, a tab,
// the server as the record names it.
std::map<std::string, std::time_t> ReadFile(const std::string& path)
{
    std::map<std::string, std::time_t> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        const auto tab = line.find('\t');
        if (tab == std::string::npos || tab + 1 >= line.size()) continue;
        try {
            out[line.substr(tab + 1)] = static_cast<std::time_t>(std::stoll(line.substr(0, tab)));
        } catch (const std::exception&) {
            // A line that is not ours is dropped at the next write.
        }
    }
    return out;
}

// Written whole beside and put in place: a reader never sees half a file.
void WriteFile(const std::string& path, const std::map<std::string, std::time_t>& servers)
{
    std::error_code ec;
    const std::string part = path + "." + std::to_string(::getpid()) + ".new";
    {
        std::ofstream out(part, std::ios::trunc);
        for (const auto& [server, since] : servers) out << static_cast<long long>(since) << '\t' << server << '\n';
        out.flush();
        if (!out) {
            std::cerr << "print servers: cannot write " << part << '\n';
            fs::remove(part, ec);
            return;
        }
    }
    if (std::rename(part.c_str(), path.c_str()) != 0) {
        std::cerr << "print servers: cannot put " << part << " in place\n";
        fs::remove(part, ec);
    }
}

}  // namespace

std::string ServerSilencePath()
{
    return (fs::path(model::UserSettingsPath()).parent_path() / kFileName).string();
}

std::optional<std::time_t> SilentSince(const std::string& server)
{
    std::lock_guard lock(FileMutex());
    const auto servers = ReadFile(ServerSilencePath());
    const auto it = servers.find(server);
    if (it == servers.end()) return std::nullopt;
    return it->second;
}

void ServerAnswered(const std::string& server)
{
    std::lock_guard lock(FileMutex());
    const std::string path = ServerSilencePath();
    // Most answers find nothing to forget: the file is put in place whole,
    // so it is read without the lock first.
    if (ReadFile(path).count(server) == 0) return;
    const FileLock fileLock(path);
    auto servers = ReadFile(path);
    if (servers.erase(server) > 0) WriteFile(path, servers);
}

void ServerSilent(const std::string& server)
{
    std::lock_guard lock(FileMutex());
    const std::string path = ServerSilencePath();
    // A first run may come before its settings: the folder is made.
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    const FileLock fileLock(path);
    auto servers = ReadFile(path);
    // The first silence since the last answer counts: later ones only
    // confirm it.
    if (servers.emplace(server, std::time(nullptr)).second) WriteFile(path, servers);
}

void ServerAskFailed(const std::string& server, const std::exception& e)
{
    using K = model::FailureKind;
    if (Unanswered(e)) {
        ServerSilent(server);
        return;
    }
    switch (model::KindOf(e)) {
    // What only an answer of the server says.
    case K::PrinterGone:
    case K::PrintNotAccepted:
    case K::PrintForbidden:
    case K::PrintAuthFailed:
    case K::PrintPasswordNeeded:
    case K::PrintTooLarge:
    case K::PrintRefused: ServerAnswered(server); break;
    // 中止, the program ending, a fault of ours: the server was not heard.
    default: break;
    }
}

std::chrono::seconds LongSilence() { return std::chrono::seconds(gLongSilenceSeconds.load()); }

void SetLongSilence(std::chrono::seconds silence) { gLongSilenceSeconds = std::max<long long>(silence.count(), 0); }

}  // namespace printing
