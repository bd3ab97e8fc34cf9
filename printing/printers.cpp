/*
 * Keeps one printer backend for the whole process and moves settings between it and a PrinterSetup
 * record. ReadPrinterSetup copies the current printer's values into the record, setting a field
 * bit for each value that came. ShowPrinterDialog opens the backend's set-up dialog on that record
 * and writes its answer back to the printer. SavePrinterSettings stores the current device name
 * and its paper size, orientation and paper bin in the gSaved globals, and RestorePrinterSettings
 * selects that printer again and writes those values. The local helpers turn a backend throw into
 * a missing value or a refused write.
 */
#include "printing/printers.h"

#include "drawing/state_guard.h"
#include "model/failure.h"
#include "platform/text/utf8.h"
#include "platform/ui/ui.h"

#include <exception>
#include <limits>

namespace printing {

// Stays empty until SavePrinterSettings succeeds; restoring with an empty name selects no printer
// but still writes the paper values.
std::string gSavedDeviceName;
// Saved next to the name; 0 where the printer could not give a value.
int16_t gSavedPaperSize = 0;
int16_t gSavedOrientation = 0;
int16_t gSavedPaperBin = 0;

namespace {

constexpr const char* kTitle = "プリンタの設定";
constexpr const char* kBadPaperText = "指定された用紙サイズが不正です";
constexpr const char* kPrinterFailedText = "プリンタを使用できません。";

// The function-local static makes the slot on first use; assigning to it destroys the backend it
// held before.
std::unique_ptr<PrinterBackend>& BackendSlot()
{
    static std::unique_ptr<PrinterBackend> backend;
    return backend;
}

void ShowMessage(const std::string& text)
{
    ui::Current().message(text, kTitle, ui::MessageKind::Warning);
}

void ShowFailure(const std::exception& e)
{
    // A wait the user gave up with 中止 needs no word.
    if (model::KindOf(e) == model::FailureKind::PrintCancelled) {
        model::LogFailure(e);
        return;
    }
    // Any other failure shows the fixed text, a CR LF, then what TellFailure makes of the failure.
    ShowMessage(kPrinterFailedText + std::string("\r\n") + model::TellFailure(e, model::FailureKind::PrintFailed));
}


// A value that fails to come, or does not fit the 16-bit field it goes to,
// counts as one the printer cannot give.
std::optional<int16_t> Read16(PrinterBackend& printer, PrinterValue which)
{
    std::optional<int32_t> v;
    try {
        v = printer.Value(which);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // Example: a value of 40000 is above 32767, so it counts as not given; -1 fits and is kept.
    if (!v || *v < std::numeric_limits<int16_t>::min() || *v > std::numeric_limits<int16_t>::max())
        return std::nullopt;
    return static_cast<int16_t>(*v);
}

// Calls the given member reader. A throw becomes nullopt, so callers cannot tell a failed read
// from a value the printer lacks.
std::optional<std::string> ReadText(PrinterBackend& printer, std::optional<std::string> (PrinterBackend::*read)())
{
    try {
        return (printer.*read)();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// True only when the backend accepted the value; a throw counts as a refusal.
bool Write(PrinterBackend& printer, PrinterValue which, int32_t value)
{
    try {
        return printer.setValue(which, value);
    } catch (const std::exception&) {
        return false;
    }
}

// The installed printer whose device name matches, letter case ignored,
// becomes current; the walk stops at the first match.
void SelectMatching(PrinterBackend& printer, const std::vector<std::string>& installed,
                    const std::string& deviceName)
{
    for (const auto& name : installed) {
        if (SamePrinterName(name, deviceName)) {
            printer.SelectPrinter(name);
            return;
        }
    }
}

void ApplyChosenSetup(PrinterBackend& printer, const PrinterSetup& chosen)
{
    // For a user paper size, && stops at the first refused write of size, width or length; any
    // refusal shows the bad-paper warning once.
    const bool paperSet =
        chosen.dmPaperSize == kUserPaperSize
            ? Write(printer, PrinterValue::PaperSize, kUserPaperSize) &&
                  Write(printer, PrinterValue::PageWidth, chosen.dmPaperWidth) &&
                  Write(printer, PrinterValue::PageHeight, chosen.dmPaperLength)
            : Write(printer, PrinterValue::PaperSize, chosen.dmPaperSize);
    if (!paperSet) ui::Current().message(kBadPaperText, kTitle, ui::MessageKind::Warning);

    // The results of these writes are ignored; each value the printer refuses is simply dropped.
    Write(printer, PrinterValue::PaperBin, chosen.dmDefaultSource);
    Write(printer, PrinterValue::PrintQuality, chosen.dmPrintQuality);
    Write(printer, PrinterValue::ColorMode, chosen.dmColor);
    Write(printer, PrinterValue::Duplex, chosen.dmDuplex);
    Write(printer, PrinterValue::Orientation, chosen.dmOrientation);
    Write(printer, PrinterValue::Scale, chosen.dmScale);
    // Copies and their collation reach the jobs only where the dialog gave them.
    if (chosen.dmFields & DM_COPIES) Write(printer, PrinterValue::Copies, chosen.dmCopies);
    if (chosen.dmFields & DM_COLLATE) Write(printer, PrinterValue::Collate, chosen.dmCollate);
    // The job options go last, whatever the paper writes did.
    printer.setJobOptions(chosen.jobOptions);
}

}  // namespace

// Maps duplex values 1 to 3 to IPP sides keywords; any other value gives null, which callers must
// check.
const char* SidesOfDuplex(int32_t duplex)
{
    switch (duplex) {
    case 1: return "one-sided";
    case 2: return "two-sided-long-edge";
    case 3: return "two-sided-short-edge";
    default: return nullptr;
    }
}

JobOutcome PrinterBackend::PrintDocumentOn(const std::string& target, const vbqt::PrintControl& document,
                                           const std::string& jobName)
{
    (void)jobName;
    const std::optional<std::string> before = DeviceName();
    drawing::StateGuard back;
    // Switches only for a named target that differs from the current one, and arms the switch back
    // only if selecting worked and a previous printer existed.
    if (!target.empty() && before != target && SelectPrinter(target) && before)
        back.onExit([this, was = *before] { SelectPrinter(was); });
    // The rule of the printer choice: no device name, no printer.
    const std::optional<std::string> printer = DeviceName();
    if (!printer) throw model::Failure(model::FailureKind::NoPrinterInstalled, "print: no printer to print on");
    PrintDocument(document);
    // The previous printer is current again before the outcome is built; out.printer is the name
    // read after the switch.
    back.restore();
    JobOutcome out;
    out.printer = *printer;
    return out;
}

PrinterBackend& CurrentPrinterBackend()
{
    auto& backend = BackendSlot();
    // With no backend set, a CupsPrinterBackend is made on first call.
    if (!backend) backend = std::make_unique<CupsPrinterBackend>();
    return *backend;
}

void SetPrinterBackend(std::unique_ptr<PrinterBackend> backend)
{
    // A reference returned by CurrentPrinterBackend earlier refers to the old backend, which this
    // destroys.
    BackendSlot() = std::move(backend);
}

PrinterSetup ReadPrinterSetup(PrinterBackend& printer)
{
    PrinterSetup s;
    const auto device = ReadText(printer, &PrinterBackend::DeviceName);
    // The short field is cut to kDeviceNameChars; deviceName keeps the full name.
    s.dmDeviceName = text::FitChars(device.value_or(""), kDeviceNameChars);

    // The paper-size bit is set even when the read fails, leaving dmPaperSize at its default.
    s.dmFields = DM_PAPERSIZE;
    if (auto v = Read16(printer, PrinterValue::PaperSize)) s.dmPaperSize = *v;
    if (s.dmPaperSize == kUserPaperSize) {
        if (auto v = Read16(printer, PrinterValue::PageWidth)) {
            s.dmPaperWidth = *v;
            s.dmFields |= DM_PAPERWIDTH;
        }
        if (auto v = Read16(printer, PrinterValue::PageHeight)) {
            s.dmPaperLength = *v;
            s.dmFields |= DM_PAPERLENGTH;
        }
    }
    // Pairs each remaining value with its field and flag bit, so the loop sets a bit only for a
    // value that came.
    const struct {
        PrinterValue which;
        int16_t PrinterSetup::*field;
        uint32_t bit;
    } rest[] = {
        {PrinterValue::PaperBin, &PrinterSetup::dmDefaultSource, DM_DEFAULTSOURCE},
        {PrinterValue::PrintQuality, &PrinterSetup::dmPrintQuality, DM_PRINTQUALITY},
        {PrinterValue::ColorMode, &PrinterSetup::dmColor, DM_COLOR},
        {PrinterValue::Duplex, &PrinterSetup::dmDuplex, DM_DUPLEX},
        {PrinterValue::Orientation, &PrinterSetup::dmOrientation, DM_ORIENTATION},
        {PrinterValue::Scale, &PrinterSetup::dmScale, DM_SCALE},
        {PrinterValue::Copies, &PrinterSetup::dmCopies, DM_COPIES},
        {PrinterValue::Collate, &PrinterSetup::dmCollate, DM_COLLATE},
    };
    for (const auto& r : rest) {
        if (auto v = Read16(printer, r.which)) {
            s.*r.field = *v;
            s.dmFields |= r.bit;
        }
    }

    s.driverName = ReadText(printer, &PrinterBackend::DriverName).value_or("");
    s.deviceName = device.value_or("");
    s.port = ReadText(printer, &PrinterBackend::Port).value_or("");
    return s;
}

bool ShowPrinterDialog(uint32_t flags, QWidget* owner)
{
    PrinterBackend& printer = CurrentPrinterBackend();
    try {
        // Without a printer there is nothing to set up.
        if (printer.InstalledPrinters().empty()) {
            ShowMessage(kNoPrinterText);
            return false;
        }
        // The dialog starts from what the printer holds now; no answer means the user cancelled.
        const auto chosen = printer.ShowSetupDialog(ReadPrinterSetup(printer), flags, owner);
        if (!chosen) return false;

        // The chosen name ends at the first NUL, as the dialog's name list has it.
        const std::string deviceName = chosen->deviceName.substr(0, chosen->deviceName.find('\0'));
        // Among the printers the dialog showed.
        SelectMatching(printer, printer.KnownPrinters(), deviceName);
        // Selecting first makes these values go to the chosen printer; if no name matched, they go
        // to the printer that was current.
        ApplyChosenSetup(printer, *chosen);
        return true;
    } catch (const std::exception& e) {
        ShowFailure(e);
        return false;
    }
}

bool SelectPrinterByName(const std::string& deviceName, int16_t paperSize, int16_t orientation,
                         int16_t paperBin)
{
    PrinterBackend& printer = CurrentPrinterBackend();
    try {
        // A name chosen in this run's set-up is among the printers it listed.
        if (!deviceName.empty()) SelectMatching(printer, printer.KnownPrinters(), deviceName);
    } catch (const std::exception&) {
        // The paper values still go to whatever printer is current.
    }
    Write(printer, PrinterValue::PaperSize, paperSize);
    Write(printer, PrinterValue::Orientation, orientation);
    Write(printer, PrinterValue::PaperBin, paperBin);
    const auto current = ReadText(printer, &PrinterBackend::DeviceName);
    // True only when the printer current after the writes matches the asked name; the results of
    // the writes are ignored.
    return current && SamePrinterName(*current, deviceName);
}

void SavePrinterSettings()
{
    PrinterBackend& printer = CurrentPrinterBackend();
    std::optional<std::string> device;
    try {
        device = printer.DeviceName();
    } catch (const std::exception& e) {
        ShowFailure(e);
        return;
    }
    // With no current printer, the saved values stay as they were.
    if (!device) {
        ShowMessage(kNoPrinterText);
        return;
    }
    // A value the printer cannot give is remembered as 0, which restoring
    // then tries and drops like any refused value.
    const int16_t paperSize = Read16(printer, PrinterValue::PaperSize).value_or(0);
    const int16_t orientation = Read16(printer, PrinterValue::Orientation).value_or(0);
    const int16_t paperBin = Read16(printer, PrinterValue::PaperBin).value_or(0);
    // The globals change only after every read, so a failed save leaves the earlier set intact.
    gSavedDeviceName = *device;
    gSavedPaperSize = paperSize;
    gSavedOrientation = orientation;
    gSavedPaperBin = paperBin;
}

void ShowPrinterSetup(QWidget* owner)
{
    // Saves only when the dialog was confirmed and its answer applied.
    if (ShowPrinterDialog(PD_PRINTSETUP, owner)) SavePrinterSettings();
}

bool RestorePrinterSettings()
{
    return SelectPrinterByName(gSavedDeviceName, gSavedPaperSize, gSavedOrientation, gSavedPaperBin);
}

}  // namespace printing
