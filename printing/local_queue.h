// The print server's temporary queue for a printer found on the network,
// made by the program's own request on the conversation's link (as the
// library would make it on a link of its own that nothing bounds), and
// waited for until it takes jobs.
#pragma once

#include <chrono>
#include <string>

typedef struct cups_dest_s cups_dest_t;

namespace printing {

class Link;

// How long a printer found on the network may take to be ready for its
// first job: it may be waking up. Each request still has the patience.
inline constexpr std::chrono::seconds kPrepareBound{60};
// The bound a print gives it; tests shorten it.
std::chrono::milliseconds PrepareBound();
void SetPrepareBound(std::chrono::milliseconds bound);

// Whether the print server of the calling thread makes queues for printers
// this computer finds on the network: only one on this computer does.
bool ServerMakesLocalQueues();

// Makes the server's queue for `dest` (a printer found on the network, with
// its device-uri) and waits until it takes jobs, at most `bound`; adds its
// printer-uri-supported to `dest` and returns it. A device-uri that names
// the printer's announcement is first resolved to its address, within the
// conversation's patience. Throws the failure by its cause: the printer's
// address was not found, the server refused (one on another computer), the
// printer did not become ready, the wait was given up.
std::string PrepareLocalQueue(Link& link, cups_dest_t& dest, const std::string& name,
                              std::chrono::milliseconds bound = kPrepareBound);

}  // namespace printing
