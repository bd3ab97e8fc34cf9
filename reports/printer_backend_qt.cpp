// The current printer on Qt. Paper codes are those QPageSize knows as the
// platform paper ids; bins, colour and duplex are mapped to the same codes.
#include "reports/printers.h"

#include "model/failure.h"
#include "platform/qt/print_control.h"
#include "reports/print_server.h"

#include <QAbstractButton>
#include <QAbstractPrintDialog>
#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrintEngine>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace reports {

namespace {

// Paper bins in the order of QPrinter::PaperSource, from OnlyOne to
// FormSource; the platform has no code for Qt's CustomSource.
constexpr int16_t kBinCodes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15};
constexpr int kBinCount = static_cast<int>(sizeof(kBinCodes) / sizeof(kBinCodes[0]));

constexpr int16_t kMonochrome = 1;
constexpr int16_t kColour = 2;
constexpr int16_t kSimplex = 1;
constexpr int16_t kDuplexLongEdge = 2;
constexpr int16_t kDuplexShortEdge = 3;

int32_t TenthsOfMm(double mm)
{
    return static_cast<int32_t>(std::lround(mm * 10.0));
}

// The paper as the printer describes it, turned upright.
QSizeF PaperMm(const QPrinter& printer)
{
    return printer.pageLayout().pageSize().size(QPageSize::Millimeter);
}

bool SetPaperMm(QPrinter& printer, const QSizeF& mm)
{
    if (!(mm.width() > 0 && mm.height() > 0)) return false;
    const QPageSize size(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return size.isValid() && printer.setPageSize(size);
}

// The printer device's own limits; a printer that prints to a file has none.
template <typename T>
bool DeviceAccepts(const QList<T>& supported, T value)
{
    return supported.isEmpty() || supported.contains(value);
}

// Sizes from the device carry its own names: compare the paper only.
bool DeviceHasPaper(const QPrinterInfo& device, const QPageSize& size)
{
    const QList<QPageSize> supported = device.supportedPageSizes();
    if (supported.isEmpty()) return true;
    for (const QPageSize& s : supported)
        if (s.isEquivalentTo(size)) return true;
    return false;
}

std::optional<QPrinter::DuplexMode> DuplexOf(int32_t code)
{
    switch (code) {
    case kSimplex: return QPrinter::DuplexNone;
    case kDuplexLongEdge: return QPrinter::DuplexLongSide;
    case kDuplexShortEdge: return QPrinter::DuplexShortSide;
    default: return std::nullopt;
    }
}

void ApplyKnownValues(QPrinter& printer, const PrinterSetup& setup)
{
    if (setup.dmFields & DM_PAPERSIZE) {
        if (setup.dmPaperSize == kUserPaperSize) {
            if ((setup.dmFields & DM_PAPERWIDTH) && (setup.dmFields & DM_PAPERLENGTH))
                SetPaperMm(printer, QSizeF(setup.dmPaperWidth / 10.0, setup.dmPaperLength / 10.0));
        } else {
            WriteQtPrinterValue(printer, PrinterValue::PaperSize, setup.dmPaperSize);
        }
    }
    const struct {
        uint32_t bit;
        PrinterValue which;
        int16_t value;
    } rest[] = {
        {DM_ORIENTATION, PrinterValue::Orientation, setup.dmOrientation},
        {DM_DEFAULTSOURCE, PrinterValue::PaperBin, setup.dmDefaultSource},
        {DM_PRINTQUALITY, PrinterValue::PrintQuality, setup.dmPrintQuality},
        {DM_COLOR, PrinterValue::ColorMode, setup.dmColor},
        {DM_DUPLEX, PrinterValue::Duplex, setup.dmDuplex},
        {DM_COPIES, PrinterValue::Copies, setup.dmCopies},
        {DM_COLLATE, PrinterValue::Collate, setup.dmCollate},
    };
    for (const auto& r : rest)
        if (setup.dmFields & r.bit) WriteQtPrinterValue(printer, r.which, r.value);
}

// The document written to `path` with every write checked, and checked again
// on disk; a cut file does not stay behind.
void WriteWhole(const QString& path, const QByteArray& bytes)
{
    // Qt falls back to a file printer with no file when no printer is installed.
    if (path.isEmpty()) throw model::Refusal(kNoPrinterText);
    const std::string name = QFile::encodeName(path).toStdString();
    const auto failure = [&](int err, const std::string& what) {
        return model::WriteFailure(err, "print: " + what + " \"" + name + "\": " + std::strerror(err), name);
    };
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) throw failure(errno, "cannot open");
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    int err = 0;
    std::size_t done = 0;
    while (done < static_cast<std::size_t>(bytes.size()) && err == 0) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size()) - done);
        if (n > 0) done += static_cast<std::size_t>(n);
        else if (n < 0 && errno != EINTR) err = errno;
        else if (n == 0) err = EIO;
    }
    if (err == 0 && regular && ::fsync(fd) != 0) err = errno;
    if (err == 0 && regular && (::fstat(fd, &st) != 0 || st.st_size != static_cast<off_t>(bytes.size())))
        err = EIO;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0) return;
    if (regular) ::unlink(name.c_str());
    throw failure(err, "cannot write the whole document to");
}

std::string JobTitle(const QPrinter& printer)
{
    const QString name = printer.docName();
    return name.isEmpty() ? std::string("SRC_Okv") : name.toStdString();
}

// The print server's name of a paper code of the pages.
const char* MediaOf(int32_t paperSize)
{
    switch (paperSize) {
    case 1: return "na_letter_8.5x11in";
    case 5: return "na_legal_8.5x14in";
    case 8: return "iso_a3_297x420mm";
    case 11: return "iso_a5_148x210mm";
    case 12: return "jis_b4_257x364mm";
    case 13: return "jis_b5_182x257mm";
    default: return "iso_a4_210x297mm";  // the paper the pages are laid out on for any other code
    }
}

// What the user chose in the set-up dialog for the jobs of the program's
// one printer, as the print server's job attributes.
PrintOptions& DialogJobOptions()
{
    static PrintOptions options;
    return options;
}

void Put(PrintOptions& options, const std::string& key, const std::string& value)
{
    for (auto& [k, v] : options)
        if (k == key) {
            v = value;
            return;
        }
    options.emplace_back(key, value);
}

void Erase(PrintOptions& options, const std::string& key)
{
    std::erase_if(options, [&key](const auto& o) { return o.first == key; });
}

// What the job asks of the print server: the paper and orientation its
// pages are drawn for, so that no queue scales them to a paper of its own,
// and what the user chose in the set-up dialog. Everything else is left to
// the queue and its instance.
PrintOptions JobOptions(const vbqt::PrintControl& document)
{
    PrintOptions options;
    const vbqt::RecordedPage& first = document.pages().front();
    options.emplace_back("media", MediaOf(first.paperSize));
    options.emplace_back("orientation-requested", first.orientation == 2 ? "4" : "3");
    for (const auto& option : DialogJobOptions()) options.push_back(option);
    return options;
}

// The job attributes Qt's own print engine keeps for what its dialog chose
// beyond the printer's values (pages per sheet, their order, page set).
constexpr auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

std::map<std::string, std::string> CupsOptionsOf(QPrinter& printer)
{
    std::map<std::string, std::string> options;
    if (printer.outputFormat() != QPrinter::NativeFormat || !printer.printEngine()) return options;
    const QStringList list = printer.printEngine()->property(kCupsOptions).toStringList();
    for (qsizetype i = 0; i + 1 < list.size(); i += 2) options[list[i].toStdString()] = list[i + 1].toStdString();
    return options;
}

// The dialog's own controls for what reaches the jobs, as they stand.
struct Shown {
    int copies = 1;
    bool collate = false;
    const char* sides = nullptr;
    const char* colour = nullptr;
};

Shown ShownBy(const QWidget& dialog)
{
    Shown shown;
    const auto on = [&dialog](const char* name) {
        const auto* b = dialog.findChild<const QAbstractButton*>(name);
        return b && b->isChecked();
    };
    if (const auto* copies = dialog.findChild<const QSpinBox*>("copies")) shown.copies = copies->value();
    shown.collate = on("collate");
    shown.sides = on("duplexLong")    ? "two-sided-long-edge"
                  : on("duplexShort") ? "two-sided-short-edge"
                  : on("noDuplex")    ? "one-sided"
                                      : nullptr;
    shown.colour = on("grayscale") ? "monochrome" : on("color") ? "color" : nullptr;
    return shown;
}

// The jobs' attributes after the dialog: what the user changed there over
// what was chosen before; the choices of Qt's engine (pages per sheet,
// order) as they differ from those of the queue untouched.
PrintOptions ChosenJobOptions(QPrinter& chosen, const Shown& before, const Shown& after,
                              const PrintOptions& earlier)
{
    PrintOptions options = earlier;
    if (after.copies != before.copies || after.collate != before.collate) {
        Put(options, "copies", std::to_string(after.copies));
        Put(options, "multiple-document-handling", after.collate ? "separate-documents-collated-copies"
                                                                  : "separate-documents-uncollated-copies");
    }
    if (after.sides && (!before.sides || std::strcmp(after.sides, before.sides) != 0))
        Put(options, "sides", after.sides);
    if (after.colour && (!before.colour || std::strcmp(after.colour, before.colour) != 0))
        Put(options, "print-color-mode", after.colour);

    QPrinter untouched(QPrinter::HighResolution);
    untouched.setPrinterName(chosen.printerName());
    const auto defaults = CupsOptionsOf(untouched);
    const auto now = CupsOptionsOf(chosen);
    for (const auto& [key, value] : defaults) Erase(options, key);
    for (const auto& [key, value] : now) Erase(options, key);
    for (const auto& [key, value] : now) {
        const auto it = defaults.find(key);
        if (it == defaults.end() || it->second != value) options.emplace_back(key, value);
    }
    Erase(options, "outputorder");
    if (chosen.pageOrder() == QPrinter::LastPageFirst) options.emplace_back("outputorder", "reverse");
    return options;
}

// The set-up dialog in the program's language, showing only what reaches
// the jobs: no page range (a set-up has no document to pick pages of) and
// no margins (the pages are printed at full size).
void FitSetupDialog(QWidget& dialog)
{
    const auto text = [&dialog](const char* name, const char* caption) {
        if (auto* w = dialog.findChild<QAbstractButton*>(name)) w->setText(QString::fromUtf8(caption));
    };
    if (auto* group = dialog.findChild<QGroupBox*>("duplex")) group->setTitle(QStringLiteral("両面印刷"));
    text("noDuplex", "片面");
    text("duplexLong", "両面 (長辺綴じ)");
    text("duplexShort", "両面 (短辺綴じ)");
    if (auto* range = dialog.findChild<QWidget*>("gbPrintRange")) range->hide();
    if (auto* margin = dialog.findChild<QWidget*>("topMargin")) margin->parentWidget()->hide();
    // The printer description's own options.
    for (auto* tabs : dialog.findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == QLatin1String("Advanced")) tabs->setTabText(i, QStringLiteral("詳細設定"));
}

// Whether `w` is `dialog` or one of the windows it opened.
bool OpenedBy(const QWidget* w, const QWidget& dialog)
{
    for (; w; w = w->parentWidget())
        if (w == &dialog) return true;
    return false;
}

// Fits every window the set-up dialog opens (its properties) as it is
// shown, and notes what the dialog showed when it opened.
class SetupDialogFitter : public QObject {
public:
    explicit SetupDialogFitter(QWidget& dialog) : dialog_(dialog) { qApp->installEventFilter(this); }
    ~SetupDialogFitter() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            auto* w = qobject_cast<QWidget*>(watched);
            if (w && w->isWindow() && OpenedBy(w, dialog_)) FitSetupDialog(*w);
            if (w == &dialog_ && !opened_) opened_ = ShownBy(dialog_);
        }
        return false;
    }
    Shown opened() const { return opened_.value_or(ShownBy(dialog_)); }

private:
    QWidget& dialog_;
    std::optional<Shown> opened_;
};

}  // namespace

QPrinter& CurrentPrinter()
{
    // Made on first use, when the application exists, and kept to the end:
    // destroying it after the application would reach a platform gone.
    static QPrinter* printer = new QPrinter(QPrinter::HighResolution);
    return *printer;
}

std::optional<int32_t> ReadQtPrinterValue(const QPrinter& printer, PrinterValue which)
{
    switch (which) {
    case PrinterValue::PaperSize: {
        const QPageSize size = printer.pageLayout().pageSize();
        if (!size.isValid()) return std::nullopt;
        // Qt's sizes without a platform code read as user-defined.
        const int code = size.windowsId();
        return code > 0 ? code : kUserPaperSize;
    }
    case PrinterValue::Orientation:
        return printer.pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
    case PrinterValue::PaperBin: {
        const int source = static_cast<int>(printer.paperSource());
        if (source < 0 || source >= kBinCount) return std::nullopt;
        return kBinCodes[source];
    }
    case PrinterValue::PrintQuality: {
        const int dpi = printer.resolution();
        if (dpi <= 0) return std::nullopt;
        return dpi;
    }
    case PrinterValue::ColorMode:
        return printer.colorMode() == QPrinter::Color ? kColour : kMonochrome;
    case PrinterValue::Duplex:
        switch (printer.duplex()) {
        case QPrinter::DuplexNone: return kSimplex;
        case QPrinter::DuplexLongSide: return kDuplexLongEdge;
        case QPrinter::DuplexShortSide: return kDuplexShortEdge;
        default: return std::nullopt;  // left to the device: no code for it
        }
    case PrinterValue::Scale:
        return std::nullopt;  // Qt printers have no zoom
    case PrinterValue::PageWidth: {
        const QSizeF mm = PaperMm(printer);
        if (!(mm.width() > 0)) return std::nullopt;
        return TenthsOfMm(mm.width());
    }
    case PrinterValue::PageHeight: {
        const QSizeF mm = PaperMm(printer);
        if (!(mm.height() > 0)) return std::nullopt;
        return TenthsOfMm(mm.height());
    }
    case PrinterValue::Copies:
        return printer.copyCount();
    case PrinterValue::Collate:
        return printer.collateCopies() ? 1 : 0;
    }
    return std::nullopt;
}

bool WriteQtPrinterValue(QPrinter& printer, PrinterValue which, int32_t value)
{
    // The device is looked up among the platform's printers only where its
    // capabilities decide.
    switch (which) {
    case PrinterValue::PaperSize: {
        // The user-defined size keeps the paper's dimensions until the width
        // and height are set.
        if (value == kUserPaperSize) return PaperMm(printer).isValid();
        const QPageSize::PageSizeId id = QPageSize::id(static_cast<int>(value));
        if (value <= 0 || id == QPageSize::Custom) return false;
        const QPageSize size(id);
        const QPrinterInfo device(printer);
        if (!device.isNull() && !DeviceHasPaper(device, size)) return false;
        return printer.setPageSize(size) && printer.pageLayout().pageSize().id() == id;
    }
    case PrinterValue::Orientation:
        if (value != 1 && value != 2) return false;
        return printer.setPageOrientation(value == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    case PrinterValue::PaperBin:
        // Qt lists a printer's bins on no platform but one, so any bin that
        // has a code is taken.
        for (int source = 0; source < kBinCount; ++source) {
            if (kBinCodes[source] != value) continue;
            const auto bin = static_cast<QPrinter::PaperSource>(source);
            printer.setPaperSource(bin);
            return printer.paperSource() == bin;
        }
        return false;
    case PrinterValue::PrintQuality:
        // Only dots per inch; the quality classes have no Qt counterpart.
        if (value <= 0 || !DeviceAccepts(printer.supportedResolutions(), static_cast<int>(value)))
            return false;
        printer.setResolution(static_cast<int>(value));
        return printer.resolution() == value;
    case PrinterValue::ColorMode: {
        if (value != kMonochrome && value != kColour) return false;
        const auto mode = value == kColour ? QPrinter::Color : QPrinter::GrayScale;
        const QPrinterInfo device(printer);
        if (!device.isNull() && !DeviceAccepts(device.supportedColorModes(), mode)) return false;
        printer.setColorMode(mode);
        return printer.colorMode() == mode;
    }
    case PrinterValue::Duplex: {
        const auto mode = DuplexOf(value);
        const QPrinterInfo device(printer);
        if (!mode || (!device.isNull() && !DeviceAccepts(device.supportedDuplexModes(), *mode)))
            return false;
        printer.setDuplex(*mode);
        return printer.duplex() == *mode;
    }
    case PrinterValue::Scale:
        return false;
    case PrinterValue::PageWidth:
        return SetPaperMm(printer, QSizeF(value / 10.0, PaperMm(printer).height()));
    case PrinterValue::PageHeight:
        return SetPaperMm(printer, QSizeF(PaperMm(printer).width(), value / 10.0));
    case PrinterValue::Copies:
        if (value < 1) return false;
        printer.setCopyCount(static_cast<int>(value));
        return printer.copyCount() == value;
    case PrinterValue::Collate:
        if (value != 0 && value != 1) return false;
        printer.setCollateCopies(value == 1);
        return true;
    }
    return false;
}

QtPrinterBackend::QtPrinterBackend() = default;

QtPrinterBackend::QtPrinterBackend(QPrinter& printer) : printer_(&printer) {}

void QtPrinterBackend::CheckServer()
{
    CheckPrintServer();
}

QPrinter& QtPrinterBackend::Printer()
{
    // Even making the printer asks the print server for its default queue.
    CheckServer();
    return printer_ ? *printer_ : CurrentPrinter();
}

bool QtPrinterBackend::HasPrinter()
{
    // With no printer installed Qt falls back to writing PDF files.
    const QPrinter& printer = Printer();
    return printer.outputFormat() == QPrinter::NativeFormat && !printer.printerName().isEmpty();
}

std::vector<std::string> QtPrinterBackend::InstalledPrinters()
{
    CheckServer();
    std::vector<std::string> names;
    for (const QString& name : QPrinterInfo::availablePrinterNames()) names.push_back(name.toStdString());
    return names;
}

std::optional<std::string> QtPrinterBackend::DeviceName()
{
    if (!HasPrinter()) return std::nullopt;
    return Printer().printerName().toStdString();
}

bool QtPrinterBackend::SelectPrinter(const std::string& deviceName)
{
    QPrinter& printer = Printer();
    const QString name = QString::fromStdString(deviceName);
    if (QPrinterInfo::printerInfo(name).isNull()) return false;
    printer.setPrinterName(name);
    return HasPrinter() && printer.printerName() == name;
}

std::optional<std::string> QtPrinterBackend::DefaultPrinter()
{
    std::string name = DefaultQueue();
    if (name.empty()) return std::nullopt;
    return name;
}

std::optional<std::string> QtPrinterBackend::DriverName()
{
    if (!HasPrinter()) return std::nullopt;
    const QString model = QPrinterInfo(Printer()).makeAndModel();
    if (model.isEmpty()) return std::nullopt;
    return model.toStdString();
}

std::optional<std::string> QtPrinterBackend::Port()
{
    // Qt does not tell where a printer is connected.
    return std::nullopt;
}

std::optional<int32_t> QtPrinterBackend::Value(PrinterValue which)
{
    if (!HasPrinter()) return std::nullopt;
    return ReadQtPrinterValue(Printer(), which);
}

bool QtPrinterBackend::setValue(PrinterValue which, int32_t value)
{
    if (!HasPrinter()) return false;
    return WriteQtPrinterValue(Printer(), which, value);
}

void QtPrinterBackend::setJobOptions(const PrintOptions& options)
{
    DialogJobOptions() = options;
}

std::optional<PrinterSetup> QtPrinterBackend::ShowSetupDialog(const PrinterSetup& setup, uint32_t flags,
                                                              QWidget* owner)
{
    // The dialog works on a printer of its own, so cancelling changes nothing.
    QPrinter work(QPrinter::HighResolution);
    const QString name = QString::fromStdString(setup.deviceName);
    if (!QPrinterInfo::printerInfo(name).isNull()) work.setPrinterName(name);
    ApplyKnownValues(work, setup);

    QPrintDialog dialog(&work, owner);
    // The setup form chooses a printer, its paper and how the jobs print
    // (copies, sides, colour, pages per sheet); no pages and no file.
    if (flags & PD_PRINTSETUP) {
        dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintCollateCopies);
        // It prints nothing: its confirm button says so.
        if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
            if (auto* ok = buttons->button(QDialogButtonBox::Ok)) ok->setText(QStringLiteral("決定"));
    }
    SetupDialogFitter fitter(dialog);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;

    QtPrinterBackend chosen(work);
    PrinterSetup result = ReadPrinterSetup(chosen);
    result.jobOptions = ChosenJobOptions(work, fitter.opened(), ShownBy(dialog), DialogJobOptions());
    return result;
}

void QtPrinterBackend::PrintDocument(const vbqt::PrintControl& document)
{
    if (document.PageCount() == 0) return;  // nothing to print
    QPrinter& printer = Printer();
    // The pages are made in memory, where no full or missing temporary folder
    // can cut them and a killed run leaves nothing behind; in the colours the
    // preview shows (grey chosen in the set-up goes with the job).
    const QByteArray pdf = document.pdf(printer.resolution() > 0 ? printer.resolution() : 1200);
    if (pdf.isEmpty())
        throw model::Failure(model::FailureKind::OutOfMemory, "print: the pages could not be made in memory");
    if (!HasPrinter()) {
        // Qt's file printer: the file written whole is the whole answer.
        WriteWhole(printer.outputFileName(), pdf);
        return;
    }
    // Qt's own print server engine drops the server's answers: a queue that
    // refuses the job, or a server that stops in the middle of it, looks
    // like one that printed it. The server's library sends it and tells.
    SubmitPrintJob(printer.printerName().toStdString(),
                   std::string_view(pdf.constData(), static_cast<std::size_t>(pdf.size())), JobTitle(printer),
                   JobOptions(document));
}

}  // namespace reports
