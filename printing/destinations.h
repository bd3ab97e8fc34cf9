// The printers the program offers, as the print server's library finds
// them: the server's queues and classes, the user's instances of them
// (lpoptions), and printers announced on the network that the server holds
// no queue for. Each with what the list shows of it and the library's
// options of it: the queue's defaults with the user's own over them.
#pragma once

#include "printing/conversation.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

typedef struct cups_dest_s cups_dest_t;

namespace printing {

// Option names and values as the library and the job take them.
using Options = std::vector<std::pair<std::string, std::string>>;

// The value of `name` in `options`; empty when it is not there.
std::string OptionValue(const Options& options, const std::string& name);
// Sets `name` to `value` in `options`, replacing what was there.
void SetOption(Options& options, const std::string& name, const std::string& value);
void RemoveOption(Options& options, const std::string& name);

struct Destination {
    std::string name;  // "queue" or "queue/instance", as lp -d takes it
    std::string queue;
    std::string instance;
    std::string info;  // the printer's description
    std::string location;
    std::string makeAndModel;
    int state = 3;  // 3 idle, 4 printing, 5 stopped
    std::string stateMessage;  // the server's own words for the state
    std::vector<std::string> stateReasons;
    bool accepting = true;
    bool isDefault = false;
    // Announced on the network, without a queue on the server now: one is
    // made for it when it prints.
    bool discovered = false;
    Options options;

    std::string Option(const std::string& key) const;
    // A queue that passes documents on as they are: the server's filters,
    // which lay out pages per sheet and reverse them, do not run.
    bool Raw() const;
};

// Printer names as the print server compares them: letter case ignored.
bool SamePrinterName(const std::string& a, const std::string& b);
// A printer's name as a key that is the same for the names SamePrinterName
// holds the same, for a map of printers.
QString PrinterKey(const QString& name);
QString PrinterKey(const std::string& name);
// "queue/instance" in its two parts.
std::pair<std::string, std::string> SplitPrinterName(const std::string& name);
// A printer the library found, by its name as lp -d takes it, and its
// options.
std::string NameOf(const cups_dest_t& dest);
Options OptionsOf(const cups_dest_t& dest);
// The printer `queue`/`instance` (the default one for an empty queue) with
// the user's own options, as the library finds it on the link; null where
// there is none. The library also looks on the network for a name the
// server does not know, asking the server again on a link of its own that
// nothing bounds: that link finds no server.
cups_dest_t* NamedDest(Link& link, const std::string& queue, const std::string& instance);
// As people read a list: letter case and width ignored, then as written.
bool ReadsBefore(const Destination& a, const Destination& b);

struct DestinationList {
    std::vector<Destination> printers;  // in reading order
    std::string defaultName;  // as the user or the server names it; may be absent from the list
    // The default is on the server, but the server does not list it for
    // this user: it may not print there.
    bool defaultNotForUser = false;
    const Destination* Find(const std::string& name) const;
};

// The server's queues, classes and the user's instances, with the default
// printer, on the conversation's link (one request, and the states' words
// in a second).
DestinationList ListServerDestinations(Link& link);

// What the set-up's rows show of a queue (or class) of the server now.
struct QueueState {
    std::string queue;
    int state = 3;
    std::string message;
    // As Destination::stateReasons has them.
    std::vector<std::string> reasons;
    bool accepting = true;
    bool serverDefault = false;  // the server's own default printer
};
// The state of every queue on the server, on the conversation's link: one
// request that asks only what the rows show, none of what a printer offers
// or the user's instances.
std::vector<QueueState> ListQueueStates(Link& link);
// The queue the server has as its own default, among printers as
// ListServerDestinations gave them; empty where none is.
std::string ServerDefaultOf(const std::vector<Destination>& printers);

// Why a printer refuses jobs now, in the server's words (as cupsreject -r
// gave them); asked on a conversation of its own with the wait window,
// empty when the server gave none or did not answer.
std::string RejectionReason(const std::string& printer);

// Printers announced on the network, as the library finds them, each given
// to `found` on the searching thread as soon as it is complete. Ends when
// `bound` has passed or *cancel is set. The thread asks no print server.
// None are given where the print server is on another computer: it would
// make no queue for them.
void DiscoverNetworkPrinters(std::chrono::milliseconds bound, int* cancel,
                             const std::function<void(Destination)>& found);

// A search for the set-up: the server's list and the network's printers,
// each on a worker of its own, handed to the callbacks on those workers.
// Stopping it (or its end) gives both workers up; the callbacks are not
// called after Stop() returns.
class DestinationSearch {
public:
    struct Callbacks {
        std::function<void(DestinationList)> server;
        std::function<void(std::exception_ptr)> serverFailed;
        std::function<void(Destination)> network;
        std::function<void()> networkDone;
    };
    DestinationSearch(Callbacks callbacks, std::chrono::milliseconds networkBound);
    ~DestinationSearch();
    DestinationSearch(const DestinationSearch&) = delete;
    DestinationSearch& operator=(const DestinationSearch&) = delete;
    void Stop();

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

}  // namespace printing
