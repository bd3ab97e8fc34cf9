// The printer set-up dialog: the printer, and how its jobs print (copies,
// collation, sides, colour, pages per sheet, order). It shows each printer
// with what its jobs get when nothing is chosen (the queue's defaults with
// the user's own options for it), and what it shows is what the jobs get:
// a choice that differs from those goes with every job as a job attribute.
// The paper is not chosen: every report prints on A4 portrait, and the
// dialog says so. Its answer is a PrinterSetup as the platform's dialog
// would give it. It asks nothing of the print server: the list it is given
// was asked before it opened.
#pragma once

#include "reports/print_server.h"
#include "reports/printers.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace reports {

class PrinterSetupDialog : public QDialog {
    Q_OBJECT
public:
    // Opens on setup.deviceName (else the default printer, else the first),
    // with setup's values and `chosen` (the job attributes chosen before for
    // that printer) where it is that printer.
    PrinterSetupDialog(const PrinterList& list, const PrinterSetup& setup, const PrintOptions& chosen,
                       uint32_t flags, QWidget* owner = nullptr);

    // What the dialog shows, as the platform's dialog answers it.
    PrinterSetup Result() const;
    // The job attributes that differ from what the shown printer's jobs get
    // when nothing is chosen.
    PrintOptions JobOptions() const;

    QComboBox* printers = nullptr;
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
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    const PrinterInfo* Shown() const;
    void Show(const PrinterInfo& p, bool withSetup);

    const PrinterList& list_;
    PrinterSetup setup_;
    PrintOptions chosen_;
};

}  // namespace reports
