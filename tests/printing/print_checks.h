// What a print left on the test's print server, looked at with the server's
// own job list: the jobs made since a moment, whether one is done with, and
// whether the document the server keeps of it is a whole PDF.
#pragma once

#include "tests/printing/command_output.h"
#include "tests/printing/private_print_server.h"

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace printtest {

using Job = PrivatePrintServer::Job;

inline std::set<int> JobIds(const PrivatePrintServer& server, const std::string& queue)
{
    std::set<int> ids;
    for (const Job& j : server.Jobs(queue)) ids.insert(j.id);
    return ids;
}

// The jobs of the queue that were not there before.
inline std::vector<Job> JobsSince(const PrivatePrintServer& server, const std::string& queue, const std::set<int>& before)
{
    std::vector<Job> out;
    for (const Job& j : server.Jobs(queue))
        if (!before.count(j.id)) out.push_back(j);
    return out;
}

inline bool Cancelled(const Job& j) { return j.state == IPP_JSTATE_CANCELED || j.state == IPP_JSTATE_ABORTED; }

// The job's state once it is done with, or as it is after `bound`.
inline ipp_jstate_t SettledState(const PrivatePrintServer& server, const std::string& queue, int job,
                                 std::chrono::milliseconds bound = std::chrono::seconds(20))
{
    const auto end = std::chrono::steady_clock::now() + bound;
    ipp_jstate_t state = IPP_JSTATE_PENDING;
    for (;;) {
        for (const Job& j : server.Jobs(queue))
            if (j.id == job) state = j.state;
        if (state >= IPP_JSTATE_CANCELED || std::chrono::steady_clock::now() > end) return state;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// A PDF from its first line to its end mark: no part of one.
inline bool WholePdf(const std::string& bytes)
{
    const auto end = bytes.find_last_not_of(" \r\n");
    return bytes.rfind("%PDF-", 0) == 0 && end != std::string::npos && end >= 4 && bytes.compare(end - 4, 5, "%%EOF") == 0;
}

}  // namespace printtest
