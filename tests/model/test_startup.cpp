/*
 * Tests for reading, applying and writing startup settings, splitting the command line, and
 * InitDefaults' templates. The settings tests read and write QSettings ini files in per-process
 * temporary folders. The InitDefaults fixture points the data file globals and a fresh kv::KV at
 * the sample folder before each case. The globals are shared across tests, so a test that changes
 * gFcUpperLimit and gSIDisp directly saves and restores them.
 */
#include "model/startup.h"

#include "engine/kv.h"
#include "model/globals.h"

#include <QSettings>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace model;
namespace fs = std::filesystem;

namespace {

// Suffixed with the process id and emptied first, so a folder left by an earlier run with the same
// id starts clean; e.g. tag "settings" and pid 4242 give kv_settings_4242.
fs::path TempDir(const char* tag)
{
    const fs::path d = fs::temp_directory_path() / (std::string("kv_") + tag + "_" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// A folder of the test's own, removed when it goes: declared before the
// settings that live in it, it outlives their last write.
struct TempFolder {
    explicit TempFolder(const char* tag) : path(TempDir(tag)) {}
    ~TempFolder()
    {
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path operator/(const char* name) const { return path / name; }
    const fs::path path;
};

}  // namespace

TEST(StartupSettingsTest, DefaultsAndUnusableValues)
{
    const TempFolder dir("settings");
    // The file does not exist yet, so the first read sees only defaults.
    QSettings s(QString::fromStdString((dir / "a.ini").string()), QSettings::IniFormat);
    StartupSettings r = ReadStartupSettings(s, "/opt/prog");
    EXPECT_EQ(r.kvSeries, 1);
    EXPECT_TRUE(r.siDisp);
    EXPECT_EQ(r.dataFilePath, "/opt/prog");
    EXPECT_EQ(r.dataFileName, "\\data.mdb");
    EXPECT_EQ(r.fcUpperLimit, 240);

    struct Case {
        const char* kvv;
        const char* si;
        const char* fc;
        int16_t series;
        bool siDisp;
        double fcLimit;
    };
    // Each row is one unusable or edge value with the result it must fall back to: a KvV of "2",
    // "99" or "abc" reads as series 1, and a limit of "x" or "" reads as 240, while "-1" still
    // counts as true.
    const Case cases[] = {
        {"0", "False", "300", 0, false, 300}, {"6", "true", "240", 6, true, 240},  {"4", "-1", "180.5", 4, true, 180.5},
        {"2", "0", "x", 1, false, 240},       {"abc", "maybe", "", 1, true, 240}, {"99", "TRUE", "1e400", 1, true, 240},
        // Out of a double's range, or a limit every strength would be cut to.
        {"1", "1e400", "0", 1, true, 240},    {"1", "-1e400", "-5", 1, true, 240},
        {"1", "&HFFFFFFFFFFFF", "-1e400", 1, true, 240}, {"1", "False", "1e-3", 1, false, 1e-3},
    };
    // Every pass overwrites the same three keys, so no row's values carry into the next.
    for (const Case& c : cases) {
        s.beginGroup("Settings");
        s.setValue("KvV", c.kvv);
        s.setValue("DispSIFlag", c.si);
        s.setValue("FcUpperLimit", c.fc);
        s.endGroup();
        r = ReadStartupSettings(s, "/opt/prog");
        EXPECT_EQ(r.kvSeries, c.series) << c.kvv;
        EXPECT_EQ(r.siDisp, c.siDisp) << c.si;
        EXPECT_EQ(r.fcUpperLimit, c.fcLimit) << c.fc;
    }
}

TEST(StartupSettingsTest, BlankCatalogueNameOrFolderTakesTheDefault)
{
    const TempFolder dir("catalogue");
    QSettings s(QString::fromStdString((dir / "c.ini").string()), QSettings::IniFormat);
    struct Case {
        const char* path;
        const char* name;
        const char* wantPath;
        const char* wantName;
    };
    const Case cases[] = {
        {"", "", "/opt/prog", "\\data.mdb"},
        {"  ", "\\cat.mdb", "/opt/prog", "\\cat.mdb"},
        {"/srv/db", "", "/srv/db", "\\data.mdb"},
    };
    for (const Case& c : cases) {
        // The "Settings/" prefix addresses the same group the first test enters with beginGroup.
        s.setValue("Settings/DataFilePath", c.path);
        s.setValue("Settings/DataFileName", c.name);
        const StartupSettings r = ReadStartupSettings(s, "/opt/prog");
        EXPECT_EQ(r.dataFilePath, c.wantPath) << c.path;
        EXPECT_EQ(r.dataFileName, c.wantName) << c.name;
    }
}

TEST(StartupSettingsTest, FcUpperLimitIsStoredInKgfAndShownInTheDisplayUnit)
{
    // Saved because ApplyStartupSettings and the writes below change globals that later tests
    // read.
    const double savedLimit = gFcUpperLimit;
    const bool savedSI = gSIDisp;
    StartupSettings st;
    st.fcUpperLimit = 240;
    st.siDisp = true;
    // With SI display on, the stored kgf limit is shown scaled by a tenth: 240 becomes 24.
    ApplyStartupSettings(st);
    EXPECT_EQ(gFcUpperLimit, 24);
    st.siDisp = false;
    ApplyStartupSettings(st);
    EXPECT_EQ(gFcUpperLimit, 240);

    const TempFolder dir("write");
    QSettings s(QString::fromStdString((dir / "b.ini").string()), QSettings::IniFormat);
    gSIDisp = true;
    gFcUpperLimit = 27;
    gDataFileName = "\\cat.mdb";
    // The write scales the shown value back to kgf, so 27 is read back as 270.
    WriteStartupSettings(s);
    const StartupSettings back = ReadStartupSettings(s, "/x");
    EXPECT_EQ(back.fcUpperLimit, 270);
    EXPECT_TRUE(back.siDisp);
    EXPECT_EQ(back.dataFileName, "\\cat.mdb");
    // The flag is stored as the text "True".
    EXPECT_EQ(s.value("Settings/DispSIFlag").toString().toStdString(), "True");
    gFcUpperLimit = savedLimit;
    gSIDisp = savedSI;
}

TEST(StartupCommandLine, Split)
{
    struct Case {
        const char* line;
        const char* dir;
        const char* name;
    };
    const Case cases[] = {
        {"C:\\data\\p.kud", "C:\\data\\", "p.kud"},
        {"/home/u/p q.kud", "/home/u/", "p q.kud"},
        {"p.kud", "", "p.kud"},
        {"C:\\data\\", "C:\\data\\", ""},
        {"\"/home/u/my p.kud\"", "/home/u/", "my p.kud"},
    };
    for (const Case& c : cases) {
        // Prefilled with "old" so each row proves both outputs are overwritten, even with an empty
        // string.
        std::string dir = "old", name = "old";
        SplitCommandLine(c.line, dir, name);
        EXPECT_EQ(dir, c.dir) << c.line;
        EXPECT_EQ(name, c.name) << c.line;
    }
}

class InitDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets a fresh KV over the sample data and a freshly emptied program folder, so
        // an LLumo entry exists only when a test makes one.
        gDataFilePath = KV_SAMPLE_DIR;
        gDataFileName = "\\data.mdb";
        gKv = std::make_unique<kv::KV>(KV_SAMPLE_DIR);
        program = TempDir("program");
    }
    void TearDown() override
    {
        // The KV is released before its test's program folder goes.
        gKv.reset();
        fs::remove_all(program);
    }
    fs::path program;
};

TEST_F(InitDefaultsTest, TemplatesByDisplayUnit)
{
    struct Case {
        bool si;
        double fc, fcSrc, slabFc, srcFc, unit;
    };
    // Every template value is divided by ten in SI display, e.g. 210 becomes 21, and the unit
    // factor becomes 9.80665.
    for (const Case& c : {Case{false, 210, 240, 180, 240, 1.0}, Case{true, 21, 24, 18, 24, 9.80665}}) {
        gSIDisp = c.si;
        gKvSeries = 1;
        InitDefaults(program.string());
        EXPECT_EQ(gCondDefault.Fc, c.fc);
        EXPECT_EQ(gCondDefault.FcSrc, c.fcSrc);
        EXPECT_EQ(gColumnDefault.Fc, c.fc);
        EXPECT_EQ(gColumnDefault.SlabFc, c.slabFc);
        EXPECT_EQ(gColumnDefaultSrc.Fc, c.srcFc);
        EXPECT_EQ(gUnitFactor, c.unit);
        EXPECT_EQ(gKv->SIFlag(), c.si);
        EXPECT_EQ(gFileName, "untitled.kud");
    }
}

TEST_F(InitDefaultsTest, TemplateModelBySeriesAndItsSlabGeometry)
{
    gSIDisp = true;
    struct Case {
        int16_t series;
        int32_t id;
        int16_t kvv;
    };
    // Series 0 takes model 100100 with KvV 2; series 1, 4 and 6 all take 150310 with KvV 4.
    for (const Case& c : {Case{0, 100100, 2}, Case{1, 150310, 4}, Case{4, 150310, 4}, Case{6, 150310, 4}}) {
        gKvSeries = c.series;
        InitDefaults(program.string());
        EXPECT_EQ(gColumnDefault.KolvanID, c.id);
        EXPECT_EQ(gColumnDefault.KvV, c.kvv);
        EXPECT_EQ(gColumnDefaultSrc.KolvanID, 1000500);
        EXPECT_EQ(gColumnDefaultSrc.KvV, c.kvv);
        EXPECT_EQ(gKvBaseDefault.ID, c.id);
        EXPECT_EQ(gCond.SMode, kTrue);
        // The SRC template was copied before the base filled the slab values.
        EXPECT_EQ(gColumnDefaultSrc.SlabQ_d2, 200);
        EXPECT_EQ(gColumnDefaultSrc.SlabQ_B1X, 0);
    }
    // Series 4: d2 is the base's L_C.
    EXPECT_EQ(gColumnDefault.SlabQ_d2, gKvBaseDefault.L_C);
    EXPECT_EQ(gColumnDefault.RBarMat.value(), std::string(8, '\0'));
    EXPECT_EQ(gColumnDefault.RBarVal.value(), "16  ");
}

TEST_F(InitDefaultsTest, LLumoEntryFileOrFolder)
{
    gSIDisp = true;
    gKvSeries = 1;
    InitDefaults(program.string());
    EXPECT_FALSE(gShowDispF2);
    // An empty file is enough; only the entry's presence is checked.
    std::ofstream(program / "LLumo") << "";
    InitDefaults(program.string());
    EXPECT_TRUE(gShowDispF2);
    fs::remove(program / "LLumo");
    // A folder of the same name turns the flag on as well.
    fs::create_directory(program / "LLumo");
    InitDefaults(program.string());
    EXPECT_TRUE(gShowDispF2);
    EXPECT_TRUE(gNMCurveShow(0));
    EXPECT_FALSE(gNMCurveShow(2));
    EXPECT_EQ(gDispMode, 0);
    EXPECT_EQ(gKv->DataFileName(), "\\data.mdb");
}
