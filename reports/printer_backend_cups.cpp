// The current printer on the print server: what the program knows of it is
// what the last list of printers said, so reading and setting its values
// never waits on the server; only the list and the jobs do.
#include "reports/printers.h"

#include "model/failure.h"
#include "platform/qt/print_control.h"
#include "reports/print_server.h"
#include "reports/printer_setup_dialog.h"

#include <cmath>
#include <string_view>

namespace reports {

namespace {

constexpr const char* kJobTitle = "SRC_Okv";

// The page control's paper codes and the print server's names of them.
struct Paper {
    int16_t code;
    const char* media;
};
constexpr Paper kPapers[] = {
    {1, "na_letter_8.5x11in"}, {5, "na_legal_8.5x14in"}, {8, "iso_a3_297x420mm"}, {9, "iso_a4_210x297mm"},
    {11, "iso_a5_148x210mm"},  {12, "jis_b4_257x364mm"},  {13, "jis_b5_182x257mm"},
};

const char* MediaOf(int32_t code)
{
    for (const Paper& p : kPapers)
        if (p.code == code) return p.media;
    return nullptr;
}

std::optional<int16_t> CodeOf(const std::string& media)
{
    for (const Paper& p : kPapers)
        if (media == p.media) return p.code;
    return std::nullopt;
}

bool Takes(const std::vector<std::string>& supported, const std::string& value)
{
    return supported.empty() || std::find(supported.begin(), supported.end(), value) != supported.end();
}

// What the job asks of the print server: the paper and orientation its
// pages are drawn for, so that no queue scales them to a paper of its own.
PrintOptions PaperOptions(const vbqt::PrintControl& document)
{
    const vbqt::RecordedPage& first = document.pages().front();
    const char* media = MediaOf(first.paperSize);
    return {{"media", media ? media : "iso_a4_210x297mm"},  // any other code is laid out on A4
            {"orientation-requested", first.orientation == 2 ? "4" : "3"}};
}

}  // namespace

struct CupsPrinterBackend::Impl {
    PrinterList list;
    bool listed = false;
    std::optional<std::string> current;
    int16_t paper = 9;
    int16_t orientation = 1;
    std::optional<int16_t> colour;
    std::optional<int16_t> duplex;
    int16_t copies = 1;
    std::optional<int16_t> collate;
    // What the set-up chose for the jobs, and for which printer.
    PrintOptions jobOptions;
    std::string jobOptionsFor;

    const PrinterInfo* Info() const { return current ? list.Find(*current) : nullptr; }

    // A printer made current has the values its jobs get by default.
    void Select(const PrinterInfo& p)
    {
        current = p.name;
        paper = CodeOf(p.Default("media")).value_or(9);
        orientation = 1;
        const std::string mode = p.Default("print-color-mode");
        colour = mode == "color" ? std::optional<int16_t>(2) : mode == "monochrome" ? std::optional<int16_t>(1) : std::nullopt;
        const std::string sides = p.Default("sides");
        duplex = sides == "one-sided"              ? std::optional<int16_t>(1)
                 : sides == "two-sided-long-edge"  ? std::optional<int16_t>(2)
                 : sides == "two-sided-short-edge" ? std::optional<int16_t>(3)
                                                   : std::nullopt;
        copies = static_cast<int16_t>(std::max(1, p.DefaultNumber("copies", 1)));
        const std::string handling = p.Default("multiple-document-handling");
        collate = handling.empty() ? std::nullopt
                                   : std::optional<int16_t>(handling == "separate-documents-collated-copies" ? 1 : 0);
    }
};

CupsPrinterBackend::CupsPrinterBackend() : impl_(std::make_shared<Impl>())
{
    KeepQtPrintSupportOffTheServer();
}

std::vector<std::string> CupsPrinterBackend::InstalledPrinters()
{
    impl_->list = ListPrinters();
    impl_->listed = true;
    // The current printer stays while it is there; else the default one is.
    if (!impl_->Info()) {
        impl_->current.reset();
        if (const PrinterInfo* d = impl_->list.Find(impl_->list.defaultName)) impl_->Select(*d);
    }
    return KnownPrinters();
}

std::vector<std::string> CupsPrinterBackend::KnownPrinters()
{
    std::vector<std::string> names;
    for (const PrinterInfo& p : impl_->list.printers) names.push_back(p.name);
    return names;
}

std::optional<std::string> CupsPrinterBackend::DeviceName()
{
    if (!impl_->Info()) return std::nullopt;
    return impl_->current;
}

bool CupsPrinterBackend::SelectPrinter(const std::string& deviceName)
{
    const PrinterInfo* p = impl_->list.Find(deviceName);
    if (!p) return false;
    if (!impl_->current || !SamePrinterName(*impl_->current, p->name)) impl_->Select(*p);
    return true;
}

std::optional<std::string> CupsPrinterBackend::DefaultPrinter()
{
    std::string name = DefaultQueue();
    if (name.empty()) return std::nullopt;
    return name;
}

std::optional<std::string> CupsPrinterBackend::DriverName()
{
    const PrinterInfo* p = impl_->Info();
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
    if (!i.Info()) return std::nullopt;
    switch (which) {
    case PrinterValue::PaperSize: return i.paper;
    case PrinterValue::Orientation: return i.orientation;
    case PrinterValue::ColorMode:
        if (i.colour) return *i.colour;
        return std::nullopt;
    case PrinterValue::Duplex:
        if (i.duplex) return *i.duplex;
        return std::nullopt;
    case PrinterValue::PageWidth:
        return static_cast<int32_t>(std::lround(vbqt::paperSizeMm(i.paper).width() * 10.0));
    case PrinterValue::PageHeight:
        return static_cast<int32_t>(std::lround(vbqt::paperSizeMm(i.paper).height() * 10.0));
    case PrinterValue::Copies: return i.copies;
    case PrinterValue::Collate:
        if (i.collate) return *i.collate;
        return std::nullopt;
    case PrinterValue::PaperBin:
    case PrinterValue::PrintQuality:
    case PrinterValue::Scale: return std::nullopt;  // the print server's to choose
    }
    return std::nullopt;
}

bool CupsPrinterBackend::setValue(PrinterValue which, int32_t value)
{
    Impl& i = *impl_;
    const PrinterInfo* p = i.Info();
    if (!p) return false;
    switch (which) {
    case PrinterValue::PaperSize: {
        const char* media = MediaOf(value);
        if (!media || !Takes(p->media, media)) return false;
        i.paper = static_cast<int16_t>(value);
        return true;
    }
    case PrinterValue::Orientation:
        if (value != 1 && value != 2) return false;
        i.orientation = static_cast<int16_t>(value);
        return true;
    case PrinterValue::ColorMode:
        if ((value != 1 && value != 2) || !Takes(p->colourModes, value == 2 ? "color" : "monochrome")) return false;
        i.colour = static_cast<int16_t>(value);
        return true;
    case PrinterValue::Duplex: {
        const char* sides = SidesOfDuplex(value);
        if (!sides || !Takes(p->sides, sides)) return false;
        i.duplex = static_cast<int16_t>(value);
        return true;
    }
    case PrinterValue::Copies:
        if (value < 1 || value > p->copiesMax) return false;
        i.copies = static_cast<int16_t>(value);
        return true;
    case PrinterValue::Collate:
        if (value != 0 && value != 1) return false;
        i.collate = static_cast<int16_t>(value);
        return true;
    case PrinterValue::PaperBin:
    case PrinterValue::PrintQuality:
    case PrinterValue::Scale:
    case PrinterValue::PageWidth:
    case PrinterValue::PageHeight: return false;
    }
    return false;
}

void CupsPrinterBackend::setJobOptions(const PrintOptions& options)
{
    impl_->jobOptions = options;
    impl_->jobOptionsFor = impl_->current.value_or("");
}

std::optional<PrinterSetup> CupsPrinterBackend::ShowSetupDialog(const PrinterSetup& setup, uint32_t flags,
                                                                QWidget* owner)
{
    const bool same = SamePrinterName(setup.deviceName, impl_->jobOptionsFor);
    PrinterSetupDialog dialog(impl_->list, setup, same ? impl_->jobOptions : PrintOptions{}, flags, owner);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Result();
}

void CupsPrinterBackend::PrintDocument(const vbqt::PrintControl& document)
{
    PrintDocumentOn(impl_->current.value_or(""), document);
}

void CupsPrinterBackend::PrintDocumentOn(const std::string& target, const vbqt::PrintControl& document)
{
    if (document.PageCount() == 0) return;  // nothing to print
    // The pages are made in memory, where no full or missing temporary
    // folder can cut them and a killed run leaves nothing behind, in the
    // colours the preview shows (grey chosen in the set-up goes with the
    // job).
    const QByteArray pdf = document.pdf(1200);
    if (pdf.isEmpty())
        throw model::Failure(model::FailureKind::OutOfMemory, "print: the pages could not be made in memory");
    PrintOptions options = PaperOptions(document);
    // What the set-up chose belongs to the printer it chose.
    if (!target.empty() && SamePrinterName(target, impl_->jobOptionsFor))
        for (const auto& o : impl_->jobOptions) options.push_back(o);
    SubmitPrintJob(target, std::string_view(pdf.constData(), static_cast<std::size_t>(pdf.size())), kJobTitle,
                   options);
}

}  // namespace reports
