// What a printer lets its jobs choose, and what its jobs get when nothing is
// chosen: the supported values and defaults the print server gives for the
// printer (paper source, paper type, output tray, quality, finishing, sides,
// colour, copies, pages per sheet), and the options of the printer's own
// description (its PPD) for queues that have one, with the description's
// own Japanese texts where it has them.
//
// The chosen options are one list of job options (name and value, as
// `lp -o` takes them); only what differs from what the printer's jobs get
// anyway is in it.
#pragma once

#include "printing/conversation.h"
#include "printing/destinations.h"

#include <cups/cups.h>

#include <string>
#include <vector>

namespace printing {

// The collation values of "multiple-document-handling".
inline constexpr const char* kCollatedCopies = "separate-documents-collated-copies";
inline constexpr const char* kUncollatedCopies = "separate-documents-uncollated-copies";

struct Choice {
    std::string value;
    std::string label;
};

// One setting of the printer beyond the program's own choices.
struct Setting {
    std::string name;   // the job option it sets ("media-source", "InputSlot", ...)
    std::string label;  // in the user's words
    std::vector<Choice> choices;
    std::string byDefault;  // what the jobs get when nothing is chosen; empty: the printer decides
    bool own = false;       // from the printer's own description
    std::string group;      // the description's group of it, in the user's words; empty: none

    std::vector<std::string> Values() const;
};

struct PrinterDetails {
    std::string printer;
    // What the printer takes; empty: not said.
    std::vector<std::string> sides;
    std::vector<std::string> colourModes;
    std::vector<std::string> documentHandling;
    std::vector<int> numberUp;
    int copiesMax = 1;
    bool takesA4 = true;
    // Pages per sheet and their order are laid out by the server's filters,
    // which a raw queue does not run.
    bool layoutApplies = true;
    // The printer's own settings: the server's attributes first, then the
    // description's options.
    std::vector<Setting> settings;
    // What a job gets when it asks for nothing: the printer's defaults with
    // the user's own options for it over them.
    Options defaults;

    std::string Default(const std::string& name) const;
    const Setting* Find(const std::string& name) const;
};

// Asks the server (and, for a printer found on the network, the printer)
// what it takes; on the conversation's link. What its jobs get is read as
// the jobs read it (the printer as lp finds it).
PrinterDetails LoadPrinterDetails(Link& link, const Destination& printer);

// The Japanese words for a value of a standard job attribute
// ("media-source", "tray-1"); empty when there are none.
std::string KeywordLabel(const std::string& attribute, const std::string& value);

// What the jobs of `printer` get for the option `name` when nothing is
// chosen: the setting's default, else the printer's defaults (`details`,
// where loaded, else the printer's options), else what a job implies
// ("one-sided" for "sides"); empty where nothing is implied. A printer's
// own "auto" colour prints the reports' colour in colour: it is "color",
// or "monochrome" on a printer that has no colour.
std::string JobDefault(const Destination* printer, const PrinterDetails* details, const std::string& name);

// The job options of the chosen ones, on A4 portrait paper: the paper
// source and type go inside the paper's own description (media-col), the
// way the server takes them.
Options JobOptionsOnA4(const Options& chosen);

// All the options of a job on `dest` (the printer as lp finds it): its
// options, then the chosen ones on A4 portrait. A paper source, type or
// output tray chosen replaces the user's own one of the printer's
// description, which the server would apply over it.
Options JobOptionsFor(const cups_dest_t& dest, const Options& chosen);

}  // namespace printing
