#include "reports/print_server.h"

#include "model/failure.h"

#include <cups/cups.h>

#include <memory>

namespace reports {

namespace {

struct DestFree {
    void operator()(cups_dest_t* d) const { cupsFreeDests(1, d); }
};

}  // namespace

int SubmitPrintJob(const std::string& printer, const std::string& file, const std::string& title,
                   const PrintOptions& options)
{
    const auto slash = printer.find('/');
    const std::string name = printer.substr(0, slash);
    const std::string instance = slash == std::string::npos ? std::string() : printer.substr(slash + 1);

    // An instance's options first (its copies, paper, sides), ours over them.
    int count = 0;
    cups_option_t* opts = nullptr;
    std::unique_ptr<cups_dest_t, DestFree> dest(
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.c_str(), instance.empty() ? nullptr : instance.c_str()));
    if (dest)
        for (int i = 0; i < dest->num_options; ++i)
            count = cupsAddOption(dest->options[i].name, dest->options[i].value, count, &opts);
    for (const auto& [key, value] : options) count = cupsAddOption(key.c_str(), value.c_str(), count, &opts);

    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, name.c_str(), file.c_str(), title.c_str(), count, opts);
    cupsFreeOptions(count, opts);
    if (job > 0) return job;

    const ipp_status_t status = cupsLastError();
    const char* reason = cupsLastErrorString();
    const std::string technical = "print server took no job for \"" + printer + "\": " +
                                  (reason ? reason : "no reason given") + " (" + ippErrorString(status) + ")";
    const bool refused = status == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS;
    throw model::Failure(refused ? model::FailureKind::PrintNotAccepted : model::FailureKind::PrintFailed,
                         technical);
}

}  // namespace reports
