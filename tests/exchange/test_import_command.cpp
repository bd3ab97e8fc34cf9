// The import command headless: its steps, its host calls and the project left
// untouched by every file it cannot take.
#include "tests/exchange/import_fixture.h"

#include "exchange/import_command.h"
#include "model/adapter.h"
#include "model/column_check.h"
#include "model/project_file.h"
#include "model/rebar_handover.h"
#include "model/rebar_zone.h"
#include "model/stress.h"
#include "platform/text/vb.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <random>

namespace {

using namespace importtest;
using ui::Answer;

const char* const kStopTitle = "インポートを中止します。";

std::string Times(const char* text, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) s += text;
    return s;
}

// Reads the whole file as raw bytes; binary mode keeps line ends as written, so two saves compare
// byte for byte. A file that cannot be opened gives an empty string.
std::string ReadBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Records each host call as one string, in call order, so a test can compare the exact sequence.
// showNMX records gDispMode at the moment of the call, which lets a test see which display mode
// was set before the view was shown.
class RecordingHost : public MainWindowHost {
public:
    std::vector<std::string> calls;
    void setCaption(const std::string& c) override { calls.push_back("caption " + c); }
    void showLoading(bool on) override { calls.push_back(on ? "loading on" : "loading off"); }
    void showNMX() override { calls.push_back("nmx " + std::to_string(gDispMode)); }
    void showProject() override { calls.push_back("project"); }
};

// The open project as the user sees it, for comparison after a refused file.
struct Project {
    // Copies every global that makes up the open project when constructed. A second Project()
    // compared with the defaulted ==, member by member, shows whether an import touched any of
    // them, including the file name and the changed flag.
    Project()
        : cond(gCond), columns(gColumns.begin(), gColumns.end()), kvBase(gKvBase.begin(), gKvBase.end()),
          fendral(gFendral), fileName(gFileName), changed(gDataChanged), curCol(gCurCol),
          shortKind(gShortLoadKind), dispMode(gDispMode)
    {
    }
    ProjectCondTbl cond;
    std::vector<ColumnDataTbl> columns;
    std::vector<KvBaseTbl> kvBase;
    clsFendral fendral;
    std::string fileName;
    bool changed;
    int16_t curCol;
    int16_t shortKind;
    int16_t dispMode;
    bool operator==(const Project&) const = default;
};

class Command : public ImportTest {
protected:
    // Points the import folder at the fixture's directory and gives the project a known name, so a
    // refused import can be seen keeping "old.kud". The options hook records "options" among the
    // host calls, so its place in the sequence can be checked, then runs the test's own options if
    // any are set.
    void SetUp() override
    {
        ImportTest::SetUp();
        gImportDir = dir.string() + "/";
        gFileName = "old.kud";
        command.chooseBase = chooser.hook();
        command.askOptions = [this] {
            host.calls.push_back("options");
            if (options) options();
        };
    }
    // Runs the command on a file chosen in the dialog.
    void Import(const std::string& path)
    {
        // The scripted file dialog hands back this path as the user's choice, then the command
        // runs once.
        script.files.push_back(path);
        command.msub_ImportAnalysisFile();
    }
    // The file must be refused with one message, the project as it was.
    void ExpectRefused(const std::string& what, const std::string& bytes, const char* reasonStart = nullptr)
    {
        SCOPED_TRACE(what);
        // Both are reset so that exactly one message is counted and any change to the flag by the
        // import shows in the comparison.
        script.messages.clear();
        gDataChanged = false;
        // Taken after the flag is cleared, so the snapshot holds the state the import must leave.
        const Project before;
        const std::string path = Write("bad.txt", bytes);
        Import(path);
        ASSERT_EQ(script.messages.size(), 1u);
        EXPECT_EQ(script.messages[0].title, kStopTitle);
        if (reasonStart) {
            // rfind with position 0 only matches at the start, so this tests that the text begins
            // with reasonStart.
            EXPECT_EQ(script.messages[0].text.rfind(reasonStart, 0), 0u) << script.messages[0].text;
        }
        // The message must also name the file it refused.
        EXPECT_NE(script.messages[0].text.find(path), std::string::npos) << script.messages[0].text;
        EXPECT_TRUE(Project() == before);
        EXPECT_FALSE(cmds.mblnLoading);
        // The folder and name are remembered all the same.
        EXPECT_EQ(gImportFile, "bad.txt");
    }

    // host is declared before cmds and command, which are built from it, so it is constructed
    // first; moving it below them would hand them an unconstructed object.
    RecordingHost host;
    ProjectCommands cmds{host};
    exchange::ImportCommand command{host, cmds};
    ScriptedChooser chooser;
    // Left empty by default: the options hook then records its call and changes nothing.
    std::function<void()> options;
};

TEST_F(Command, CancelledQuestionOrDialogEndsQuietly)
{
    const Project before;
    gDataChanged = true;
    // The project is marked changed, so the command first asks a question; Cancel must end it
    // before the file dialog is opened.
    script.answers = {Answer::Cancel};
    script.files.push_back(Write("two.txt", TwoColumnFile()));
    command.msub_ImportAnalysisFile();
    EXPECT_EQ(script.questions.size(), 1u);
    EXPECT_TRUE(script.fileRequests.empty());

    // Unchanged this time, and with no file scripted the dialog is shown but yields no file; the
    // checks below fix the dialog's folder, filter, empty name and open mode.
    gDataChanged = false;
    script.files.clear();
    command.msub_ImportAnalysisFile();
    ASSERT_EQ(script.fileRequests.size(), 1u);
    EXPECT_EQ(script.fileRequests[0].initDir, dir.string() + "/");
    EXPECT_EQ(script.fileRequests[0].filter, "すべてのファイル (*.*)|*");
    EXPECT_EQ(script.fileRequests[0].fileName, "");
    EXPECT_FALSE(script.fileRequests[0].save);
    EXPECT_TRUE(script.messages.empty());
    EXPECT_TRUE(host.calls.empty());
    EXPECT_TRUE(Project() == before);
    EXPECT_FALSE(cmds.mblnLoading);
}

TEST_F(Command, TwoColumnFileBecomesTheProject)
{
    // Values other than the defaults, so the checks below show that the import puts the current
    // column at 1 and the display mode at 0.
    gCurCol = 1;
    gShortLoadKind = 1;
    gDispMode = 4;
    const std::string path = Write("two.txt", TwoColumnFile());
    Import(path);
    EXPECT_TRUE(script.messages.empty());
    ASSERT_EQ(gCond.ColCount, 2);
    EXPECT_EQ(gColumns.ubound(), 2);
    EXPECT_EQ(gFileName, "untitled.kud");
    EXPECT_TRUE(gDataChanged);
    EXPECT_EQ(gCurCol, 1);
    EXPECT_EQ(gDispMode, 0);
    EXPECT_EQ(gImportDir, dir.string() + "/");
    EXPECT_EQ(gImportFile, "two.txt");
    EXPECT_EQ(gFendral.GetCount(), 2);
    EXPECT_FALSE(cmds.mblnLoading);
    // Loading is switched on and off around the read, the display mode is 0 before the view
    // appears, the options dialog comes before the project is shown, and the caption carries the
    // new name last.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"loading on", "loading off", "nmx 0", "options", "project",
                                                    "caption 柱脚検討 -\"untitled.kud\""}));
    // Checked in both directions.
    EXPECT_NE(gResults(1).Mu(0, 1), 0);
    EXPECT_NE(gResults(2).Mu(1, 1), 0);
}

// Saved, opened and saved again, an imported project keeps its bytes (its
// bases are each their model's, whatever model the import loaded before)
// and its names as the import gave them; a column that cannot be checked is
// imported and opened all the same.
TEST_F(Command, ImportedProjectsSaveAndOpenToTheSameBytes)
{
    // Each case replaces lines of the two-column file by 0-based index and says whether column 1
    // passes CheckColumn afterwards.
    struct Case {
        const char* what;
        std::vector<std::pair<std::size_t, std::string>> lines;
        bool firstChecks;
    } cases[] = {
        {"as written", {}, true},
        // Ultimate stresses derived with gamma from seismic loads beyond any.
        {"a first column beyond any load",
         {{8, "ROOT,2,2"}, {9, "BPGAM,100,100"}, {23, "BPEXL,1e308,1e308,1e308,1e308,1e308"}},
         false},
        // Names longer than the project file keeps.
        {"long names", {{1, "TITLE,A" + Times("漢", 25)}, {2, "NAME," + Times("棟", 30)}}, true},
    };
    // True when CheckColumn returns, false when it throws any std::exception, so a column that
    // cannot be checked is told apart without ending the test.
    const auto checks = [](int32_t i) {
        try {
            CheckColumn(i);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Lines l = TwoColumnFile();
        for (const auto& [at, text] : c.lines) l[at] = text;
        script.messages.clear();
        Import(Write("two.txt", l));
        // Any message at all fails the case: even a column that cannot be checked must be imported
        // silently.
        for (const auto& m : script.messages) ADD_FAILURE() << m.text;
        ASSERT_EQ(gCond.ColCount, 2);
        NormaliseRoute(gCond);  // as the window shows it
        // Kept after normalising, so the names read back after opening are compared with what the
        // window showed.
        const ProjectCondTbl imported = gCond;
        EXPECT_EQ(checks(1), c.firstChecks);
        EXPECT_TRUE(checks(2));

        // Scripts the file name and a Yes to the overwrite question, expects false from the save,
        // and returns the project file's bytes with those of the file of the same name plus "2".
        const auto save = [&](const char* name) {
            script.files.push_back((dir / name).string());
            script.answers.push_back(Answer::Yes);  // over an earlier case's file
            EXPECT_FALSE(cmds.msub_SaveProjectAs());
            return std::pair{ReadBytes(dir / name), ReadBytes(dir / (std::string(name) + "2"))};
        };
        const auto first = save("imported.kud");
        // Opens the file just saved, replacing the imported project in memory.
        script.files.push_back((dir / "imported.kud").string());
        cmds.msub_OpenProject();
        for (const auto& m : script.messages) ADD_FAILURE() << m.text;
        EXPECT_EQ(gFileName, "imported.kud");
        EXPECT_EQ(gCond.Bukken.value(), imported.Bukken.value());
        EXPECT_EQ(gCond.Tantou.value(), imported.Tantou.value());
        EXPECT_EQ(checks(1), c.firstChecks);
        // A second save of the reopened project, under another name, must reproduce both files
        // exactly.
        const auto second = save("again.kud");
        EXPECT_TRUE(first.first == second.first) << "the project file changed";
        EXPECT_TRUE(first.second == second.second) << "the base-rebar list changed";
    }
}

TEST_F(Command, WithoutTheOptionsDialogTheProjectIsSymmetricAndSeismic)
{
    // With no hook the options dialog is skipped; the preset load kind of 2 must come back as 0.
    command.askOptions = nullptr;
    gShortLoadKind = 2;
    Import(Write("two.txt", TwoColumnFile()));
    ASSERT_EQ(gCond.ColCount, 2);
    EXPECT_EQ(gShortLoadKind, 0);
    EXPECT_EQ(gCond.SymmetryX, kTrue);
    EXPECT_EQ(gCond.SymmetryY, kTrue);
}

TEST_F(Command, ChosenOptionsGoIntoStressesZonesAndRebarList)
{
    // Stands for the user's choices in the options dialog, applied before the import computes
    // stresses.
    options = [] {
        gShortLoadKind = 2;
        gCond.SymmetryX = kFalse;
        gCond.SymmetryY = kFalse;
    };
    Import(Write("two.txt", TwoColumnFile()));
    ASSERT_EQ(gCond.ColCount, 2);
    EXPECT_EQ(gShortLoadKind, 2);
    EXPECT_EQ(gCond.SymmetryX, kFalse);
    for (int32_t i = 1; i <= 2; ++i) {
        // Each column as the project load would check it on its own.
        const ColumnDataTbl imported = gColumns(i);
        const ColumnResultTbl results = gResults(i);
        CheckColumn(i);
        KvEngineRef engine(*gKv);
        SetKvBaseInputs(engine, gColumns(i));
        LoadRebarZoneDetails(engine, static_cast<int16_t>(i), gColumns(i).CenColWall(0));
        EXPECT_TRUE(gColumns(i) == imported) << i;
        EXPECT_TRUE(gResults(i) == results) << i;
    }
    // The snow loads are in the short-term design cases.
    DesignTable des{};
    // Rebuilds the design table for cases 1 to 6 from column 2's loads alone.
    for (int16_t k = 1; k <= 6; ++k) BuildDesignStressTable(des, gColumns(2).LoadTbl, k);
    EXPECT_TRUE(des == gResults(2).DesignStress);
    // Rebuilding the rebar list from the imported columns must give the same list.
    const clsFendral list = gFendral;
    RebuildColumnRebar();
    EXPECT_TRUE(gFendral == list);
}

TEST_F(Command, DroppedColumnLeavesTheOthers)
{
    Lines l = TwoColumnFile();
    // The first column's model is unknown, so the base chooser is asked about column 1 only. That
    // column is left out and the second becomes column 1 with no message.
    l[18] = "KVNAME,UNKNOWN1";  // the first column's model
    Import(Write("drop.txt", l));
    EXPECT_EQ(chooser.asked, std::vector<int32_t>{1});
    ASSERT_EQ(gCond.ColCount, 1);
    EXPECT_EQ(gColumns.ubound(), 1);
    EXPECT_EQ(vb::Trim(text::FieldText(gColumns(1).ColName)), "C2(X1-Y1)");
    EXPECT_EQ(gFendral.GetCount(), 1);
    EXPECT_TRUE(script.messages.empty());
}

TEST_F(Command, BadFilesChangeNothing)
{
    const Lines two = TwoColumnFile();
    // Returns the two-column file with one 0-based line replaced, encoded by Cp932Text.
    auto with = [&](std::size_t at, const std::string& line) {
        Lines l = two;
        l[at] = line;
        return Cp932Text(l);
    };
    const std::string full = Cp932Text(two);
    // Drops the last two lines, so the last column is cut at a line end.
    Lines cut(two.begin(), two.end() - 2);
    ExpectRefused("cut at a line end", Cp932Text(cut), "柱データが途中で終わっています");
    // Cuts 20 bytes before the end, so the last line is cut partway.
    ExpectRefused("cut inside a line", full.substr(0, full.size() - 20), "柱データが途中で終わっています");
    // The load value is the letter O after a 1, not a number.
    ExpectRefused("load no number", with(22, "BPLX,1O,0,0,0,0"), "数値として読めない値があります");
    ExpectRefused("axis count no number", with(5, "AXIS,two,3"), "数値として読めない値があります");
    ExpectRefused("axis index no number", with(13, "CAXIS,x,3"), "数値として読めない値があります");
    // A count too large for a 16-bit integer (-32768 to 32767 in the message of the standard-error
    // test).
    ExpectRefused("huge axis count", with(5, "AXIS,99999999,1"), "整数の範囲");
    ExpectRefused("negative axis count", with(5, "AXIS,-1,3"), "軸の数が正しくありません");
    ExpectRefused("axis index beyond the count", with(13, "CAXIS,3,3"), "軸番号が軸の数の範囲外です");
    ExpectRefused("too few axis names", with(7, "BPANY,Y1,Y2"), "軸名の数が軸の数より少なくなっています");
    ExpectRefused("invalid route", with(8, "ROOT,4,3"), "設計ルートの値が不正です。強制終了します。");
    // A factor that a saved project could not be opened with again.
    ExpectRefused("gamma beyond any load", with(9, "BPGAM,1e308,1.5"), "γ・αの値が0～100の範囲を超えています。");
    ExpectRefused("negative alpha", with(11, "LS,2,0.7,-0.35"), "γ・αの値が0～100の範囲を超えています。");
    // Three bytes of a UTF-8 byte-order mark in front of an otherwise valid file.
    ExpectRefused("byte-order mark", "\xEF\xBB\xBF" + full, "ファイルの文字コードが正しくありません");
    // Two bytes inserted at offset 40 that the file's encoding cannot hold.
    ExpectRefused("not code page 932", full.substr(0, 40) + "\xFF\xFE" + full.substr(40),
                  "ファイルの文字コードが正しくありません");
    {
        // The lines are joined unconverted, so the names keep the source text's own encoding
        // instead of Cp932Text's.
        std::string utf8;
        for (const std::string& l : two) utf8 += l + "\r\n";
        ExpectRefused("UTF-8 names", utf8, "ファイルの文字コードが正しくありません");
    }
    // A closing line placed before any CAXIS line.
    ExpectRefused("closing line before the first column", with(4, "BRUYR,0,0,0,0,0"), "柱データ（CAXIS）より前に");
    ExpectRefused("closing line without a comma", with(37, "BRUYR"), "柱データの終わりを示す行が見つかりません");
    {
        Lines l = two;
        l[18] = "KVNAME,UNKNOWN1";
        l[44] = "BPNAME,UNKNOWN2";
        ExpectRefused("every column skipped", Cp932Text(l), "インポートできる柱がありません");
    }
    {
        Lines l = Axes();
        // Each pair adds one column: 40,000 in all, more than a 16-bit count can hold.
        for (int i = 0; i < 40000; ++i) l.insert(l.end(), {"CAXIS,1,1", "BPLX,1,0,0,0,0"});
        ExpectRefused("40,000 columns", Cp932Text(l), "柱の数が多すぎます");
    }
    {
        // A project file chosen by mistake.
        ExpectRefused("project file", EncodeProjectFile(gCond, gColumns, gKvBase),
                      "ファイルの文字コードが正しくありません");
    }
}

// Each of the four factors on its own: a value outside 0..100 stops the
// import with the message naming the line and its field, and the open
// project stays; the bounds themselves are taken into their own fields.
TEST_F(Command, EveryDesignFactorOutsideTheRangeIsRefused)
{
    // Each factor is one 0-based line, a builder for that line from the value text, and the field
    // the value lands in when accepted.
    struct Factor {
        const char* name;
        std::size_t line;  // 0-based in the two-column file
        std::function<std::string(const std::string&)> text;
        double ProjectCondTbl::*field;
    };
    const Factor factors[] = {
        {"gamma X", 9, [](const std::string& v) { return "BPGAM," + v + ",1.5"; }, &ProjectCondTbl::GammaX},
        {"gamma Y", 9, [](const std::string& v) { return "BPGAM,2.5," + v; }, &ProjectCondTbl::GammaY},
        {"alpha 1", 11, [](const std::string& v) { return "LS,1," + v + ",0.35"; }, &ProjectCondTbl::Alpha1},
        {"alpha 2", 11, [](const std::string& v) { return "LS,1,0.7," + v; }, &ProjectCondTbl::Alpha2},
    };
    const Lines two = TwoColumnFile();
    for (const Factor& f : factors) {
        // Values just outside and far outside the range, on both sides.
        for (const char* value : {"-0.001", "-1", "100.001", "101", "1e308", "-1e308"}) {
            Lines l = two;
            l[f.line] = f.text(value);
            const std::string what = std::string(f.name) + " " + value;
            // An earlier import of its own as the open project.
            gDataChanged = false;
            // A good import first, so the refused file must leave a freshly imported two-column
            // project as it was.
            Import(Write("good.txt", two));
            ASSERT_EQ(gCond.ColCount, 2) << what;
            ExpectRefused(what, Cp932Text(l));
            ASSERT_EQ(script.messages.size(), 1u) << what;
            const std::string keyword = l[f.line].substr(0, l[f.line].find(','));
            EXPECT_EQ(script.messages[0].text, "γ・αの値が0～100の範囲を超えています。（" + keyword + " : " + value +
                                                   "）\r\rファイル : " + (dir / "bad.txt").string() + "\r行 : " +
                                                   std::to_string(f.line + 1) + " 行目")
                << what;
        }
        // Both bounds and a value just inside are accepted, and the field holds the value as
        // vb::Val reads it.
        for (const char* value : {"0", "100", "99.999"}) {
            Lines l = two;
            l[f.line] = f.text(value);
            script.messages.clear();
            gDataChanged = false;
            Import(Write("edge.txt", l));
            const std::string what = std::string(f.name) + " " + value;
            EXPECT_TRUE(script.messages.empty()) << what;
            ASSERT_EQ(gCond.ColCount, 2) << what;
            EXPECT_EQ(gCond.*f.field, vb::Val(value)) << what;
        }
    }
}

// A stopped import writes one line to standard error: the file, the line
// and the value refused where they are known, then the reason as told; a
// system failure behind it follows with its own detail.
TEST_F(Command, TheStopOnStandardErrorNamesTheFileTheLineAndTheValue)
{
    const Lines two = TwoColumnFile();
    // Every case writes to this one path, truncating the previous case's bytes.
    const std::string bad = (dir / "bad.txt").string();
    // The two-column file with line `i` (0-based) replaced.
    const auto with = [&](std::size_t i, const char* text) {
        Lines l = two;
        l[i] = text;
        return Cp932Text(l);
    };
    const struct Case {
        const char* what;
        std::string bytes;
        std::string line;  // after the file's name
    } cases[] = {
        {"load no number", with(22, "BPLX,1O,0,0,0,0"),
         ", line 23, value \"1O\": 数値として読めない値があります。（BPLX : 1O）"},
        {"gamma beyond the range", with(9, "BPGAM,2.5,101"),
         ", line 10, value \"101\": γ・αの値が0～100の範囲を超えています。（BPGAM : 101）"},
        {"huge axis count", with(5, "AXIS,99999999,1"),
         ", line 6, value \"99999999\": 整数の範囲（-32768～32767）を超える値があります。（AXIS : 99999999）"},
        {"axis index beyond the count", with(13, "CAXIS,3,3"),
         ", line 14, value \"3,3\": 軸番号が軸の数の範囲外です。（CAXIS : 3,3）"},
        {"invalid route", with(8, "ROOT,4,3"),
         ", line 9, value \"4,3\": 設計ルートの値が不正です。強制終了します。"},
        {"too few axis names", with(7, "BPANY,Y1,Y2"),
         ", line 8: 軸名の数が軸の数より少なくなっています。（BPANY）"},
        {"cut at a line end", Cp932Text(Lines(two.begin(), two.end() - 2)),
         ", line " + std::to_string(two.size() - 2) + ": 柱データが途中で終わっています。"},
        {"no columns", Cp932Text(Lines{"TITLE,x", "AXIS,1,1"}),
         ": 柱のデータがありません。インポートを中止します。  ファイル内容を確認してください。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(bad, std::ios::binary | std::ios::trunc) << c.bytes;
        script.messages.clear();
        ::testing::internal::CaptureStderr();
        Import(bad);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(script.messages.size(), 1u);
        EXPECT_EQ(err, "SRC_Okv: import stopped: " + bad + c.line + "\n");
    }

    // A file that is not there: the stop as told, then on a line of its own
    // the system's detail.
    const std::string missing = (dir / "missing.txt").string();
    ::testing::internal::CaptureStderr();
    Import(missing);
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Only the first line is fixed. The system's detail differs between systems, so the lines
    // after the first newline are only checked to carry the prefix and the path.
    const std::string first = "SRC_Okv: import stopped: " + missing + ": ファイルを開けませんでした。";
    EXPECT_EQ(err.substr(0, first.size()), first) << err;
    const std::size_t next = err.find('\n');
    ASSERT_NE(next, std::string::npos) << err;
    EXPECT_NE(err.find("SRC_Okv: ", next), std::string::npos) << err;
    EXPECT_NE(err.find(missing, next), std::string::npos) << err;
}

TEST_F(Command, FileWithoutColumnsGivesTheNoColumnMessage)
{
    const Project before;
    // Header lines with no CAXIS line, so the file holds no column.
    Import(Write("head.txt", Lines{"TITLE,x", "AXIS,1,1", "BPANX,A", "BPANY,1", "XCAXIS,1,1"}));
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].text, "柱のデータがありません。インポートを中止します。\r\rファイル内容を確認してください。");
    EXPECT_EQ(script.messages[0].title, kStopTitle);
    EXPECT_TRUE(Project() == before);
    EXPECT_FALSE(cmds.mblnLoading);
    EXPECT_TRUE(host.calls.empty());
    // The refused file's name is still remembered for the next dialog.
    EXPECT_EQ(gImportFile, "head.txt");

    // A file that is not there.
    script.messages.clear();
    Import((dir / "missing.txt").string());
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].title, kStopTitle);
    EXPECT_TRUE(Project() == before);
}

TEST_F(Command, RandomDamageEndsInAnImportOrAMessage)
{
    const Lines two = TwoColumnFile();
    // A fixed seed gives the same 150 rounds on every run, so a failing round number can be
    // reproduced.
    std::mt19937 rng(20261211);
    const char* const junk[] = {"", ",", "abc", "-1", "99999999", "CAXIS,1,1", "BRUYR", "1e400", "#R", "\x81",
                                "CAXIS,2,3", "BPNAME,", "AXIS,0,0", "ROOT,3,3", "CSIZE,Q", "\xE3\x81\x82"};
    int imported = 0;
    int refused = 0;
    for (int round = 0; round < 150; ++round) {
        Lines l = two;
        // One to three edits per round.
        const int edits = 1 + static_cast<int>(rng() % 3);
        for (int e = 0; e < edits && !l.empty(); ++e) {
            const std::size_t at = rng() % l.size();
            // The five edits delete a line, duplicate one, replace one with junk, replace what
            // follows its first comma, or drop every line after it.
            switch (rng() % 5) {
            case 0: l.erase(l.begin() + static_cast<long>(at)); break;
            case 1: l.insert(l.begin() + static_cast<long>(at), l[at]); break;
            case 2: l[at] = junk[rng() % std::size(junk)]; break;
            case 3: {
                std::string& s = l[at];
                const std::size_t comma = s.find(',');
                if (comma != std::string::npos) s = s.substr(0, comma + 1) + junk[rng() % std::size(junk)];
                break;
            }
            default: l.resize(at + 1); break;
            }
        }
        std::string bytes = Cp932Text(l);
        // Every seventh round is also cut at a random byte, possibly inside a two-byte character.
        if (round % 7 == 0 && !bytes.empty()) bytes.resize(rng() % bytes.size());
        script.messages.clear();
        gDataChanged = false;
        const Project before;
        Import(Write("random.txt", bytes));
        EXPECT_FALSE(cmds.mblnLoading) << round;
        // A round counts as stopped only when its last message has the stop title; any other round
        // counts as imported.
        const bool stopped = !script.messages.empty() && script.messages.back().title == kStopTitle;
        if (stopped) {
            ++refused;
            EXPECT_TRUE(Project() == before) << round;
        } else {
            ++imported;
            // An imported project must be consistent: at least one column, with the columns and
            // the rebar list sized to the count.
            EXPECT_GE(gCond.ColCount, 1) << round;
            EXPECT_EQ(gColumns.ubound(), gCond.ColCount) << round;
            EXPECT_EQ(gFendral.GetCount(), gCond.ColCount) << round;
        }
    }
    // Both outcomes must occur, or the rounds have not exercised both paths.
    EXPECT_GT(imported, 0);
    EXPECT_GT(refused, 0);
}

}  // namespace
