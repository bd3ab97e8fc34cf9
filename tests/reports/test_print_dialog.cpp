// The print dialog offscreen: its state when opened, the style table, the
// options panel, the N-M check, what a run reads of it, the column list to
// PDF, a print of many pages with its wait window, and the print commands of
// the main window.
#include "drawing/recording.h"
#include "drawing/state_guard.h"
#include "engine/kv.h"
#include "mainwin/frmMain.h"
#include "model/column_list_csv.h"
#include "model/failure.h"
#include "model/globals.h"
#include "model/project_commands.h"
#include "model/startup.h"
#include "platform/qt/print_control.h"
#include "platform/qt/qt_user_interface.h"
#include "platform/qt/twips.h"
#include "reports/frmPreview.h"
#include "reports/frmPrint.h"
#include "reports/install_print.h"
#include "printing/printer_setup_dialog.h"
#include "printing/printers.h"
#include "reports/report_common.h"
#include "reports/report_drivers.h"
#include "tests/platform/ui/scripted_ui.h"
#include "tests/printing/fake_printers.h"
#include "tests/platform/qt/user_click.h"
#include "tests/reports/report_fixture.h"
#include "widgets/zDLGetSys_Vendra.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

using namespace model;

class PrintDialog : public reporttest::ReportProgram {
protected:
    void SetUp() override
    {
        ReportProgram::SetUp();
        reports::gPrintShortKind = 2;
    }
    void TearDown() override
    {
        dlg.reset();
        ReportProgram::TearDown();
    }
    frmPrint& Open()
    {
        dlg = std::make_unique<frmPrint>();
        return *dlg;
    }
    template <typename W>
    W* C(const char* name)
    {
        W* w = dlg->findChild<W*>(QString::fromLatin1(name));
        if (!w) ADD_FAILURE() << "no control " << name;
        return w;
    }
    bool Shown(const char* name) { return !C<QWidget>(name)->isHidden(); }

    std::unique_ptr<frmPrint> dlg;
};

TEST_F(PrintDialog, ANewDialog)
{
    Columns(3);
    gCurCol = 2;
    gCond.SMode = kTrue;
    Open();
    EXPECT_EQ(dlg->windowTitle(), "印刷設定");
    EXPECT_TRUE(C<QRadioButton>("optStyle_0")->isChecked());
    EXPECT_TRUE(C<QRadioButton>("optShortMode_0")->isChecked());
    EXPECT_EQ(reports::gPrintShortKind, 0);
    const bool curves[] = {true, true, false, false};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(C<QCheckBox>(("chkDrawNMMode_" + std::to_string(i)).c_str())->isChecked(), curves[i]) << i;
    QTreeWidget* list = C<QTreeWidget>("lvwColumn");
    ASSERT_EQ(list->topLevelItemCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(list->topLevelItem(i)->checkState(0) == Qt::Checked, i == 1) << i;
    EXPECT_EQ(list->headerItem()->text(4), "配筋ｿﾞｰﾝ");
    EXPECT_EQ(list->topLevelItem(1)->text(1), "C2");
    EXPECT_EQ(list->topLevelItem(1)->text(2).toStdString(), reports::ReportModelText(2));
    EXPECT_EQ(C<QLineEdit>("txtPageN")->text(), "1");
    EXPECT_TRUE(C<QCheckBox>("chkPrPage")->isChecked());
    EXPECT_TRUE(reports::gPrPageNumber);
    EXPECT_FALSE(C<QCheckBox>("chkColorMode")->isChecked());
    for (const char* box : {"chkColorMode", "chkPrHeader", "chkPrFooter", "chkPrDrCond", "chkPrPage"})
        EXPECT_FALSE(C<QCheckBox>(box)->isEnabled()) << box;
    EXPECT_TRUE(C<QCheckBox>("chkPrDrRC")->isEnabled());  // as the load leaves it
    EXPECT_TRUE(Shown("Frame1"));
    EXPECT_EQ(C<QPushButton>("cmdOpt")->text(), "ｵﾌﾟｼｮﾝ >>");
    // The options panel is out of sight.
    EXPECT_GE(C<QGroupBox>("fraType1")->y(), dlg->height());
    const double ty = vbqt::TwipsPerPixelY(*dlg);
    EXPECT_NEAR(dlg->height() * ty, 5800, ty);
    const double tx = vbqt::TwipsPerPixelX(*dlg);
    EXPECT_EQ(dlg->pos(), QPoint(static_cast<int>(std::lround(2640 / tx)), static_cast<int>(std::lround(2640 / ty))));
}

TEST_F(PrintDialog, SrcProjectsAndTheStyleTable)
{
    Columns(2);
    gCond.SMode = kFalse;
    Open();
    EXPECT_FALSE(Shown("Frame1"));
    EXPECT_EQ(C<QTreeWidget>("lvwColumn")->columnCount(), 4);
    struct Case {
        int style;
        bool frame1, frame2, color, bon, noneNG;
    } cases[] = {{1, false, true, false, true, false},
                 {2, false, false, false, false, true},
                 {3, false, false, false, false, false},
                 {0, true, true, true, false, false}};
    for (const Case& c : cases) {
        C<QRadioButton>(("optStyle_" + std::to_string(c.style)).c_str())->click();
        EXPECT_EQ(Shown("Frame1"), c.frame1) << c.style;
        EXPECT_EQ(Shown("Frame2"), c.frame2) << c.style;
        EXPECT_EQ(Shown("chkColorMode"), c.color) << c.style;
        EXPECT_EQ(Shown("chkPrDrCond"), c.color) << c.style;
        EXPECT_EQ(Shown("chkBon"), c.bon) << c.style;
        EXPECT_EQ(Shown("chkNoneNG"), c.noneNG) << c.style;
        EXPECT_EQ(Shown("chkNoneOK"), c.noneNG) << c.style;
        EXPECT_TRUE(Shown("chkPrHeader"));
        EXPECT_TRUE(Shown("Frame4"));
        if (c.bon) {
            EXPECT_EQ(C<QWidget>("chkBon")->pos(), C<QWidget>("chkColorMode")->pos());
        }
        if (c.noneNG) {
            EXPECT_EQ(C<QWidget>("chkNoneNG")->pos(), C<QWidget>("chkColorMode")->pos());
            EXPECT_EQ(C<QWidget>("chkNoneOK")->pos(), C<QWidget>("chkPrDrCond")->pos());
        }
    }
    // グラフ shows the N-M frame in SRC mode too.
    EXPECT_TRUE(Shown("Frame1"));
}

TEST_F(PrintDialog, OptionsPanelShowsTheLastRunsFlags)
{
    Columns(1);
    Open();
    C<QPushButton>("cmdOpt")->click();
    const double ty = vbqt::TwipsPerPixelY(*dlg);
    EXPECT_NEAR(dlg->height() * ty, 7400, ty);
    EXPECT_EQ(C<QPushButton>("cmdOpt")->text(), "<< ｵﾌﾟｼｮﾝ");
    C<QCheckBox>("chkColorMode")->setChecked(true);
    C<QCheckBox>("chkPrHeader")->setChecked(true);
    const reports::ReportPages saved = reports::PageTable();
    reports::PageTable().calcSheet = [](drawing::clsPrintOut&, int16_t, int) {};
    drawing::RecordingPage page(1.0);
    dlg->psub_Print(page, 0);  // a run copies the boxes into the flags
    reports::PageTable() = saved;
    EXPECT_TRUE(reports::gPrColorMode);
    EXPECT_TRUE(reports::gPrNoHeader);
    C<QPushButton>("cmdOpt")->click();  // closed: the boxes but the page one are disabled
    EXPECT_FALSE(C<QCheckBox>("chkColorMode")->isEnabled());
    EXPECT_TRUE(C<QCheckBox>("chkPrPage")->isEnabled());
    C<QPushButton>("cmdCancel")->click();

    // A new dialog: opening the panel shows the last run's colour choice.
    Open();
    EXPECT_FALSE(C<QCheckBox>("chkColorMode")->isChecked());
    C<QPushButton>("cmdOpt")->click();
    EXPECT_TRUE(C<QCheckBox>("chkColorMode")->isChecked());
    EXPECT_TRUE(C<QCheckBox>("chkPrHeader")->isChecked());
    EXPECT_TRUE(C<QCheckBox>("chkColorMode")->isEnabled());
    // The page box follows its check box.
    C<QCheckBox>("chkPrPage")->setChecked(false);
    EXPECT_FALSE(C<QLineEdit>("txtPageN")->isEnabled());
    C<QCheckBox>("chkPrPage")->setChecked(true);
    EXPECT_TRUE(C<QLineEdit>("txtPageN")->isEnabled());
}

TEST_F(PrintDialog, ChoicesAndTheNMCheck)
{
    Columns(4);
    Open();
    C<QPushButton>("cmdAllSelect")->click();
    C<QTreeWidget>("lvwColumn")->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
    C<QRadioButton>("optShortMode_1")->click();
    EXPECT_EQ(reports::gPrintShortKind, 1);
    C<QLineEdit>("txtPageN")->setText("3.5");
    const reports::ReportChoices c = dlg->Choices(dlg->ChosenStyle());
    EXPECT_EQ(c.columns, (std::vector<int16_t>{1, 2, 4}));
    EXPECT_EQ(c.pageNumberText, "3.5");
    EXPECT_EQ(c.pageNumber, 1);
    C<QPushButton>("cmdAllDeselect")->click();
    EXPECT_TRUE(dlg->Choices(0).columns.empty());

    // All three first curves off: グラフ refuses, リスト goes on.
    for (int i = 0; i < 3; ++i) C<QCheckBox>(("chkDrawNMMode_" + std::to_string(i)).c_str())->setChecked(false);
    C<QCheckBox>("chkDrawNMMode_3")->setChecked(true);
    C<QPushButton>("cmdPreview")->click();
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].text, "全ての応力状態のN-M関係を非表示にできません。");
    EXPECT_EQ(script.messages[0].title, "注意");
    script.messages.clear();
    C<QPushButton>("cmdPrint")->click();
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].title, "注意");
    script.messages.clear();
    // With the list style the print goes on: no print server here, so it
    // says so.
    C<QRadioButton>("optStyle_3")->click();
    C<QPushButton>("cmdPrint")->click();
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].title, "印刷");
    EXPECT_EQ(script.messages[0].text,
              "印刷できませんでした。\r" + model::FailureText(model::FailureKind::PrintServerDown));
}

// A page that fails part way: the user is told once and no part of the
// report reaches the printer; the preview may show what was drawn.
TEST_F(PrintDialog, AFailedRunSendsNothingToThePrinter)
{
    Columns(4);
    const printing::testing::OnePrinter printer;
    printing::testing::FakePrinterBackend* fake = printer.fake;
    drawing::StateGuard back;
    back.onExit([saved = reports::PageTable()] { reports::PageTable() = saved; });

    std::vector<int16_t> drawn;
    bool failThird = true;
    reports::PageTable().calcSheet = [&](drawing::clsPrintOut& po, int16_t column, int) {
        if (failThird && column == 3) throw model::Refusal("主筋の本数は1本以上です。");
        drawn.push_back(column);
        po.setCurrentX(20);
        po.setCurrentY(20);
        po.DPrint("C" + std::to_string(column));
    };
    Open();
    C<QPushButton>("cmdAllSelect")->click();

    C<QPushButton>("cmdPrint")->click();
    EXPECT_EQ(drawn, (std::vector<int16_t>{1, 2}));
    EXPECT_TRUE(fake->printedPages.empty());
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].text, "印刷できませんでした。\r主筋の本数は1本以上です。");
    EXPECT_EQ(script.messages[0].title, "印刷");

    // The preview shows the pages drawn before the failure, with the message.
    script.messages.clear();
    drawn.clear();
    int previewPages = -1;
    QTimer::singleShot(0, [&previewPages] {
        auto* preview = qobject_cast<reports::frmPreview*>(QApplication::activeModalWidget());
        if (!preview) return;
        previewPages = preview->PageControl().PageCount();
        preview->close();
    });
    C<QPushButton>("cmdPreview")->click();
    EXPECT_EQ(drawn, (std::vector<int16_t>{1, 2}));
    EXPECT_GE(previewPages, 2);
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].title, "印刷");
    EXPECT_TRUE(fake->printedPages.empty());

    // The same print without the failure sends the whole report, once.
    script.messages.clear();
    failThird = false;
    C<QPushButton>("cmdPrint")->click();
    EXPECT_EQ(fake->printedPages, std::vector<int>{4});
    EXPECT_TRUE(script.messages.empty());
}

// Messages go to the script and into the log of events; the waits are the
// program's own, with its wait window.
class LiveWaitUi final : public ui::testing::ForwardingUi {
public:
    LiveWaitUi(ui::testing::ScriptedUi& script, std::vector<std::string>& events)
        : ForwardingUi(script), events_(events)
    {
    }
    void message(const std::string& text, const std::string& title, ui::MessageKind kind) override
    {
        events_.push_back("message: " + text);
        ForwardingUi::message(text, title, kind);
    }
    ui::WaitEnd wait(const ui::WaitRequest& request) override { return qt_.wait(request); }

private:
    std::vector<std::string>& events_;
    ui::QtUserInterface qt_;
};

// A print of many pages (no print server here, so a print that goes on
// fails at the server once its pages are made): the wait window comes while
// the pages are made and again while their PDF is made, the window alive
// throughout; 中止 in either prints nothing, the flags back as they were.
TEST_F(PrintDialog, APrintOfManyPagesWaitsWithStopWhileItsPagesAndPdfAreMade)
{
    constexpr int kColumns = 100;
    Columns(kColumns);
    drawing::StateGuard back;
    back.onExit([saved = reports::PageTable()] { reports::PageTable() = saved; });
    std::vector<std::string> events;
    int made = 0;
    // Pages of many texts: some time to draw (a little more, as on a slow
    // machine), more to make into a PDF.
    reports::PageTable().calcSheet = [&](drawing::clsPrintOut& po, int16_t column, int) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        vbqt::PageTarget& page = *po.prpVsPrinter();
        for (int i = 0; i < 3000; ++i) {
            page.setCurrentX(500 + (i % 20) * 500);
            page.setCurrentY(500 + (i / 20) * 150);
            page.setText("柱" + std::to_string(column) + "-" + std::to_string(i));
        }
        events.push_back("page " + std::to_string(++made));
    };
    const std::string pagesMade = "印刷するページを作っています";
    const std::string pdfMade = "印刷データを作っています";
    const struct Case {
        const char* what;
        std::string stopAt;  // the wait whose 中止 is pressed; none: nothing is given up
    } cases[] = {
        {"中止 while the pages are made", pagesMade},
        {"中止 while the PDF is made", pdfMade},
        {"nothing given up", ""},
    };
    LiveWaitUi live(script, events);
    ui::SetCurrent(&live);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        made = 0;
        script.messages.clear();
        gShortLoadKind = 0;
        const vb::Array<bool, 0, 3> curves = gNMCurveShow;
        Open();
        C<QPushButton>("cmdAllSelect")->click();
        C<QRadioButton>("optShortMode_1")->click();
        // What the wait window says, once for each wait; 中止 where asked.
        std::string lastWait;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || w->objectName() != "waitWindow") return;
            const std::string said = w->findChild<QLabel*>("waitStatus")->text().toStdString();
            const std::string which = said.starts_with(pagesMade) ? pagesMade : said.starts_with(pdfMade) ? pdfMade : said;
            if (which != lastWait) events.push_back("wait: " + which);
            lastWait = which;
            if (which == c.stopAt) QTest::mouseClick(w->findChild<QPushButton*>("cmdAbort"), Qt::LeftButton);
        });
        watch.start(20);
        QTest::mouseClick(C<QPushButton>("cmdPrint"), Qt::LeftButton);
        watch.stop();

        std::string log;
        for (const std::string& e : events)
            if (!e.starts_with("page ")) log += e + " / ";
        SCOPED_TRACE(std::to_string(made) + " pages; " + log);
        const auto at = [&](const std::string& e) {
            return static_cast<int>(std::find(events.begin(), events.end(), e) - events.begin());
        };
        const int end = static_cast<int>(events.size());
        const int pagesWait = at("wait: " + pagesMade);
        const int pdfWait = at("wait: " + pdfMade);
        // The wait for the pages came while they were made, after the first.
        ASSERT_LT(pagesWait, end);
        EXPECT_GT(pagesWait, 0);
        if (c.stopAt == pagesMade) {
            EXPECT_LT(made, kColumns) << "the pages were made to the end";
            EXPECT_EQ(pdfWait, end);
            // Not a page more than the part under way.
            EXPECT_LE(end - pagesWait, 12);
        } else {
            EXPECT_EQ(made, kColumns);
            EXPECT_LT(pagesWait, at("page " + std::to_string(kColumns)));
        }
        if (c.stopAt == pdfMade) {
            // The PDF's wait came once every page was made, and ended it.
            EXPECT_EQ(pdfWait, end - 1);
            EXPECT_GT(pdfWait, at("page " + std::to_string(kColumns)));
        }
        if (c.stopAt.empty()) {
            ASSERT_EQ(script.messages.size(), 1u);
            EXPECT_EQ(events.back(),
                      "message: 印刷できませんでした。\r" + model::FailureText(model::FailureKind::PrintServerDown));
            EXPECT_GT(end - 1, at("page " + std::to_string(kColumns)));
        } else {
            EXPECT_TRUE(script.messages.empty()) << script.messages.front().text;
        }
        // The print's short-term kind and curves are the window's again.
        EXPECT_EQ(gShortLoadKind, 0);
        for (long i = 0; i <= 3; ++i) EXPECT_EQ(gNMCurveShow(i), curves(i)) << i;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        dlg.reset();
    }
    ui::SetCurrent(&script);
}

// The word after a print, long enough to wrap, in 印刷設定 and in the
// preview opened from it: in a place of its own, clear of every control,
// whole in its tooltip; each button keeps its size, and a click at its
// centre lands on it and acts (オプション, 印刷ﾌﾟﾚﾋﾞｭｰ, 終了, キャンセル).
TEST_F(PrintDialog, TheWordAfterAPrintCoversNoButtonAndEveryButtonTakesAClick)
{
    Columns(1);
    Open();
    dlg->show();
    dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    const QString word = QStringLiteral("プリンタ「kv-taking」のジョブ 12（柱脚の計算書）の印刷が終わりました。").repeated(3);
    const auto buttonsOf = [](QWidget& w) {
        std::vector<std::pair<QPushButton*, QSize>> out;
        for (QPushButton* b : w.findChildren<QPushButton*>())
            if (b->isVisible() && b->window() == &w) out.emplace_back(b, b->size());
        return out;
    };
    const auto expectClickable = [](const std::vector<std::pair<QPushButton*, QSize>>& buttons) {
        for (const auto& [b, size] : buttons) {
            EXPECT_EQ(b->size(), size) << b->objectName().toStdString();
            EXPECT_TRUE(qttest::TakesAClickAtItsCentre(b))
                << b->objectName().toStdString() << " lies under " << qttest::WidgetAtCentreOf(b)->objectName().toStdString();
        }
    };
    const auto buttons = buttonsOf(*dlg);
    ASSERT_GE(buttons.size(), 7u);
    const std::filesystem::path shots = std::filesystem::path(KV_TEST_OUT_DIR) / "dialogs";
    std::filesystem::create_directories(shots);
    const auto shot = [&shots](QWidget& w, const char* file) {
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(QString::fromStdString((shots / file).string())));
    };
    ui::QtUserInterface inPrint;
    inPrint.notice(word.toStdString());
    shot(*dlg, "print_dialog_word.png");
    SCOPED_TRACE("印刷設定");
    qttest::ExpectTheWordClearOfEveryControl(*dlg, word);
    expectClickable(buttons);

    // The options opened by a click: the word still clear of them.
    qttest::ClickAtCentreOf(dlg->cmdOpt);
    const double ty = vbqt::TwipsPerPixelY(*dlg);
    EXPECT_NEAR(dlg->height() * ty, 7400, ty) << "オプション did not open the options";
    shot(*dlg, "print_dialog_word_options.png");
    qttest::ExpectTheWordClearOfEveryControl(*dlg, word);
    expectClickable(buttonsOf(*dlg));

    // A page of the report, drawn as nothing.
    const reports::ReportPages saved = reports::PageTable();
    reports::PageTable().calcSheet = [](drawing::clsPrintOut&, int16_t, int) {};
    bool previewSeen = false;
    QTimer::singleShot(0, [&] {
        auto* preview = qobject_cast<reports::frmPreview*>(QApplication::activeModalWidget());
        if (!preview) return;
        previewSeen = true;
        // The word goes to the window the user is in.
        preview->activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([preview] { return QApplication::activeWindow() == preview; }));
        const auto previewButtons = buttonsOf(*preview);
        ui::QtUserInterface inPreview;
        inPreview.notice(word.toStdString());
        shot(*preview, "print_preview_word.png");
        SCOPED_TRACE("印刷プレビュー");
        qttest::ExpectTheWordClearOfEveryControl(*preview, word);
        expectClickable(previewButtons);
        qttest::ClickAtCentreOf(preview->cmdEnd);
        if (preview->isVisible()) {
            ADD_FAILURE() << "a click on 終了 did not close the preview";
            preview->close();
        }
    });
    qttest::ClickAtCentreOf(dlg->cmdPreview);
    reports::PageTable() = saved;
    EXPECT_TRUE(previewSeen) << "a click on 印刷ﾌﾟﾚﾋﾞｭｰ did not open the preview";
    qttest::ClickAtCentreOf(dlg->cmdCancel);
    EXPECT_FALSE(dlg->isVisible()) << "a click on キャンセル did not close the dialog";
}

TEST_F(PrintDialog, PositionIsKept)
{
    Columns(1);
    Open();
    dlg->move(200, 150);
    C<QPushButton>("cmdCancel")->click();
    QSettings s = AppSettings();
    s.beginGroup(kSettingsGroup);
    EXPECT_EQ(s.value("PrLeft").toString(), QString::number(std::lround(200 * vbqt::TwipsPerPixelX(*dlg))));
    Open();
    EXPECT_EQ(dlg->pos(), QPoint(200, 150));
}

TEST_F(PrintDialog, ColumnListOf120ColumnsToPdf)
{
    Columns(120);
    gCond.Bukken = "試験物件";
    gCond.Tantou = "設計者";
    for (int i = 1; i <= 120; ++i) {
        gResults(i).JadgeM.fill(-1);
        gResults(i).JadgeQ.fill(-1);
    }
    gResults(5).JadgeQ(0, 4) = 1;  // OK*
    gCond.SMode = kTrue;
    Open();
    C<QRadioButton>("optStyle_3")->click();
    vbqt::PrintControl pc;
    pc.setPaperSize(9);
    pc.setOrientation(0);
    dlg->psub_Print(pc, 3);
    ASSERT_EQ(pc.PageCount(), 3);  // 49 + 49 + 22 rows
    const std::filesystem::path out = std::filesystem::path(KV_TEST_OUT_DIR);
    std::filesystem::create_directories(out);
    const QString pdf = QString::fromStdString((out / "column_list.pdf").string());
    ASSERT_TRUE(pc.writePdf(pdf));
    QProcess png;
    png.start("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", pdf,
                           QString::fromStdString((out / "column_list").string())});
    png.waitForFinished(60000);
    QProcess txt;
    txt.start("pdftotext", {pdf, "-"});
    txt.waitForFinished(60000);
    const std::string text = txt.readAllStandardOutput().toStdString();
    for (const char* word : {"柱名称", "配筋ゾーン", "OK*", "試験物件", "設計担当：設計者"})
        EXPECT_NE(text.find(word), std::string::npos) << word;
    EXPECT_NE(text.find(GetZoneMarkText(2)), std::string::npos);
    // The page numbers where the pages put them: (90, 270) mm, y 4.5 mm lower.
    constexpr double kTwipsPerMm = 1440 / 25.4;
    for (int p = 0; p < 3; ++p) {
        bool found = false;
        for (const vbqt::PageOp& op : pc.pages()[static_cast<std::size_t>(p)].ops)
            found = found || (op.kind == vbqt::PageOp::Text && op.text == QStringLiteral("- %1 -").arg(p + 1) &&
                              std::abs(op.p1.x() - 90 * kTwipsPerMm) < 1 && std::abs(op.p1.y() - 274.5 * kTwipsPerMm) < 1);
        EXPECT_TRUE(found) << "page " << p + 1;
    }
}

// Every check box, option button and label of the dialog shows its whole
// text at the dialog's face, the options panel open, in every style: it is
// as wide as its size hint, its text's advance fits the room its style
// leaves for the text, and what its box and text take lies inside its frame
// and under no other control. ベース下柱形を印刷しない lost half its last
// character.
TEST_F(PrintDialog, EveryCheckBoxAndLabelShowsItsWholeTextInEveryStyle)
{
    Columns(2);
    gCond.SMode = kTrue;
    Open();
    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    QTest::mouseClick(C<QPushButton>("cmdOpt"), Qt::LeftButton);
    ASSERT_EQ(C<QPushButton>("cmdOpt")->text(), "<< ｵﾌﾟｼｮﾝ");
    // What each style shows of the options panel.
    const std::vector<std::vector<const char*>> panel = {
        {"chkColorMode", "chkPrDrCond", "chkPrDrRC", "chkPrHeader", "chkPrFooter", "chkPrPage", "Label1"},
        {"chkBon", "chkPrHeader", "chkPrFooter", "chkPrPage", "Label1"},
        {"chkNoneNG", "chkNoneOK", "chkPrHeader", "chkPrFooter", "chkPrPage", "Label1"},
        {"chkPrHeader", "chkPrFooter", "chkPrPage", "Label1"},
    };
    for (int style : {0, 1, 2, 3}) {
        SCOPED_TRACE("style " + std::to_string(style));
        // On the button's text: its width reaches on past it.
        QRadioButton* option = C<QRadioButton>(("optStyle_" + std::to_string(style)).c_str());
        QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(option->sizeHint().width() / 2, option->height() / 2));
        ASSERT_EQ(dlg->ChosenStyle(), style);
        QStringList seen;
        for (QWidget* w : dlg->findChildren<QWidget*>()) {
            auto* button = qobject_cast<QAbstractButton*>(w);
            auto* label = qobject_cast<QLabel*>(w);
            if (!w->isVisible() || (!label && !qobject_cast<QCheckBox*>(w) && !qobject_cast<QRadioButton*>(w))) continue;
            const QString name = w->objectName();
            seen << name;
            const QString text = label ? label->text() : button->text();
            ASSERT_FALSE(text.isEmpty()) << name.toStdString();
            EXPECT_GE(w->width(), w->sizeHint().width()) << name.toStdString() << " \"" << text.toStdString() << "\"";
            // The room the style gives the text beside the box, or the label's.
            QRect room = w->contentsRect();
            if (button) {
                QStyleOptionButton opt;
                opt.initFrom(w);
                opt.text = text;
                room = w->style()->subElementRect(
                    qobject_cast<QCheckBox*>(w) ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &opt, w);
            }
            const QFontMetricsF metrics(w->font(), w);
            EXPECT_LE(metrics.horizontalAdvance(text), room.width()) << name.toStdString() << " \"" << text.toStdString() << "\"";
            EXPECT_LE(metrics.height(), room.height()) << name.toStdString();
            // Inside its frame, beside the frame's lines.
            const QWidget* frame = w->parentWidget();
            const QRect inner = frame->contentsRect();
            EXPECT_GE(w->x(), inner.left()) << name.toStdString();
            EXPECT_LE(w->geometry().right(), inner.right()) << name.toStdString() << " in " << frame->objectName().toStdString();
            EXPECT_LE(w->geometry().bottom(), inner.bottom()) << name.toStdString();
            // Nothing else of the frame lies on the part its box and text
            // take (a designed width may reach on under a neighbour).
            const QRect needed(w->pos(), QSize(w->sizeHint().width(), w->height()));
            for (const QWidget* other : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (other != w && other->isVisible()) {
                    EXPECT_FALSE(needed.intersects(other->geometry()))
                        << name.toStdString() << " under " << other->objectName().toStdString();
                }
            }
        }
        for (const char* name : panel[static_cast<std::size_t>(style)]) EXPECT_TRUE(seen.contains(name)) << name;
    }
}

TEST_F(PrintDialog, Screenshots)
{
    Columns(8);
    gCond.SMode = kTrue;
    const std::filesystem::path dir = std::filesystem::path(KV_TEST_OUT_DIR) / "dialogs";
    std::filesystem::create_directories(dir);
    Open();
    const auto shot = [&](const char* file) {
        dlg->show();
        QApplication::processEvents();
        EXPECT_TRUE(dlg->grab().save(QString::fromStdString((dir / file).string())));
    };
    shot("print_dialog.png");
    C<QPushButton>("cmdOpt")->click();
    shot("print_dialog_options_graph.png");
    C<QRadioButton>("optStyle_2")->click();
    shot("print_dialog_options.png");
}

// ---- From the main window ----

class PrintCommands : public PrintDialog {};

TEST_F(PrintCommands, FileMenuAndToolbarOpenTheDialogModal)
{
    if (!gzDLGetSys) gzDLGetSys = std::make_shared<zDLGetSys_Vendra>();
    auto w = std::make_unique<frmMain>();
    InstallPrintCommands(*w);
    for (int way = 0; way < 2; ++way) {
        bool modal = false;
        QString title;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<frmPrint*>(QApplication::activeModalWidget());
            if (!d) return;
            modal = d->isModal();
            title = d->windowTitle();
            d->findChild<QPushButton*>("cmdCancel")->click();
        });
        if (way == 0)
            w->mShowPrintDialog();
        else
            w->mShowPrintDialogModal();
        EXPECT_TRUE(modal) << way;
        EXPECT_EQ(title, "印刷設定") << way;
    }
    // No print server here: the set-up opens, says so, and what is given up
    // is not remembered.
    printing::gSavedDeviceName = "";
    QString said;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<printing::PrinterSetupDialog*>(QApplication::activeModalWidget());
        if (!d) return;
        for (int i = 0; i < 500 && d->Searching() && d->searchStatus->text().contains(QStringLiteral("プリンタを探しています")); ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        said = d->searchStatus->text();
        d->cmdCancel->click();
    });
    w->mShowPageSetup();
    EXPECT_EQ(printing::gSavedDeviceName, "");
    EXPECT_TRUE(said.contains(QString::fromStdString(model::FailureText(model::FailureKind::PrintServerDown)))) << said.toStdString();
    EXPECT_TRUE(script.messages.empty());
}

}  // namespace
