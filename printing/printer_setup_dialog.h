// The printer set-up dialog: the printer, and how its jobs print (copies,
// collation, sides, colour, pages per sheet and their order, and the
// printer's own settings: paper source, paper type, output tray, quality,
// finishing, the options of its description). It opens at once with the
// printers known so far and the PDF file; the print server's printers and
// those announced on the network fill the list as they are found, on
// workers of their own, so the window never waits. The list shows each
// printer's description, location and state with the server's own reason,
// in reading order, the default one marked. A printer chosen shows what its
// jobs get when nothing is chosen (its defaults with the user's own options
// over them) once the server told what it takes; what the user changes from
// that goes with its jobs. The paper is not chosen: every report prints on
// A4 portrait. Its answer is a PrinterSetup as the platform's dialog would
// give it.
#pragma once

#include "printing/destinations.h"
#include "printing/options.h"
#include "printing/printers.h"

#include <QDialog>

#include <chrono>

#include <map>
#include <memory>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTreeWidget;
class QWidget;

namespace printing {

class CupsPrinterBackend;

class PrinterSetupDialog : public QDialog {
    Q_OBJECT
public:
    // Opens on setup.deviceName (else the default printer, else the first)
    // with `chosen` (what was chosen before for that printer). What it finds
    // and loads goes to `backend` as well.
    PrinterSetupDialog(CupsPrinterBackend& backend, const DestinationList& known, const PrinterSetup& setup,
                       const Options& chosen, QWidget* owner = nullptr);
    ~PrinterSetupDialog() override;
    // Where it is closed, its frame's place is the next one's in this run.
    void done(int result) override;

    // What the dialog shows, as the platform's dialog answers it; no device
    // name while no printer is shown (the one set up stays).
    PrinterSetup Result() const;
    // The job options that differ from what the shown printer's jobs get
    // when nothing is chosen.
    Options JobOptions() const;
    // The printer shown; empty while none is.
    std::string ShownPrinter() const;
    // Still looking for printers (the server's list or the network's).
    bool Searching() const;
    // The print server answered the search, or failed to.
    bool ServerAnswered() const { return !serverSearching_; }
    // The shown printer's settings are being asked for.
    bool Loading() const;
    // Asks the printers' states again now, unless an ask is under way; the
    // dialog does so every kStateRefresh while it is open.
    void Refresh();
    // The states are being asked again.
    bool Refreshing() const { return refreshTalk_ != nullptr; }

    // How often the printers' states are asked again while it is open.
    static constexpr std::chrono::seconds kStateRefresh{3};

    QTreeWidget* printers = nullptr;
    QLabel* searchStatus = nullptr;
    QLabel* status = nullptr;
    QLabel* type = nullptr;
    QLabel* location = nullptr;
    QLabel* comment = nullptr;
    QLabel* paper = nullptr;
    QLabel* paperNote = nullptr;
    QSpinBox* copies = nullptr;
    QCheckBox* collate = nullptr;
    QWidget* duplex = nullptr;
    QRadioButton* noDuplex = nullptr;
    QRadioButton* duplexLong = nullptr;
    QRadioButton* duplexShort = nullptr;
    QWidget* colorMode = nullptr;
    QRadioButton* color = nullptr;
    QRadioButton* grayscale = nullptr;
    QComboBox* pagesPerSheet = nullptr;
    QCheckBox* reverse = nullptr;
    QLabel* detailsStatus = nullptr;
    QWidget* settingsBox = nullptr;  // the printer's own settings, a combo box each ("setting:NAME")
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    struct Mail;
    void ServerListed(DestinationList list);
    void ServerFailed(const std::string& text);
    void NetworkFound(Destination d);
    void NetworkDone();
    void Refreshed(DestinationList list);
    void StatesRead(std::vector<QueueState> states);
    void ShowStates();
    void RefreshFailed(const std::string& text, const std::string& technical);
    DestinationList Listed() const;
    void Rebuild();
    void SaySearch();
    void ShowChosen();
    void Show(const Destination* d);
    void Fill(const Destination& d, const PrinterDetails& details, const Options& over);
    void DetailsLoaded(PrinterDetails details);
    void DetailsFailed(const std::string& printer, const std::string& text);
    void ClearSettings();
    void GrowToContents();
    void GrowNow();
    void EnableJobControls(bool on);
    const Destination* Find(const std::string& name) const;
    const PrinterDetails* DetailsOf(const std::string& name) const;

    CupsPrinterBackend& backend_;
    std::vector<Destination> server_;
    std::vector<Destination> network_;
    std::string defaultName_;
    bool defaultNotForUser_ = false;
    std::string openOn_;
    Options openChosen_;
    bool openDone_ = false;
    bool growing_ = false;  // a grow waits for the window's place
    bool userChose_ = false;  // the user chose in the list
    bool serverSearching_ = true;
    bool networkSearching_ = true;
    std::string serverFailure_;
    std::map<std::string, PrinterDetails> details_;
    std::string loading_;  // the printer being asked for
    std::shared_ptr<Conversation> loadingTalk_;  // its conversation
    std::string shown_;
    QFormLayout* settingsForm_ = nullptr;
    std::shared_ptr<Mail> mail_;
    std::unique_ptr<DestinationSearch> search_;
    std::shared_ptr<Conversation> refreshTalk_;  // the states asked again; null between asks
    // The next refresh asks the whole list: the one shown is not the
    // server's (none came yet), or its queues or default changed.
    bool wholeList_ = true;
    std::string serverDefault_;  // the server's own default as the list gave it
};

}  // namespace printing
