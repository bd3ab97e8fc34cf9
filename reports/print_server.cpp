#include "reports/print_server.h"

#include "model/failure.h"

#include <cups/cups.h>

#include <cstring>
#include <memory>
#include <string>

namespace reports {

namespace {

struct DestFree {
    void operator()(cups_dest_t* d) const { cupsFreeDests(1, d); }
};

struct InfoFree {
    void operator()(cups_dinfo_t* i) const { cupsFreeDestInfo(i); }
};

// Whether the printer's own default for the option is this value: the
// library lists the printer's defaults among a destination's options,
// and those are the queue's to apply, not the job's to repeat.
bool IsPrintersDefault(cups_dest_t* dest, cups_dinfo_t* info, const char* name, const char* value)
{
    if (!info) return false;
    ipp_attribute_t* def = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, name);
    if (!def) return false;
    char text[1024];
    ippAttributeString(def, text, sizeof text);
    if (std::strcmp(text, value) == 0) return true;
    const ipp_tag_t tag = ippGetValueTag(def);
    return (tag == IPP_TAG_INTEGER || tag == IPP_TAG_ENUM) && ippGetCount(def) == 1 &&
           std::to_string(ippGetInteger(def, 0)) == value;
}

}  // namespace

std::string DefaultQueue()
{
    // Asked of the server each time: the default may change while the
    // program runs, and Qt's printer list keeps the one it first saw.
    const std::unique_ptr<cups_dest_t, DestFree> dest(cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr));
    if (!dest) return {};
    std::string name = dest->name;
    if (dest->instance) name += std::string("/") + dest->instance;
    return name;
}

int SubmitPrintJob(const std::string& printer, const std::string& file, const std::string& title,
                   const PrintOptions& options)
{
    const auto slash = printer.find('/');
    const std::string name = printer.substr(0, slash);
    const std::string instance = slash == std::string::npos ? std::string() : printer.substr(slash + 1);

    // What the user set for the queue or its instance (its copies, paper,
    // sides) first, ours over them; the printer's own defaults stay its own.
    int count = 0;
    cups_option_t* opts = nullptr;
    std::unique_ptr<cups_dest_t, DestFree> dest(
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.c_str(), instance.empty() ? nullptr : instance.c_str()));
    if (dest) {
        const std::unique_ptr<cups_dinfo_t, InfoFree> info(cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest.get()));
        for (int i = 0; i < dest->num_options; ++i) {
            const cups_option_t& o = dest->options[i];
            if (!IsPrintersDefault(dest.get(), info.get(), o.name, o.value))
                count = cupsAddOption(o.name, o.value, count, &opts);
        }
    }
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
