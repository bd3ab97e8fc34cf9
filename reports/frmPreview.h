// The print preview: shows the document a printing window builds and can
// print it. The owner sets itself and its mode, then opens the window modal;
// the window has the owner build the document on the window's own page
// control, so that preview and print are the same pages. A long document is
// shown from its first pages while the rest are made; the preview control
// shows the pages, their number and count, and turns and zooms them.
#pragma once

#include "platform/qt/preview_control.h"
#include "platform/qt/print_control.h"
#include "printing/print_command.h"

#include <QDialog>

#include <memory>
#include <string>

class QLabel;
class QPushButton;
class QTimer;

namespace reports {

class IPrintForm;
class PrintRun;

class frmPreview : public QDialog {
    Q_OBJECT
public:
    explicit frmPreview(QWidget* owner = nullptr);
    ~frmPreview() override;

    // Set both before the window loads. The owner is not owned.
    IPrintForm* prpPrintForm() const { return printForm_; }
    void setprpPrintForm(IPrintForm* form) { printForm_ = form; }
    int prpPrintMode() const { return printMode_; }
    void setprpPrintMode(int mode) { printMode_ = mode; }

    // Loads the window: the saved place, state and size (the state applied
    // when it shows), A4 portrait on the page control, then the owner's
    // document: whole when it is short, else its first pages, the rest made
    // while the window shows. exec() and the first show
    // load a window that is not loaded; closing unloads it, so showing it
    // again loads it anew. When the owner fails, the failure is shown in a
    // message, the load returns false and exec() returns Rejected without
    // showing the window.
    bool Form_Load();
    bool IsLoaded() const { return loaded_; }
    // The owner's pages are still being made.
    bool IsMaking() const;
    int exec() override;
    void setVisible(bool visible) override;
    void done(int r) override;

    // Lays the controls out on the window's inner area; nothing while the
    // window is minimised.
    void Form_Resize();
    // Prints the held document on the program's current printer, once the
    // rest of it is made (under the wait window, which offers 中止).
    void cmdPrint_Click();
    void cmdEnd_Click();

    // The page control VSPrinter1 shows.
    vbqt::PrintControl& PageControl() { return document_; }
    const vbqt::PrintControl& PageControl() const { return document_; }

    vbqt::PreviewControl* VSPrinter1 = nullptr;
    // Over the preview when the document has no pages: why.
    QLabel* lblNoPages = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdEnd = nullptr;
    // The word after a print, left of the buttons (dlgkit::WordPlace).
    QLabel* noticeWord = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ApplySavedPlace();
    void Form_Unload();
    // The next pages of the owner's document, from the event loop.
    void MakeMore();
    // The owner's document is ended.
    void Made();
    void StopMaking();

    IPrintForm* printForm_ = nullptr;
    int printMode_ = 0;
    bool loaded_ = false;
    bool whole_ = true;  // the owner drew its whole document
    std::string emptyText_ = printing::kNothingToPrintText;
    vbqt::PrintControl document_;
    // The owner's document while it is made.
    std::unique_ptr<PrintRun> run_;
    QTimer* making_ = nullptr;
    bool stepping_ = false;
};

}  // namespace reports
