// The printer choice and the remembered printer, on installed printers of
// the tests' own and on the print server's library where no server runs.
#include "printing/printers.h"

#include "printing/conversation.h"
#include "printing/pdf_file.h"
#include "printing/printer_setup_dialog.h"

#include "model/failure.h"
#include "tests/platform/qt/test_screens.h"
#include "tests/platform/ui/scripted_ui.h"
#include "tests/printing/fake_printers.h"
#include "tests/printing/setup_driver.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// Points in failures, as x,y.
inline void PrintTo(const QPoint& p, std::ostream* os) { *os << p.x() << "," << p.y(); }

namespace {

using namespace printing;
using printing::testing::FakePrinter;
using printing::testing::FakePrinterBackend;
using ui::testing::ScopedUi;
using ui::testing::ScriptedUi;
using V = PrinterValue;

// The message strings below are compared whole against what the code under test shows, so any
// change to its texts must be made here as well.
const std::string kTitle = "プリンタの設定";
const std::string kBadPaper = "指定された用紙サイズが不正です";
const std::string kPlotterName = "設計室 大判カラープロッタ 二号機 ロール紙914mm幅対応モデル";  // 33 characters

FakePrinter OfficeLaser()
{
    return {"Office Laser",
            "LaserDrv",
            "USB001",
            {{V::PaperSize, 9}, {V::Orientation, 1}, {V::PaperBin, 7}, {V::PrintQuality, 600},
             {V::ColorMode, 1}, {V::Duplex, 1}, {V::Scale, 100}, {V::PageWidth, 2100}, {V::PageHeight, 2970}},
            {{V::PaperSize, {1, 9, 11}}, {V::Orientation, {1, 2}}, {V::PaperBin, {1, 7}}, {V::ColorMode, {1}}}};
}

// On a user-defined roll; it reports neither a duplex mode nor a paper bin.
FakePrinter Plotter()
{
    return {kPlotterName,
            "PlotDrv",
            "LPT1:",
            {{V::PaperSize, 256}, {V::PageWidth, 9140}, {V::PageHeight, 12000}, {V::Orientation, 2},
             {V::PrintQuality, 300}, {V::ColorMode, 2}, {V::Scale, 100}},
            {{V::PaperSize, {8, 256}}}};
}

// Gives a paper size only.
FakePrinter Mute()
{
    return {"Mute", std::nullopt, std::nullopt, {{V::PaperSize, 9}}, {{V::PaperSize, {9}}}};
}

// Turns a braced list into a vector so EXPECT_EQ can compare it, in order, with the writes the
// backend recorded.
std::vector<std::pair<V, int32_t>> Writes(std::initializer_list<std::pair<V, int32_t>> w) { return w; }

class Printers : public ::testing::Test {
protected:
    // The saved printer and paper live in globals that outlast a single test, so each test starts
    // from an empty name and zeros.
    void SetUp() override
    {
        gSavedDeviceName.clear();
        gSavedPaperSize = gSavedOrientation = gSavedPaperBin = 0;
        auto backend = std::make_unique<FakePrinterBackend>();
        // The raw pointer is taken before ownership moves into SetPrinterBackend. It stays usable
        // until TearDown installs nullptr in its place.
        fake = backend.get();
        fake->printers = {OfficeLaser(), Plotter(), Mute()};
        fake->current = 0;
        SetPrinterBackend(std::move(backend));
    }
    void TearDown() override { SetPrinterBackend(nullptr); }

    // The dialog's next answer: what it was opened with, changed by `edit`.
    template <typename Edit>
    void AnswerDialog(Edit edit)
    {
        fake->dialogAnswers.push_back([edit](const PrinterSetup& in) -> std::optional<PrinterSetup> {
            PrinterSetup out = in;
            edit(out);
            return out;
        });
    }
    // at() throws when the current printer has no value of that kind, so a missing value fails the
    // test instead of reading as 0.
    int32_t Current(V which) { return fake->Current().values.at(which); }

    ScriptedUi user;
    // Declared after user because it is built from user; members are built in declaration order
    // and destroyed in reverse, so user outlives it. The tests read shown messages from
    // user.messages.
    ScopedUi scoped{user};
    FakePrinterBackend* fake = nullptr;
};

// --- The setup the dialog is opened with ---

TEST_F(Printers, SetupCarriesEveryValueThePrinterGives)
{
    const PrinterSetup s = ReadPrinterSetup(*fake);
    EXPECT_EQ(s.dmDeviceName, "Office Laser" + std::string(20, ' '));
    // There is one bit for each value present. PageWidth and PageHeight are reported, but
    // DM_PAPERWIDTH and DM_PAPERLENGTH stay clear because size 9 is not the user-defined 256.
    EXPECT_EQ(s.dmFields, DM_PAPERSIZE | DM_DEFAULTSOURCE | DM_PRINTQUALITY | DM_COLOR | DM_DUPLEX |
                              DM_ORIENTATION | DM_SCALE);
    EXPECT_EQ(s.dmPaperSize, 9);
    // Width and length go only with the user-defined size.
    EXPECT_EQ(s.dmPaperWidth, 0);
    EXPECT_EQ(s.dmPaperLength, 0);
    EXPECT_EQ(s.dmDefaultSource, 7);
    EXPECT_EQ(s.dmPrintQuality, 600);
    EXPECT_EQ(s.dmColor, 1);
    EXPECT_EQ(s.dmDuplex, 1);
    EXPECT_EQ(s.dmOrientation, 1);
    EXPECT_EQ(s.dmScale, 100);
    EXPECT_EQ(s.driverName, "LaserDrv");
    EXPECT_EQ(s.deviceName, "Office Laser");
    EXPECT_EQ(s.port, "USB001");
}

TEST_F(Printers, SetupLeavesOutWhatThePrinterCannotGive)
{
    fake->current = 1;
    PrinterSetup s = ReadPrinterSetup(*fake);
    // Width and length bits are set because the size is 256; the duplex and paper-bin bits are not
    // set, since the Plotter reports neither.
    EXPECT_EQ(s.dmFields, DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH | DM_PRINTQUALITY | DM_COLOR |
                              DM_ORIENTATION | DM_SCALE);
    EXPECT_EQ(s.dmDuplex, 0);
    EXPECT_EQ(s.dmDefaultSource, 0);
    EXPECT_EQ(s.dmPaperSize, 256);
    EXPECT_EQ(s.dmPaperWidth, 9140);
    EXPECT_EQ(s.dmPaperLength, 12000);
    // The name is cut in characters, not bytes; the name list keeps it whole.
    EXPECT_EQ(s.dmDeviceName, "設計室 大判カラープロッタ 二号機 ロール紙914mm幅対応モデ");
    EXPECT_EQ(s.deviceName, kPlotterName);

    fake->current = 2;
    fake->Current().values[V::PrintQuality] = 40000;  // does not fit the field
    s = ReadPrinterSetup(*fake);
    EXPECT_EQ(s.dmFields, DM_PAPERSIZE);
    EXPECT_EQ(s.dmPrintQuality, 0);
    EXPECT_EQ(s.driverName, "");
    EXPECT_EQ(s.port, "");

    // A paper size that cannot be read still goes with its bit, as 0.
    fake->Current().values.erase(V::PaperSize);
    s = ReadPrinterSetup(*fake);
    EXPECT_EQ(s.dmFields, DM_PAPERSIZE);
    EXPECT_EQ(s.dmPaperSize, 0);
}

// --- The dialog ---

TEST_F(Printers, CancellingChangesNothing)
{
    // Saving while the Plotter is current and then switching to Office Laser keeps the saved
    // values apart from the current ones, so a cancel that touched either would show.
    fake->current = 1;
    SavePrinterSettings();
    fake->current = 0;

    // No answer is queued, so the dialog is cancelled and the call returns false.
    EXPECT_FALSE(ShowPrinterDialog(PD_PRINTSETUP, nullptr));

    ASSERT_EQ(fake->dialogOpenedWith.size(), 1u);
    EXPECT_EQ(fake->dialogOpenedWith[0].deviceName, "Office Laser");
    EXPECT_EQ(fake->CurrentName(), "Office Laser");
    EXPECT_TRUE(fake->writes.empty());
    EXPECT_EQ(gSavedDeviceName, kPlotterName);
    EXPECT_EQ(gSavedPaperSize, 256);
    EXPECT_EQ(gSavedOrientation, 2);
    // The Plotter has no paper bin, so 0 is what gets saved.
    EXPECT_EQ(gSavedPaperBin, 0);
    EXPECT_TRUE(user.messages.empty());
}

TEST_F(Printers, ConfirmedChoiceBecomesTheCurrentPrinter)
{
    auto owner = reinterpret_cast<QWidget*>(0x1234);
    AnswerDialog([](PrinterSetup& s) {
        s.deviceName = "OFFICE laser";
        s.dmPaperSize = 11;
        s.dmOrientation = 2;
        s.dmDefaultSource = 1;
        s.dmColor = 1;
        s.dmDuplex = 3;
        s.dmScale = 90;
    });
    fake->current = 2;

    EXPECT_TRUE(ShowPrinterDialog(PD_PRINTSETUP, owner));

    EXPECT_EQ(fake->dialogFlags, std::vector<uint32_t>{PD_PRINTSETUP});
    EXPECT_EQ(fake->dialogOwners, std::vector<QWidget*>{owner});
    EXPECT_EQ(fake->CurrentName(), "Office Laser");
    // Every value is written to the newly chosen printer, one by one in this order. Width and
    // length are not written because size 11 is not user-defined.
    EXPECT_EQ(fake->writes, Writes({{V::PaperSize, 11},
                                    {V::PaperBin, 1},
                                    {V::PrintQuality, 0},  // the Mute printer's setup had none
                                    {V::ColorMode, 1},
                                    {V::Duplex, 3},
                                    {V::Orientation, 2},
                                    {V::Scale, 90}}));
    EXPECT_EQ(Current(V::PaperSize), 11);
    EXPECT_EQ(Current(V::Orientation), 2);
    EXPECT_EQ(Current(V::Duplex), 3);
    EXPECT_EQ(Current(V::Scale), 90);
    EXPECT_EQ(Current(V::PrintQuality), 600);
    EXPECT_TRUE(user.messages.empty());
    // Only the callers remember the choice.
    EXPECT_EQ(gSavedDeviceName, "");
}

TEST_F(Printers, UnknownChosenNameKeepsTheCurrentPrinter)
{
    // The name list may hold more after the name's end.
    AnswerDialog([](PrinterSetup& s) {
        // Length 22 covers the 12-character name, the NUL, and the 9-character tail. Only the text
        // before the NUL counts, so the name matches Office Laser.
        s.deviceName = std::string("Office Laser\0Elsewhere", 22);
        s.dmOrientation = 2;
    });
    fake->current = 1;
    EXPECT_TRUE(ShowPrinterDialog(PD_PRINTSETUP, nullptr));
    EXPECT_EQ(fake->CurrentName(), "Office Laser");

    // An unknown name still returns true, but the current printer stays the Plotter.
    AnswerDialog([](PrinterSetup& s) { s.deviceName = "Office Laser 2"; });
    fake->current = 1;
    EXPECT_TRUE(ShowPrinterDialog(PD_PRINTSETUP, nullptr));
    EXPECT_EQ(fake->CurrentName(), kPlotterName);
}

TEST_F(Printers, UserDefinedSizeGoesThereAndBackInTenthsOfMillimetres)
{
    // The first pass answers with the setup unchanged, so the Plotter's width and length make the
    // round trip and are written straight after the paper size.
    fake->current = 1;
    AnswerDialog([](PrinterSetup&) {});
    EXPECT_TRUE(ShowPrinterDialog(PD_PRINTSETUP, nullptr));
    EXPECT_EQ(fake->dialogOpenedWith.at(0).dmPaperWidth, 9140);
    EXPECT_EQ(fake->dialogOpenedWith.at(0).dmPaperLength, 12000);
    EXPECT_EQ(fake->writes.at(0), std::make_pair(V::PaperSize, 256));
    EXPECT_EQ(fake->writes.at(1), std::make_pair(V::PageWidth, 9140));
    EXPECT_EQ(fake->writes.at(2), std::make_pair(V::PageHeight, 12000));

    // The dialog stays on the Plotter, so the new width and length replace the old ones while the
    // size remains 256.
    AnswerDialog([](PrinterSetup& s) {
        s.dmPaperWidth = 6100;
        s.dmPaperLength = 9000;
    });
    EXPECT_TRUE(ShowPrinterDialog(PD_PRINTSETUP, nullptr));
    EXPECT_EQ(Current(V::PaperSize), 256);
    EXPECT_EQ(Current(V::PageWidth), 6100);
    EXPECT_EQ(Current(V::PageHeight), 9000);
    EXPECT_TRUE(user.messages.empty());
}

TEST_F(Printers, RefusedPaperIsReportedAndTheRestStillApplied)
{
    struct Case {
        const char* what;
        int16_t paper, width, length;
    };
    // The first case is refused for the size itself. The second uses an accepted size but has no
    // width.
    for (const Case& c : {Case{"size the printer does not take", 8, 0, 0},
                          Case{"user-defined size without a width", 256, 0, 2970}}) {
        SCOPED_TRACE(c.what);
        user.messages.clear();
        fake->printers[0] = OfficeLaser();
        fake->printers[0].takes[V::PaperSize].insert(256);
        fake->current = 0;
        AnswerDialog([c](PrinterSetup& s) {
            s.dmPaperSize = c.paper;
            s.dmPaperWidth = c.width;
            s.dmPaperLength = c.length;
            s.dmOrientation = 2;
            s.dmDuplex = 2;
        });

        EXPECT_TRUE(ShowPrinterDialog(PD_PRINTSETUP, nullptr));

        // Exactly one message for the refused paper. Orientation and duplex still apply, and the
        // page width keeps 2100.
        ASSERT_EQ(user.messages.size(), 1u);
        EXPECT_EQ(user.messages[0].text, kBadPaper);
        EXPECT_EQ(user.messages[0].title, kTitle);
        EXPECT_EQ(Current(V::Orientation), 2);
        EXPECT_EQ(Current(V::Duplex), 2);
        EXPECT_EQ(Current(V::PageWidth), 2100);
    }
}

// --- Choosing by name ---

TEST_F(Printers, SelectByNameIgnoresLetterCaseAndAppliesThePaper)
{
    struct Case {
        std::string name;
        bool found;
        std::string current;  // afterwards
    };
    // "Office" is a prefix and "" is empty; neither matches, so Mute remains current.
    for (const Case& c : {Case{"Office Laser", true, "Office Laser"}, Case{"office LASER", true, "Office Laser"},
                          Case{"Office", false, "Mute"}, Case{"", false, "Mute"}}) {
        SCOPED_TRACE(c.name);
        // Rebuilt on each pass because the writes of the previous pass changed the printers.
        fake->printers = {OfficeLaser(), Plotter(), Mute()};
        fake->printers[2].values[V::Orientation] = 1;
        fake->current = 2;
        fake->writes.clear();

        EXPECT_EQ(SelectPrinterByName(c.name, 11, 2, 1), c.found);

        EXPECT_EQ(fake->CurrentName(), c.current);
        // The paper goes to whatever printer is current, each value on its own.
        EXPECT_EQ(fake->writes, Writes({{V::PaperSize, 11}, {V::Orientation, 2}, {V::PaperBin, 1}}));
        if (c.found) {
            EXPECT_EQ(Current(V::PaperSize), 11);
            EXPECT_EQ(Current(V::Orientation), 2);
            EXPECT_EQ(Current(V::PaperBin), 1);
        } else {
            EXPECT_EQ(Current(V::PaperSize), 9);  // Mute takes no 11
            EXPECT_EQ(Current(V::Orientation), 2);
        }
    }
    EXPECT_TRUE(user.messages.empty());
}

TEST_F(Printers, RestoreBeforeAnySetupSelectsNothing)
{
    // Nothing has been saved, so the empty name selects no printer. The zeros are still written,
    // and the Plotter keeps 256 and 2.
    fake->current = 1;
    EXPECT_FALSE(RestorePrinterSettings());
    EXPECT_EQ(fake->CurrentName(), kPlotterName);
    EXPECT_EQ(fake->writes, Writes({{V::PaperSize, 0}, {V::Orientation, 0}, {V::PaperBin, 0}}));
    EXPECT_EQ(Current(V::PaperSize), 256);
    EXPECT_EQ(Current(V::Orientation), 2);
    EXPECT_TRUE(user.messages.empty());
}

TEST_F(Printers, SavedPrinterComesBackOnRestore)
{
    AnswerDialog([](PrinterSetup& s) {
        s.deviceName = "office laser";
        s.dmPaperSize = 1;
        s.dmOrientation = 2;
        s.dmDefaultSource = 1;
    });
    fake->current = 1;
    ASSERT_TRUE(ShowPrinterDialog(PD_PRINTSETUP, nullptr));
    SavePrinterSettings();
    EXPECT_EQ(gSavedDeviceName, "Office Laser");
    EXPECT_EQ(gSavedPaperSize, 1);
    EXPECT_EQ(gSavedOrientation, 2);
    EXPECT_EQ(gSavedPaperBin, 1);

    // Another printer and other paper meanwhile.
    SelectPrinterByName("Office Laser", 9, 1, 7);
    fake->current = 2;

    EXPECT_TRUE(RestorePrinterSettings());
    EXPECT_EQ(fake->CurrentName(), "Office Laser");
    EXPECT_EQ(Current(V::PaperSize), 1);
    EXPECT_EQ(Current(V::Orientation), 2);
    EXPECT_EQ(Current(V::PaperBin), 1);
}

TEST_F(Printers, SaveRemembersZeroForAValueThePrinterCannotGive)
{
    fake->current = 2;
    gSavedPaperBin = 7;
    SavePrinterSettings();
    EXPECT_EQ(gSavedDeviceName, "Mute");
    EXPECT_EQ(gSavedPaperSize, 9);
    EXPECT_EQ(gSavedOrientation, 0);
    EXPECT_EQ(gSavedPaperBin, 0);
}

// --- No printer, or one that fails ---

TEST_F(Printers, NoPrinterGivesAMessageOrFalse)
{
    fake->printers.clear();
    fake->current = -1;
    gSavedDeviceName = "Office Laser";
    gSavedPaperSize = 9;
    AnswerDialog([](PrinterSetup&) {});

    EXPECT_FALSE(ShowPrinterDialog(PD_PRINTSETUP, nullptr));
    EXPECT_TRUE(fake->dialogOpenedWith.empty());
    SavePrinterSettings();
    EXPECT_FALSE(RestorePrinterSettings());

    ASSERT_EQ(user.messages.size(), 2u);
    for (const auto& m : user.messages) {
        EXPECT_EQ(m.text, "プリンタがインストールされていません。");
        EXPECT_EQ(m.title, kTitle);
    }
    EXPECT_EQ(gSavedDeviceName, "Office Laser");
    EXPECT_EQ(gSavedPaperSize, 9);
}

TEST_F(Printers, FailingPrinterGivesAMessageOrFalse)
{
    SavePrinterSettings();
    fake->failing = true;
    AnswerDialog([](PrinterSetup&) {});

    EXPECT_FALSE(ShowPrinterDialog(PD_PRINTSETUP, nullptr));
    SavePrinterSettings();
    EXPECT_FALSE(RestorePrinterSettings());
    EXPECT_FALSE(SelectPrinterByName("Office Laser", 9, 1, 7));

    // The four calls produce two messages, each with the general print failure text after the
    // fixed line.
    ASSERT_EQ(user.messages.size(), 2u);
    for (const auto& m : user.messages) {
        // The driver's own text goes to standard error.
        EXPECT_EQ(m.text, "プリンタを使用できません。\r\n" + model::FailureText(model::FailureKind::PrintFailed));
        EXPECT_EQ(m.title, kTitle);
    }
    EXPECT_EQ(gSavedDeviceName, "Office Laser");

    // A printer that fails only after the dialog: nothing is applied.
    fake->failing = false;
    fake->dialogAnswers.clear();
    // Captures this to reach the backend, and fails the printer while the dialog is open. The
    // result is one message and no writes.
    fake->dialogAnswers.push_back([this](const PrinterSetup& in) -> std::optional<PrinterSetup> {
        fake->failing = true;
        return in;
    });
    user.messages.clear();
    EXPECT_FALSE(ShowPrinterDialog(PD_PRINTSETUP, nullptr));
    EXPECT_EQ(user.messages.size(), 1u);
    EXPECT_TRUE(fake->writes.empty());
}

// --- On the print server ---

// Where no print server runs: the set-up says so, and the procedures that
// work on what the program knows give false or the message of no printer,
// without asking anything.
class CupsPrinters : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Keeps the caller's setting so TearDown can put it back. The path points where no print
        // server listens.
        if (const char* s = std::getenv("CUPS_SERVER")) kept_ = s;
        ::setenv("CUPS_SERVER", "/proc/self/no-print-server-here", 1);
        gSavedDeviceName.clear();
        gSavedPaperSize = gSavedOrientation = gSavedPaperBin = 0;
        SetPrinterBackend(nullptr);
    }
    void TearDown() override
    {
        // Restores the kept value, or unsets the variable if it was unset before.
        if (kept_) ::setenv("CUPS_SERVER", kept_->c_str(), 1);
        else ::unsetenv("CUPS_SERVER");
        SetPrinterBackend(nullptr);
    }

    ScriptedUi user;
    ScopedUi scoped{user};

private:
    // Empty when the variable was not set before the test.
    std::optional<std::string> kept_;
};

using printtest::WaitFor;
using printtest::WithSetup;

TEST_F(CupsPrinters, WithoutAPrintServerTheSetupOffersThePdfFileAndSaysWhyNothingElse)
{
    QStringList listed;
    QString said;
    QString copies;
    bool shown = true;
    // The first lambda opens the setup, while the second drives the dialog once it is shown.
    WithSetup([&] { shown = ShowPrinterDialog(PD_PRINTSETUP, nullptr); }, [&](PrinterSetupDialog& d) {
        // Waits until the status label no longer shows the search-in-progress text, so the outcome
        // of the search is what gets read.
        ASSERT_TRUE(WaitFor([&] { return !d.searchStatus->text().contains(QStringLiteral("プリンタを探しています")); }));
        for (int i = 0; i < d.printers->topLevelItemCount(); ++i) listed << d.printers->topLevelItem(i)->text(0);
        said = d.searchStatus->text();
        copies = d.copies->text();
    });
    EXPECT_FALSE(shown);
    // No printer shown: one copy, not a zero.
    EXPECT_EQ(copies, QStringLiteral("1"));
    EXPECT_EQ(listed, QStringList{QString::fromUtf8(kPdfFileName)});
    EXPECT_TRUE(said.contains(QString::fromStdString(model::FailureText(model::FailureKind::PrintServerDown)))) << said.toStdString();
    EXPECT_TRUE(user.messages.empty());

    // Three calls produce one message, and no name is saved.
    SavePrinterSettings();
    EXPECT_FALSE(RestorePrinterSettings());
    EXPECT_FALSE(SelectPrinterByName("Office Laser", 9, 1, 7));
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(user.messages[0].text, "プリンタがインストールされていません。");
    EXPECT_EQ(gSavedDeviceName, "");

    // With no printer, only the paper-size bit is set, and the device name is 32 spaces.
    const PrinterSetup s = ReadPrinterSetup(CurrentPrinterBackend());
    EXPECT_EQ(s.dmFields, DM_PAPERSIZE);
    EXPECT_EQ(s.dmDeviceName, std::string(32, ' '));
}

TEST_F(CupsPrinters, ThePdfFileChosenInTheSetupIsRemembered)
{
    WithSetup([] { ShowPrinterSetup(nullptr); }, [](PrinterSetupDialog& d) {
        for (int i = 0; i < d.printers->topLevelItemCount(); ++i)
            if (d.printers->topLevelItem(i)->text(0) == QString::fromUtf8(kPdfFileName))
                d.printers->setCurrentItem(d.printers->topLevelItem(i));
        d.accept();
    });
    EXPECT_EQ(gSavedDeviceName, kPdfFileName);
    EXPECT_TRUE(user.messages.empty());
    // Restoring the PDF file succeeds even though no server runs.
    EXPECT_TRUE(RestorePrinterSettings());
}

// Opened again after the PDF file was chosen, the set-up shows the PDF file
// chosen, and 決定 keeps it.
TEST_F(CupsPrinters, TheSetupOpensOnThePdfFileChosenBefore)
{
    const QString pdf = QString::fromUtf8(kPdfFileName);
    WithSetup([] { ShowPrinterSetup(nullptr); }, [](PrinterSetupDialog& d) {
        QTreeWidgetItem* item = printtest::PrinterItem(d, kPdfFileName);
        ASSERT_TRUE(item);
        // Real mouse clicks on the item and on the button, rather than setCurrentItem and accept.
        QTest::mouseClick(d.printers->viewport(), Qt::LeftButton, {}, d.printers->visualItemRect(item).center());
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    });
    ASSERT_EQ(gSavedDeviceName, kPdfFileName);

    gSavedDeviceName.clear();
    std::string shown;
    QString current;
    bool canConfirm = false;
    WithSetup([] { ShowPrinterSetup(nullptr); }, [&](PrinterSetupDialog& d) {
        shown = d.ShownPrinter();
        if (const QTreeWidgetItem* item = d.printers->currentItem()) current = item->text(0);
        canConfirm = d.cmdOK->isEnabled();
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    });
    EXPECT_EQ(shown, kPdfFileName);
    EXPECT_EQ(current, pdf);
    EXPECT_TRUE(canConfirm);
    EXPECT_EQ(gSavedDeviceName, kPdfFileName);
    EXPECT_TRUE(user.messages.empty());
}

// The set-up dialog with the longest names a print server gives: every
// printer's name, model, place and description shown whole, in a window that
// still fits a screen; the picture is for a person to look at.
TEST_F(CupsPrinters, LongNamesShowWholeInAWindowThatFitsTheScreen)
{
    // Builds the destination list directly instead of asking a server, with names longer than a
    // row would normally hold.
    DestinationList list;
    Destination shortOne;
    shortOne.name = shortOne.queue = "kv";
    Destination longOne;
    longOne.queue = "Sekkei-bu_2F_kyoyo_laser_printer_A3_color_duplex_with_finisher_and_large_capacity_tray_no2";
    longOne.instance = "ryomen-nagahen-toji";
    longOne.name = longOne.queue + "/" + longOne.instance;
    longOne.makeAndModel = "Generic PostScript Printer Foomatic/Postscript (recommended) version 2.0.1 with options";
    longOne.location = "本社ビル２階　設計部　構造設計グループ　共用プリンタ置き場（コピー機の隣、窓側の棚の上）";
    longOne.info = "構造設計グループの共用カラーレーザープリンタ。A3 両面、ステープル付き。紙詰まりは総務へ連絡。";
    longOne.state = 5;
    longOne.accepting = false;
    list.printers = {shortOne, longOne};
    list.defaultName = longOne.name;
    PrinterSetup setup;
    setup.deviceName = longOne.name;
    CupsPrinterBackend backend;
    // Built directly from the backend, the list and the setup, with empty options and no owner.
    PrinterSetupDialog dialog(backend, list, setup, {});
    dialog.show();
    QApplication::processEvents();
    // The frame has to fit the primary screen's available area in both directions.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(dialog.frameGeometry().width(), screen.width());
    EXPECT_LE(dialog.frameGeometry().height(), screen.height());
    for (QLabel* label : {dialog.status, dialog.type, dialog.location, dialog.comment}) {
        SCOPED_TRACE(label->objectName().toStdString());
        ASSERT_FALSE(label->text().isEmpty());
        // Whole on one line, or whole on the lines it wraps to.
        const int oneLine = label->fontMetrics().horizontalAdvance(label->text());
        if (oneLine > label->contentsRect().width()) {
            EXPECT_TRUE(label->wordWrap());
            EXPECT_LE(label->heightForWidth(label->width()), label->height());
        }
        EXPECT_GE(label->geometry().right(), 0);
        // The label's right edge, mapped into dialog coordinates, must not pass the dialog's
        // width.
        EXPECT_LE(label->mapTo(&dialog, QPoint(label->width(), 0)).x(), dialog.width());
    }
    EXPECT_EQ(dialog.status->text(), QStringLiteral("停止中（ジョブを受け付けていません）"));
    // Every choice inside its frame, at its full height.
    const QWidget* const choices[] = {dialog.noDuplex, dialog.duplexLong, dialog.duplexShort, dialog.color,
                                      dialog.grayscale};
    for (const QWidget* choice : choices) {
        SCOPED_TRACE(choice->objectName().toStdString());
        EXPECT_TRUE(choice->isVisible());
        EXPECT_GE(choice->height(), choice->sizeHint().height());
        // The geometry is in the parent's coordinates, so the parent's own rect must contain it.
        EXPECT_TRUE(choice->parentWidget()->rect().contains(choice->geometry())) << choice->geometry().y();
    }
    // KV_TEST_OUT_DIR comes from the build; the picture is written to a dialogs folder beneath it.
    const std::filesystem::path dir = std::filesystem::path(KV_TEST_OUT_DIR) / "dialogs";
    std::filesystem::create_directories(dir);
    // The picture as the user sees it once the server's answer (here: none
    // runs) is laid out, not a moment in between.
    QTest::qWaitFor([&dialog] { return dialog.ServerAnswered(); }, 10000);
    dialog.layout()->activate();
    QApplication::processEvents();
    dialog.grab().save(QString::fromStdString((dir / "print_setup_long_names.png").string()));
}

// Opened over a window on a small laptop's screen, the set-up is fitted to
// it: its list, its settings and 決定 all on that screen.
TEST_F(CupsPrinters, TheSetupFitsTheSmallScreenItOpensOn)
{
    const auto screens = QGuiApplication::screens();
    // The screen named "Netbook" exists only when the tests' screens are set up; otherwise the
    // test is skipped.
    const auto small = std::find_if(screens.begin(), screens.end(), [](const QScreen* s) { return s->name() == "Netbook"; });
    if (small == screens.end()) GTEST_SKIP() << "the tests' screens are not set up";
    const QRect area = (*small)->availableGeometry();
    QWidget owner;
    // The owner window is inset by 40 px on every side, so it lies wholly on the small screen.
    owner.setGeometry(area.adjusted(40, 40, -40, -40));
    owner.show();
    DestinationList list;
    Destination one;
    one.name = one.queue = "kv";
    list.printers = {one};
    PrinterSetup setup;
    setup.deviceName = one.name;
    CupsPrinterBackend backend;
    PrinterSetupDialog dialog(backend, list, setup, {}, &owner);
    dialog.show();
    // The test treats the disappearance of the child object with this name as the signal that the
    // fitting is done, and waits at most 2 s for it.
    ASSERT_TRUE(QTest::qWaitFor([&dialog] { return !dialog.findChild<QObject*>("dlgkitFitWhenShown"); }, 2000));
    EXPECT_TRUE(area.contains(dialog.frameGeometry())) << dialog.frameGeometry().height() << " > " << area.height();
    for (const QWidget* w : {static_cast<const QWidget*>(dialog.printers), static_cast<const QWidget*>(dialog.settingsBox),
                             static_cast<const QWidget*>(dialog.cmdOK), static_cast<const QWidget*>(dialog.cmdCancel)}) {
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_TRUE(w->isVisible());
        // Each widget's rect in global coordinates must lie within the small screen's available
        // area.
        EXPECT_TRUE(area.contains(QRect(w->mapToGlobal(QPoint(0, 0)), w->size())));
    }
}

// The set-up opens again where the user left it in this run only where that
// place lies on the screen of the window it opens over; over a window on
// another screen it opens over that window, wherever its own screen is.
TEST_F(CupsPrinters, TheSetupReopensWhereItWasLeftOnlyOnTheScreenOfTheWindowItOpensOver)
{
    if (QGuiApplication::screens().size() < 2) GTEST_SKIP() << "the tests' screens are not set up";
    struct Case {
        const char* what;
        QRect leftOn;       // the screen the user left it on
        QRect ownerOn;      // the screen of the window it opens over next
        bool ownerShown;    // that window is on the screen (else not made yet)
    };
    const Case cases[] = {
        {"left on the laptop, opened over it there again", testscreens::kLaptop, testscreens::kLaptop, true},
        {"left on the desktop, opened over a window on the laptop", testscreens::kDesktop, testscreens::kLaptop, true},
        {"left on the laptop, opened over a window on the desktop", testscreens::kLaptop, testscreens::kDesktop, true},
        {"left on the desktop, opened over a window on the laptop not shown yet", testscreens::kDesktop,
         testscreens::kLaptop, false},
    };
    DestinationList list;
    Destination one;
    one.name = one.queue = "kv";
    list.printers = {one};
    PrinterSetup setup;
    setup.deviceName = one.name;
    CupsPrinterBackend backend;
    const auto placed = [](const PrinterSetupDialog& d) {
        return QTest::qWaitFor([&d] { return !d.findChild<QObject*>("dlgkitFitWhenShown"); }, 5000);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 70 px right and 30 px down from the top-left of the screen where the dialog is left, so
        // this differs from any position the dialog is given for the other screen.
        const QPoint leftAt = c.leftOn.topLeft() + QPoint(70, 30);
        {
            QWidget before;
            before.setGeometry(c.leftOn.adjusted(40, 40, -40, -40));
            before.show();
            PrinterSetupDialog first(backend, list, setup, {}, &before);
            first.show();
            ASSERT_TRUE(placed(first));
            // Where the user drags it.
            first.move(leftAt);
            // Waits for the move to take effect before rejecting the dialog, so the position left
            // behind is leftAt.
            ASSERT_TRUE(QTest::qWaitFor([&first, leftAt] { return first.frameGeometry().topLeft() == leftAt; }, 5000));
            first.reject();
        }
        QWidget owner;
        owner.setGeometry(c.ownerOn.adjusted(40, 40, -40, -40));
        if (c.ownerShown) {
            owner.show();
            // Waits until the shown owner is reported on the intended screen before the dialog
            // opens over it.
            ASSERT_TRUE(QTest::qWaitFor([&owner, &c] { return owner.screen()->geometry() == c.ownerOn; }, 5000));
        }
        PrinterSetupDialog again(backend, list, setup, {}, &owner);
        again.show();
        ASSERT_TRUE(placed(again));
        const QPoint at = again.frameGeometry().topLeft();
        // On the same screen the dialog returns to exactly where it was left; across screens it
        // must open somewhere else.
        if (c.leftOn == c.ownerOn) {
            EXPECT_EQ(at, leftAt);
        } else {
            EXPECT_NE(at, leftAt);
            // Over its owner, where the platform puts it.
            if (c.ownerShown) EXPECT_TRUE(c.ownerOn.contains(again.frameGeometry())) << "opened at " << ::testing::PrintToString(at);
        }
    }
}

}  // namespace
