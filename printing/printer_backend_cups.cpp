// The current printer on the print server: what the program knows of it is
// what the set-up last found and loaded, so reading and setting its values
// never waits on the server; only the set-up's search and the jobs talk to
// it, on workers of their own.
#include "printing/printers.h"

#include "platform/qt/print_control.h"
#include "printing/conversation.h"
#include "printing/pdf_file.h"
#include "printing/printer_setup_dialog.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace printing {

namespace {

// The page control's paper codes and the print server's names of them.
struct Paper {
    int16_t code;
    const char* media;
};
constexpr Paper kPapers[] = {
    {1, "na_letter_8.5x11in"}, {5, "na_legal_8.5x14in"}, {8, "iso_a3_297x420mm"}, {9, "iso_a4_210x297mm"},
    {11, "iso_a5_148x210mm"},  {12, "jis_b4_257x364mm"},  {13, "jis_b5_182x257mm"},
};

bool KnownPaper(int32_t code)
{
    return std::any_of(std::begin(kPapers), std::end(kPapers), [code](const Paper& p) { return p.code == code; });
}

// The platform's bin codes of the standard paper sources.
struct Bin {
    int16_t code;
    const char* source;
};
constexpr Bin kBins[] = {{1, "top"},       {2, "bottom"}, {3, "middle"},        {4, "manual"},
                         {5, "envelope"}, {7, "auto"},   {11, "large-capacity"}, {15, "main"}};
constexpr int16_t kFirstPrinterBin = 256;

// The platform's quality classes and the print server's.
struct Quality {
    int16_t code;
    const char* value;
};
constexpr Quality kQualities[] = {{-1, "3"}, {-3, "4"}, {-4, "5"}};

bool Lists(const std::vector<std::string>& supported, const std::string& value)
{
    return supported.empty() || std::find(supported.begin(), supported.end(), value) != supported.end();
}

}  // namespace

std::optional<int16_t> BinOfSource(const std::string& source, const std::vector<std::string>& sources)
{
    if (source.empty()) return std::nullopt;
    for (const Bin& b : kBins)
        if (source == b.source) return b.code;
    const auto it = std::find(sources.begin(), sources.end(), source);
    if (it == sources.end()) return std::nullopt;
    return static_cast<int16_t>(kFirstPrinterBin + (it - sources.begin()));
}

std::string SourceOfBin(int32_t bin, const std::vector<std::string>& sources)
{
    for (const Bin& b : kBins)
        if (bin == b.code) return b.source;
    if (bin >= kFirstPrinterBin && bin - kFirstPrinterBin < static_cast<int32_t>(sources.size()))
        return sources[static_cast<std::size_t>(bin - kFirstPrinterBin)];
    return {};
}

std::optional<int16_t> QualityClassOf(const std::string& quality)
{
    for (const Quality& q : kQualities)
        if (quality == q.value) return q.code;
    return std::nullopt;
}

std::string QualityOfClass(int32_t quality)
{
    for (const Quality& q : kQualities)
        if (quality == q.code) return q.value;
    return {};
}

struct CupsPrinterBackend::Impl {
    DestinationList list;
    std::map<std::string, PrinterDetails> details;  // by printer, as last loaded
    std::optional<std::string> current;
    int16_t paper = 9;
    int16_t orientation = 1;
    // What the set-up chose for the current printer.
    Options chosen;

    const Destination* Info() const { return current ? list.Find(*current) : nullptr; }
    bool Known(const std::string& name) const { return IsPdfFile(name) || list.Find(name); }
    const PrinterDetails* Details() const
    {
        if (!current) return nullptr;
        const auto it = details.find(*current);
        return it == details.end() ? nullptr : &it->second;
    }
    // What the current printer's jobs get for `name` with nothing chosen.
    std::string Default(const std::string& name) const { return JobDefault(Info(), Details(), name); }
    std::string Effective(const std::string& name) const
    {
        const std::string v = OptionValue(chosen, name);
        return v.empty() ? Default(name) : v;
    }
    // Chosen only where it differs from what the jobs get anyway.
    void Choose(const std::string& name, const std::string& value)
    {
        if (value == Default(name)) RemoveOption(chosen, name);
        else SetOption(chosen, name, value);
    }
    std::vector<std::string> Supported(const std::string& name) const
    {
        const PrinterDetails* d = Details();
        if (!d) return {};
        if (name == "sides") return d->sides;
        if (name == "print-color-mode") return d->colourModes;
        if (const Setting* s = d->Find(name)) return s->Values();
        return {};
    }
    void Select(const std::string& name)
    {
        current = name;
        paper = 9;
        orientation = 1;
        // Another printer shows what its own jobs get.
        chosen.clear();
    }
};

CupsPrinterBackend::CupsPrinterBackend() : impl_(std::make_shared<Impl>())
{
    KeepQtPrintSupportOffTheServer();
}

std::vector<std::string> CupsPrinterBackend::InstalledPrinters() { return KnownPrinters(); }

std::vector<std::string> CupsPrinterBackend::KnownPrinters()
{
    std::vector<std::string> names;
    for (const Destination& p : impl_->list.printers) names.push_back(p.name);
    names.push_back(kPdfFileName);
    return names;
}

std::optional<std::string> CupsPrinterBackend::DeviceName()
{
    if (!impl_->current || !impl_->Known(*impl_->current)) return std::nullopt;
    return impl_->current;
}

bool CupsPrinterBackend::SelectPrinter(const std::string& deviceName)
{
    std::string name;
    if (IsPdfFile(deviceName)) name = kPdfFileName;
    else if (const Destination* p = impl_->list.Find(deviceName)) name = p->name;
    else return false;
    if (!impl_->current || !SamePrinterName(*impl_->current, name)) impl_->Select(name);
    return true;
}

std::optional<std::string> CupsPrinterBackend::DriverName()
{
    const Destination* p = impl_->Info();
    if (!p || p->makeAndModel.empty()) return std::nullopt;
    return p->makeAndModel;
}

std::optional<std::string> CupsPrinterBackend::Port()
{
    // Where a queue prints is the print server's business.
    return std::nullopt;
}

std::optional<int32_t> CupsPrinterBackend::Value(PrinterValue which)
{
    const Impl& i = *impl_;
    if (!DeviceName()) return std::nullopt;
    const auto number = [&i](const std::string& name) -> std::optional<int32_t> {
        const std::string v = i.Effective(name);
        if (v.empty()) return std::nullopt;
        return std::atoi(v.c_str());
    };
    switch (which) {
    case PrinterValue::PaperSize: return i.paper;
    case PrinterValue::Orientation: return i.orientation;
    case PrinterValue::ColorMode: {
        const std::string mode = i.Effective("print-color-mode");
        if (mode == "color") return 2;
        if (mode == "monochrome") return 1;
        return std::nullopt;
    }
    case PrinterValue::Duplex: {
        const std::string sides = i.Effective("sides");
        for (int32_t code = 1; code <= 3; ++code)
            if (const char* s = SidesOfDuplex(code); s && sides == s) return code;
        return std::nullopt;
    }
    case PrinterValue::PageWidth:
        return static_cast<int32_t>(std::lround(vbqt::paperSizeMm(i.paper).width() * 10.0));
    case PrinterValue::PageHeight:
        return static_cast<int32_t>(std::lround(vbqt::paperSizeMm(i.paper).height() * 10.0));
    case PrinterValue::Copies: {
        const auto n = number("copies");
        return n && *n > 0 ? *n : 1;
    }
    case PrinterValue::Collate: {
        const std::string handling = i.Effective("multiple-document-handling");
        if (handling.empty()) return std::nullopt;
        return handling == kCollatedCopies ? 1 : 0;
    }
    case PrinterValue::PaperBin: return BinOfSource(i.Effective("media-source"), i.Supported("media-source"));
    case PrinterValue::PrintQuality: return QualityClassOf(i.Effective("print-quality"));
    case PrinterValue::Scale: return std::nullopt;  // the print server's to choose
    }
    return std::nullopt;
}

bool CupsPrinterBackend::setValue(PrinterValue which, int32_t value)
{
    Impl& i = *impl_;
    if (!DeviceName()) return false;
    const PrinterDetails* d = i.Details();
    switch (which) {
    case PrinterValue::PaperSize:
        // Every report is drawn for A4: a printer without it cannot take one.
        if (!KnownPaper(value) || (value == 9 && d && !d->takesA4)) return false;
        i.paper = static_cast<int16_t>(value);
        return true;
    case PrinterValue::Orientation:
        if (value != 1 && value != 2) return false;
        i.orientation = static_cast<int16_t>(value);
        return true;
    case PrinterValue::ColorMode: {
        if (value != 1 && value != 2) return false;
        const std::string mode = value == 2 ? "color" : "monochrome";
        if (!Lists(i.Supported("print-color-mode"), mode)) return false;
        i.Choose("print-color-mode", mode);
        return true;
    }
    case PrinterValue::Duplex: {
        const char* sides = SidesOfDuplex(value);
        if (!sides || !Lists(i.Supported("sides"), sides)) return false;
        i.Choose("sides", sides);
        return true;
    }
    case PrinterValue::Copies:
        if (value < 1 || (d && value > d->copiesMax)) return false;
        i.Choose("copies", std::to_string(value));
        return true;
    case PrinterValue::Collate:
        if (value != 0 && value != 1) return false;
        i.Choose("multiple-document-handling", value == 1 ? kCollatedCopies : kUncollatedCopies);
        return true;
    case PrinterValue::PaperBin: {
        const std::vector<std::string> all = i.Supported("media-source");
        const std::string source = SourceOfBin(value, all);
        if (source.empty() || all.empty() || !Lists(all, source)) return false;
        i.Choose("media-source", source);
        return true;
    }
    case PrinterValue::PrintQuality: {
        const std::vector<std::string> all = i.Supported("print-quality");
        const std::string quality = QualityOfClass(value);
        if (quality.empty() || all.empty() || !Lists(all, quality)) return false;
        i.Choose("print-quality", quality);
        return true;
    }
    case PrinterValue::Scale:
    case PrinterValue::PageWidth:
    case PrinterValue::PageHeight: return false;
    }
    return false;
}

void CupsPrinterBackend::setJobOptions(const Options& options)
{
    // The values above stay; the rest is what the set-up chose.
    static const char* const kValues[] = {"print-color-mode", "sides", "copies", "multiple-document-handling",
                                          "media-source", "print-quality"};
    const auto isValue = [](const std::string& k) {
        return std::any_of(std::begin(kValues), std::end(kValues), [&k](const char* n) { return k == n; });
    };
    Options kept;
    for (const auto& [k, v] : impl_->chosen)
        if (isValue(k)) kept.emplace_back(k, v);
    for (const auto& [k, v] : options)
        if (!isValue(k)) SetOption(kept, k, v);
    impl_->chosen = kept;
}

Options CupsPrinterBackend::ChosenOptions() const { return impl_->chosen; }

void CupsPrinterBackend::Listed(DestinationList list) { impl_->list = std::move(list); }

void CupsPrinterBackend::Loaded(const PrinterDetails& details) { impl_->details[details.printer] = details; }

std::optional<PrinterSetup> CupsPrinterBackend::ShowSetupDialog(const PrinterSetup& setup, uint32_t flags,
                                                                QWidget* owner)
{
    (void)flags;  // the set-up form is the only one the program opens
    PrinterSetup on = setup;
    // The printer the prints go to, where the server has not listed it to
    // this backend: the set-up opens on it all the same.
    if (on.deviceName.empty()) on.deviceName = gSavedDeviceName;
    PrinterSetupDialog dialog(*this, impl_->list, on, impl_->chosen, owner);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    PrinterSetup chosen = dialog.Result();
    // 決定 with no printer shown (the server gave no list, and nothing was
    // picked): the printer stays as it was.
    if (chosen.deviceName.empty()) return std::nullopt;
    return chosen;
}

void CupsPrinterBackend::PrintDocument(const vbqt::PrintControl& document)
{
    PrintDocumentOn(impl_->current.value_or(""), document, "SRC_Okv");
}

JobOutcome CupsPrinterBackend::PrintDocumentOn(const std::string& target, const vbqt::PrintControl& document,
                                               const std::string& jobName)
{
    JobOutcome out;
    out.printer = target;
    if (document.PageCount() == 0) return out;  // nothing to print
    // The pages are made in memory, where no full or missing temporary
    // folder can cut them and a killed run leaves nothing behind, in the
    // colours the preview shows (grey chosen in the set-up goes with the
    // job); on a worker, so that the window stays alive.
    const QByteArray pdf = PdfOfPages(document);
    PrintRequest request;
    request.printer = target;
    request.document.assign(pdf.constData(), static_cast<std::size_t>(pdf.size()));
    request.jobName = jobName;
    // What the set-up chose belongs to the printer it chose.
    if (!target.empty() && impl_->current && SamePrinterName(target, *impl_->current)) request.chosen = impl_->chosen;
    return SubmitPrintJob(request);
}

}  // namespace printing
