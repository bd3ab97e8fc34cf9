/*
 * Checks how project files are encoded, read and saved. The layout tests encode records through
 * the codec and read fields back with I16At, I32At and F64At at fixed offsets, so a shifted field
 * shows up independently of the codec. The ProjectRead fixture builds whole files by hand for the
 * current, 4.x, 2/3 and oldest layouts and checks the conversions, unit fixes and refusals; it
 * saves global defaults in SetUp and restores them in TearDown. The writing tests drive
 * WriteFileAtomically and WriteFilesAtomically through permissions, links, size limits, killed or
 * stopped child processes, injected disk errors and an exFAT mount. Each time they check that
 * either the new files or both old files remain, and that only leftovers no running save holds are
 * removed.
 */
#include "model/project_file.h"

#include "catalogue_globals.h"
#include "engine/kv.h"
#include "model/globals.h"
#include "model/stress.h"
#include "tests/model/disk_faults.h"
#include "tests/model/file_size_limit.h"
#include "tests/model/fuse_disk.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <set>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace model;
namespace fs = std::filesystem;

namespace {

// File bytes laid down at the documented offsets, independent of the codec.
class Bytes {
public:
    // The buffer starts all NUL, so any byte no setter writes stays zero, the way an unassigned
    // field reads. Setters copy values in host byte order and return *this so that calls chain.
    explicit Bytes(std::size_t n) : b(n, '\0') {}
    Bytes& i16(std::size_t at, int16_t v) { return put(at, &v, 2); }
    Bytes& i32(std::size_t at, int32_t v) { return put(at, &v, 4); }
    Bytes& f64(std::size_t at, double v) { return put(at, &v, 8); }
    // Blank-padded CP932 bytes (ASCII here, or bytes given as they are).
    Bytes& text(std::size_t at, std::size_t n, std::string_view s)
    {
        // Text longer than n is cut at n bytes and shorter text is padded with blanks, so exactly
        // n bytes are written: text(at, 5, "xy") lays down "xy" and three blanks.
        std::string t(s.substr(0, n));
        t.resize(n, ' ');
        return put(at, t.data(), n);
    }
    std::string b;

private:
    // Nothing checks bounds: at + n must lie within b, which the size given to the constructor has
    // to allow for.
    Bytes& put(std::size_t at, const void* p, std::size_t n)
    {
        std::memcpy(b.data() + at, p, n);
        return *this;
    }
};

// The readers copy through memcpy rather than casting a pointer, since doubles sit at offsets such
// as 122 or 498 that are not multiples of 8.
int16_t I16At(const std::string& b, std::size_t at)
{
    int16_t v;
    std::memcpy(&v, b.data() + at, 2);
    return v;
}
int32_t I32At(const std::string& b, std::size_t at)
{
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
double F64At(const std::string& b, std::size_t at)
{
    double v;
    std::memcpy(&v, b.data() + at, 8);
    return v;
}

}  // namespace

// Every field set here must land at its fixed byte offset in a record of exactly
// kProjectRecordSize bytes. A true flag such as SMode or UltMQMode is stored as the int16 -1.
TEST(ProjectRecordLayout, SizesAndOffsets)
{
    ProjectCondTbl c;
    c.ColCount = 3;
    c.Bukken = "B";
    c.Fc = 21;
    c.Version = "Version 5.06";
    c.GFactor = 9.80665;
    c.SMode = kTrue;
    c.BukkenDate = 45000;
    c.ImportDir = "dir";
    c.ImportFile = "f";
    c.DesignRootX = 12;
    c.DesignRootY = 21;
    c.GammaY = 1.5;
    c.FcSrc = 24;
    c.UltMQMode = kTrue;
    c.BrBeta1 = 0.5;
    c.BrBeta2 = 0.75;
    // Reserve elements are int16 from offset 562, so index n sits at 562 + 2 × (n - 1):
    // Reserve(1015) is at 562 + 2028 = 2590, the last assertion.
    c.Reserve(1) = 7;
    c.Reserve(1015) = 8;
    const std::string b = EncodeProjectRecord(c);
    ASSERT_EQ(b.size(), kProjectRecordSize);
    EXPECT_EQ(I16At(b, 0), 3);
    // Text fields are blank padded to their width: the one-letter Bukken is followed by 49 blanks
    // to fill 50 bytes.
    EXPECT_EQ(b.substr(2, 50), "B" + std::string(49, ' '));
    EXPECT_EQ(F64At(b, 64), 21);
    EXPECT_EQ(b.substr(72, 12), "Version 5.06");
    EXPECT_EQ(F64At(b, 122), 9.80665);
    EXPECT_EQ(I16At(b, 134), -1);
    EXPECT_EQ(b.substr(136, 50), std::string(50, '\0'));  // never assigned: NULs
    EXPECT_EQ(F64At(b, 236), 45000);
    EXPECT_EQ(b.substr(244, 3), "dir");
    EXPECT_EQ(b.substr(394, 1), "f");
    EXPECT_EQ(I16At(b, 494), 12);
    EXPECT_EQ(I16At(b, 496), 21);
    EXPECT_EQ(F64At(b, 498), 1.5);
    EXPECT_EQ(F64At(b, 528), 24);
    EXPECT_EQ(I16At(b, 544), -1);
    EXPECT_EQ(F64At(b, 546), 0.5);
    EXPECT_EQ(F64At(b, 554), 0.75);
    EXPECT_EQ(I16At(b, 562), 7);
    EXPECT_EQ(I16At(b, 2590), 8);
}

// Multi-index arrays are stored with the first index running fastest. LoadTbl has 8 entries on its
// first index and both indexes start at 1, so (i, j) sits at 440 + 8 × ((i - 1) + 8 × (j - 1)).
// That puts (2, 1) at +8, (1, 2) at +64 and (8, 20) at 8 × (7 + 152) = +1272.
TEST(ColumnRecordLayout, SizesAndOffsetsFirstIndexFastest)
{
    ColumnDataTbl c;
    c.ColName = "C1";
    c.KolvanID = 150310;
    c.ColV = 2;
    c.ColID = 501;
    c.HDim(1) = 400;
    c.ColMatCode = 9;
    c.ColF = 2.4;
    c.ColSpec(0) = 83.37;
    c.ColSpecUser(4) = 266;
    c.ColXYDiffer = kTrue;
    // SrcColSpec's first index has two entries starting at 0, so (1, 0) lies 8 bytes after (0, 0)
    // and (0, 1) lies 16 bytes after it.
    c.SrcColSpec(1, 0) = 5;
    c.SrcColSpec(0, 1) = 6;
    c.RBarMat = "SD345";
    c.RBarVal = "D22";
    c.RtN(1) = 4;
    c.rD(0) = 769;
    c.SrcHDim(1, 1) = 11;
    c.SrcHDim(0, 2) = 12;
    c.SrcDim5(1) = 13;
    c.cD(0) = 900;
    c.cD2(1) = 14;
    c.RTabane(1) = 1;
    c.BPLen = 15;
    c.LoadTbl(2, 1) = 16;
    c.LoadTbl(1, 2) = 17;
    c.LoadTbl(8, 20) = 18;
    c.AxisYNo = 3;
    c.AxisXName = "X1";
    c.Fc = 21;
    c.CSizeKind = "A";
    c.CSizeVal6 = 19;
    // LumoQuCond is int16 from 1764, with a first index of 0 to 1 and a second starting at 1. So
    // (1, 1) is element 1 at 1766 and (0, 2) is element 2 at 1768.
    c.LumoQuCond(1, 1) = 2;
    c.LumoQuCond(0, 2) = 1;
    c.RebarZone(1, 2) = 2;
    c.HoopSize = "13";
    c.HoopMat = "SD295";
    c.HoopN(1) = 4;
    c.HoopPitch = 150;
    c.CenColWall(3) = 1;
    // FShear is int16 from 1812, and the asserted offsets put (2, 0) at 1814 and (1, 1) at 1826.
    // Its first index therefore starts at 1 and runs over seven entries.
    c.FShear(2, 0) = 3;
    c.FShear(1, 1) = 2;
    c.SlabFc = 18;
    c.SlabQ_B2Y = 650;
    c.LoadTblBR(1, 1) = 20;
    c.Reserve(318) = 9;
    const std::string b = EncodeColumnRecord(c);
    ASSERT_EQ(b.size(), kColumnRecordSize);
    EXPECT_EQ(b.substr(0, 3), "C1 ");
    EXPECT_EQ(I32At(b, 50), 150310);
    EXPECT_EQ(I16At(b, 62), 2);
    EXPECT_EQ(I32At(b, 80), 501);
    EXPECT_EQ(F64At(b, 84), 400);
    EXPECT_EQ(I16At(b, 116), 9);
    EXPECT_EQ(F64At(b, 118), 2.4);
    EXPECT_EQ(F64At(b, 126), 83.37);
    EXPECT_EQ(F64At(b, 166 + 32), 266);
    EXPECT_EQ(I16At(b, 206), -1);
    EXPECT_EQ(F64At(b, 208 + 8), 5);   // (1, 0)
    EXPECT_EQ(F64At(b, 208 + 16), 6);  // (0, 1)
    EXPECT_EQ(b.substr(272, 8), "SD345   ");
    EXPECT_EQ(b.substr(280, 4), "D22 ");
    EXPECT_EQ(I16At(b, 286), 4);
    EXPECT_EQ(F64At(b, 300), 769);
    EXPECT_EQ(F64At(b, 316 + 8), 11);   // (1, 1)
    EXPECT_EQ(F64At(b, 316 + 16), 12);  // (0, 2)
    EXPECT_EQ(F64At(b, 388), 13);
    EXPECT_EQ(F64At(b, 396), 900);
    EXPECT_EQ(F64At(b, 420), 14);
    EXPECT_EQ(I16At(b, 430), 1);
    EXPECT_EQ(F64At(b, 432), 15);
    EXPECT_EQ(F64At(b, 440 + 8), 16);     // (2, 1)
    EXPECT_EQ(F64At(b, 440 + 64), 17);    // (1, 2)
    EXPECT_EQ(F64At(b, 440 + 1272), 18);  // (8, 20)
    EXPECT_EQ(I16At(b, 1722), 3);
    EXPECT_EQ(b.substr(1724, 10), "X1        ");
    EXPECT_EQ(F64At(b, 1744), 21);
    EXPECT_EQ(b.substr(1752, 4), "A   ");
    EXPECT_EQ(F64At(b, 1756), 19);
    EXPECT_EQ(I16At(b, 1766), 2);  // (1, 1)
    EXPECT_EQ(I16At(b, 1768), 1);  // (0, 2)
    EXPECT_EQ(I16At(b, 1778), 2);  // RebarZone (1, 2)
    EXPECT_EQ(b.substr(1780, 4), "13  ");
    EXPECT_EQ(b.substr(1784, 8), "SD295   ");
    EXPECT_EQ(I16At(b, 1794), 4);
    EXPECT_EQ(F64At(b, 1796), 150);
    EXPECT_EQ(I16At(b, 1810), 1);
    EXPECT_EQ(I16At(b, 1814), 3);       // FShear (2, 0)
    EXPECT_EQ(I16At(b, 1812 + 14), 2);  // FShear (1, 1)
    EXPECT_EQ(F64At(b, 1840), 18);
    EXPECT_EQ(F64At(b, 1888), 650);
    EXPECT_EQ(F64At(b, 1896), 20);
    EXPECT_EQ(I16At(b, 3810), 9);
}

TEST(KvBaseRecordLayout, SizesAndOffsets)
{
    KvBaseTbl k;
    k.ID = 100230;
    k.KvName = "QX350E";
    k.KvV = 1;
    k.KvLen(1, 1) = 460;
    k.KvH = 5;
    k.KvT(2) = 40;
    k.KvWeight = 6;
    k.HenshinE(1) = 50;
    k.AbV = 1;
    k.AbF = 2.4;
    k.AbNum = 2;
    k.AbD = 30;
    k.Kbs(1) = 7;
    // As in the other records, the true RotateMode is stored as int16 -1, here at 270.
    k.RotateMode = kTrue;
    k.EXY(0) = 8;
    // EXYMode elements are 5-byte texts; element 1 starts at 293 and "ab" is blank padded to fill
    // it.
    k.EXYMode(1) = "ab";
    k.KbsSI(0) = 9;
    k.PartsWeight = 10;
    k.L_C = 432.5;
    k.ColSize = 350;
    k.KvLenC_SV(1) = 11;
    k.bb_SV = 12;
    k.Tu(2) = 13;
    k.Reserve(16) = 14;
    const std::string b = EncodeKvBaseRecord(k);
    ASSERT_EQ(b.size(), kKvBaseRecordSize);
    EXPECT_EQ(I32At(b, 0), 100230);
    EXPECT_EQ(b.substr(4, 7), "QX350E ");
    EXPECT_EQ(I16At(b, 54), 1);
    EXPECT_EQ(F64At(b, 56 + 8), 460);  // (1, 1)
    EXPECT_EQ(F64At(b, 152), 5);
    EXPECT_EQ(F64At(b, 168), 40);
    EXPECT_EQ(F64At(b, 192), 6);
    EXPECT_EQ(F64At(b, 208), 50);
    EXPECT_EQ(I16At(b, 216), 1);
    EXPECT_EQ(F64At(b, 220), 2.4);
    EXPECT_EQ(I16At(b, 228), 2);
    EXPECT_EQ(F64At(b, 230), 30);
    EXPECT_EQ(F64At(b, 262), 7);
    EXPECT_EQ(I16At(b, 270), -1);
    EXPECT_EQ(F64At(b, 272), 8);
    EXPECT_EQ(b.substr(293, 5), "ab   ");
    EXPECT_EQ(F64At(b, 298), 9);
    EXPECT_EQ(F64At(b, 314), 10);
    EXPECT_EQ(F64At(b, 458), 432.5);
    EXPECT_EQ(F64At(b, 466), 350);
    EXPECT_EQ(F64At(b, 482), 11);
    EXPECT_EQ(F64At(b, 490), 12);
    EXPECT_EQ(F64At(b, 514), 13);
    EXPECT_EQ(I16At(b, 552), 14);
}

TEST(ProjectCodec, RoundTripKeepsEveryByte)
{
    // Double-byte names (CP932), NUL fields never assigned, negative values.
    ColumnDataTbl c;
    // The name mixes full-width characters and a blank, the load value is negative and tiny, and
    // KolvanID is negative. The round trip must keep sign, precision and double-byte text.
    c.ColName = "通り芯Ａ－１ 柱";
    c.AxisXName = "Ⅰ通";
    c.KolvanID = -5;
    c.LoadTbl(3, 7) = -1.25e-7;
    const std::string bc = EncodeColumnRecord(c);
    const ColumnDataTbl back = DecodeColumnRecord(bc);
    // Decoding then encoding must give back both an equal record and the same bytes, so no field
    // may be normalised on the way through.
    EXPECT_EQ(back, c);
    EXPECT_EQ(EncodeColumnRecord(back), bc);
    // RBarMat was never assigned, so it decodes as 8 NULs rather than blanks, and the codec keeps
    // that difference.
    EXPECT_EQ(back.RBarMat.value(), std::string(8, '\0'));

    // Bytes that did not come from this codec survive too.
    Bytes raw(kProjectRecordSize);
    // The pattern (i × 7) mod 127 fills every byte, including those of doubles, int16 flags and
    // reserve fields, with values that are not encoder defaults. Any field the codec rebuilds
    // instead of copying shows up as a mismatch.
    for (std::size_t i = 0; i < raw.b.size(); ++i) raw.b[i] = static_cast<char>((i * 7) % 0x7F);
    raw.text(2, 50, "\x8c\x9f\x93\xa2");  // 検討 in CP932
    const std::string again = EncodeProjectRecord(DecodeProjectRecord(raw.b));
    EXPECT_EQ(again, raw.b);
}

// Names arrive as UTF-8 and are stored in the 50-byte CP932 field, cut only between characters,
// with blanks after whatever was kept.
TEST(ProjectCodec, DoubleByteNamesAreCutAtACharacterBoundary)
{
    struct Case {
        std::string name;
        std::size_t keptChars;
    };
    const Case cases[] = {
        {std::string(25 * 3, '\0'), 25},  // filled below: exactly 50 bytes
        {std::string(30 * 3, '\0'), 25},  // 60 bytes: cut to 25 characters
        {"A" + std::string(25 * 3, '\0'), 25},  // A and 24: the 25th would straddle byte 50
    };
    for (Case c : cases) {
        // "柱" is 3 bytes of UTF-8 and 2 of CP932.
        for (std::size_t i = c.name[0] == 'A' ? 1 : 0; i + 3 <= c.name.size(); i += 3) c.name.replace(i, 3, "柱");
        ColumnDataTbl col;
        col.ColName = c.name;
        const std::string b = EncodeColumnRecord(col);
        ASSERT_EQ(b.size(), kColumnRecordSize);
        const ColumnDataTbl back = DecodeColumnRecord(b);
        const std::string name = back.ColName.value();
        const std::size_t lead = c.name[0] == 'A' ? 1 : 0;
        // The expected UTF-8 prefix keeps the lead byte plus the kept characters at 3 bytes each,
        // while the padding is counted in CP932 bytes. For the "A" case that is 1 + 2 × 24 = 49
        // bytes, so one blank follows.
        std::string expected = c.name.substr(0, lead + 3 * (c.keptChars - lead));
        const std::size_t bytes = lead + 2 * (c.keptChars - lead);
        expected.append(50 - bytes, ' ');
        EXPECT_EQ(name.substr(0, expected.size()), expected) << c.keptChars;
        EXPECT_EQ(I32At(b, 50), 0);  // the next field is untouched
    }
}

TEST(StrengthUnitFix, BothDisplays)
{
    struct Case {
        double f;
        bool si;
        double expected;
    };
    const Case cases[] = {{100, true, 100}, {100, false, 100}, {210, true, 21}, {21, true, 21},
                          {24, false, 240}, {240, false, 240}, {100.5, true, 10.05}};
    // With SI display, 210 and 100.5 are divided by ten while 21 and 100 are kept. Without it, 24
    // is multiplied by ten while 240 and 100 are kept, so 100 is unchanged either way.
    for (const Case& c : cases) EXPECT_EQ(FixStrengthUnit(c.f, c.si), c.expected) << c.f << " " << c.si;
}

TEST(VersionTable, ExactTextsOnly)
{
    EXPECT_EQ(LayoutOfVersion("Version 5.06"), FileLayout::Current);
    EXPECT_EQ(LayoutOfVersion("Version 5.00"), FileLayout::Current);
    EXPECT_EQ(LayoutOfVersion("Version 4.01"), FileLayout::V4);
    EXPECT_EQ(LayoutOfVersion("Version 3.01"), FileLayout::V3);
    EXPECT_EQ(LayoutOfVersion("Version 2.00"), FileLayout::V3);
    // Only exact texts select a layout. A lower-case "version" and an unlisted number such as 5.07
    // both fall to Oldest, the same as a text that is no version at all, such as a column name.
    EXPECT_EQ(LayoutOfVersion("version 5.06"), FileLayout::Oldest);
    EXPECT_EQ(LayoutOfVersion("Version 5.07"), FileLayout::Oldest);
    EXPECT_EQ(LayoutOfVersion("C1"), FileLayout::Oldest);
}

class ProjectRead : public ::testing::Test {
protected:
    // Reading uses global display and default settings. SetUp saves them, forces SI display and
    // builds fresh defaults; TearDown puts the saved values back so no test sees another's
    // settings. Each test also gets its own engine over KV_SAMPLE_DIR.
    void SetUp() override
    {
        savedSI = gSIDisp;
        savedCondDefault = gCondDefault;
        savedSrc = gColumnDefaultSrc;
        gSIDisp = true;
        gCondDefault = MakeCondDefault(true, 44000, "", "");
        gColumnDefaultSrc = MakeColumnDefaultSrc(MakeColumnDefault(1, true, 21), true);
        engine = std::make_unique<kv::KV>(KV_SAMPLE_DIR);
    }
    void TearDown() override
    {
        gSIDisp = savedSI;
        gCondDefault = savedCondDefault;
        gColumnDefaultSrc = savedSrc;
    }

    // A current-layout file of `n` columns with the given version text.
    static Bytes CurrentFile(std::string_view version, int16_t n)
    {
        // The file holds the project record, then, for each column, its column record directly
        // followed by its base record. Column i + 1 therefore starts at kProjectRecordSize + i ×
        // (kColumnRecordSize + kKvBaseRecordSize).
        Bytes f(kProjectRecordSize + n * (kColumnRecordSize + kKvBaseRecordSize));
        // Offset 122 holds the unit factor, which the refusal test shows must be positive and
        // finite, and the -1 at 134 is the true SMode flag.
        f.i16(0, n).text(72, 50, version).f64(122, 9.80665).i16(134, -1);
        for (int16_t i = 0; i < n; ++i) {
            const std::size_t at = kProjectRecordSize + i * (kColumnRecordSize + kKvBaseRecordSize);
            f.text(at, 50, "C" + std::to_string(i + 1)).i32(at + 50, 150310).i16(at + 54, 4).i16(at + 56, 1);
            f.f64(at + 1744, 210).f64(at + 1840, 24).f64(at + 1896, 3.5);
            f.i32(at + kColumnRecordSize, 150310);
        }
        return f;
    }

    modeltest::CatalogueGlobals globals;
    std::unique_ptr<kv::KV> engine;
    bool savedSI = false;
    ProjectCondTbl savedCondDefault;
    ColumnDataTbl savedSrc;
};

TEST_F(ProjectRead, CurrentVersionWithUnitFixAndTail)
{
    // The version text has blanks on both sides and still reads as Current with short version
    // "5.06", and the 5000 trailing bytes are ignored.
    Bytes f = CurrentFile("  Version 5.06 ", 2);
    f.f64(236, 43000);
    f.b += std::string(5000, 'x');  // left over from a longer file
    // The second argument becomes BukkenDate for the 4.x and oldest layouts below, but a current
    // file keeps its own 43000.
    ProjectFileData p = ReadProjectBytes(f.b, 99999, *engine);
    EXPECT_EQ(p.layout, FileLayout::Current);
    EXPECT_EQ(p.shortVersion, "5.06");
    EXPECT_EQ(p.cond.ColCount, 2);
    EXPECT_EQ(p.cond.BukkenDate, 43000);  // the stored date, not the file's
    // Columns and bases are indexed from 1, so ubound equals the column count.
    EXPECT_EQ(p.columns.ubound(), 2);
    EXPECT_EQ(p.columns(2).ColName.value().substr(0, 3), "C2 ");
    // With SI display the stored Fc 210 reads as 21 and SlabFc 24 stays, as FixStrengthUnit gives.
    // With SI display off below, 210 stays and 24 becomes 240.
    EXPECT_EQ(p.columns(1).Fc, 21);
    EXPECT_EQ(p.columns(1).SlabFc, 24);
    EXPECT_EQ(p.columns(1).LoadTblBR(1, 1), 3.5);
    EXPECT_EQ(p.kvBase(1).ID, 150310);

    gSIDisp = false;
    p = ReadProjectBytes(f.b, 0, *engine);
    EXPECT_EQ(p.columns(1).Fc, 210);
    EXPECT_EQ(p.columns(1).SlabFc, 240);
}

TEST_F(ProjectRead, Version500Adjustments)
{
    Bytes f = CurrentFile("Version 5.00", 1);
    const std::size_t at = kProjectRecordSize;
    // The bytes written over the 5.00 file's flag fields are not what comes back. After reading,
    // LumoQuCond(0, 1) is -1, RebarZone(0, 1) is 2, and hoop size and material are "13" and
    // "SD295" with pitch 150. CenColWall(0) and FShear(1, 0) are 0 whatever the file held.
    f.i16(at + 1764 + 4, 1).i16(at + 1764 + 6, 2);  // LumoQuCond (0,2) 1, (1,2) 2
    f.i16(at + 1764, 5).i16(at + 1764 + 2, 5);
    f.i16(at + 1792 + 2, 1);                          // HoopN(1) 1
    f.i16(at + 1804, 1).i16(at + 1812, 3);            // CenColWall(0), FShear(1,0)
    const ProjectFileData p = ReadProjectBytes(f.b, 0, *engine);
    const ColumnDataTbl& c = p.columns(1);
    EXPECT_EQ(c.LumoQuCond(0, 1), -1);
    EXPECT_EQ(c.LumoQuCond(1, 1), 0);
    EXPECT_EQ(c.RebarZone(0, 1), 2);
    EXPECT_EQ(c.HoopSize.value(), "13  ");
    EXPECT_EQ(c.HoopMat.value(), "SD295   ");
    EXPECT_EQ(c.HoopN(0), -1);
    EXPECT_EQ(c.HoopPitch, 150);
    EXPECT_EQ(c.CenColWall(0), 0);
    EXPECT_EQ(c.FShear(1, 0), 0);
    // The file's SlabFc 24 comes back as 18 for a 5.00 file.
    EXPECT_EQ(c.SlabFc, 18);
    // Series 4: the catalogue's slab geometry and base sizes.
    engine->setKolvanID(150310);
    // Reading a 5.00 file selects each column's product in the engine. The test selects the same
    // product number with AbNum 1 so that the base's L1 can be compared with the engine's own
    // data.
    engine->setAbNum(1);
    EXPECT_EQ(p.kvBase(1).L1, engine->KvData().L1);
    EXPECT_EQ(c.SlabQ_d2, p.kvBase(1).L_C);
}

TEST_F(ProjectRead, Version501To503Adjustments)
{
    const std::size_t at = kProjectRecordSize;
    // Each version from 5.01 to 5.03 clears a different set of flags: 5.01 clears CenColWall, 5.02
    // keeps it but clears FShear, and 5.03 keeps both.
    Bytes f2 = CurrentFile("Version 5.02", 1);
    f2.i16(at + 1804, 1).i16(at + 1812, 3);
    ProjectFileData p = ReadProjectBytes(f2.b, 0, *engine);
    // SlabFc 24 in a 5.02 file becomes 18, and 180 with SI display off, so the 18 is set before
    // the unit fix multiplies by ten.
    EXPECT_EQ(p.columns(1).SlabFc, 18);
    EXPECT_EQ(p.columns(1).CenColWall(0), 1);  // kept by 5.02
    EXPECT_EQ(p.columns(1).FShear(1, 0), 0);
    gSIDisp = false;
    p = ReadProjectBytes(f2.b, 0, *engine);
    EXPECT_EQ(p.columns(1).SlabFc, 180);
    // SI display is set back because the reads below expect SI values.
    gSIDisp = true;

    Bytes f1 = CurrentFile("Version 5.01", 1);
    f1.i16(at + 1804, 1);
    p = ReadProjectBytes(f1.b, 0, *engine);
    EXPECT_EQ(p.columns(1).CenColWall(0), 0);

    Bytes f3 = CurrentFile("Version 5.03", 1);
    f3.f64(at + 1840, 12).i16(at + 1812, 3);
    p = ReadProjectBytes(f3.b, 0, *engine);
    EXPECT_EQ(p.columns(1).SlabFc, 18);     // raised to 18 before the unit fix
    EXPECT_EQ(p.columns(1).FShear(1, 0), 3);  // 5.03 keeps the shear flags
}

TEST_F(ProjectRead, Version4xKeepsTheTemplateSteelArea)
{
    const std::size_t colSize = kV4ColumnRecordSize;
    // A 4.x file has the shorter kV2ProjectRecordSize header and kV4ColumnRecordSize columns. Its
    // Fc at 64, version at 72 and unit factor at 122 sit where the current layout keeps them, and
    // the header's 240 reads as Fc 24 with SI display.
    Bytes f(kV2ProjectRecordSize + colSize + kKvBaseRecordSize);
    f.i16(0, 1).text(2, 50, "Old").i16(54, 1).f64(56, 1.25).f64(64, 240);
    f.text(72, 50, "Version 4.02").f64(122, 9.8).i16(130, 8).i16(132, -1).i16(134, 0);
    const std::size_t at = kV2ProjectRecordSize;
    f.text(at, 50, "A1").i32(at + 50, 1000500).i16(at + 56, 1).i16(at + 62, 3).i16(at + 782, -1);
    // The file holds eight SrcColSpec values, 100 to 107, first index fastest: (0, 1) is k = 2 and
    // reads 102, and (1, 3) is k = 7 and reads 107. (0, 0) and (1, 0) come from the template
    // instead of the file.
    for (int k = 0; k < 8; ++k) f.f64(at + 1060 + 8 * k, 100 + k);  // SrcColSpec, first index fastest
    f.text(at + 1124, 8, "SD390").text(at + 1132, 4, "D25").i16(at + 1140, 6).f64(at + 1248, 850);
    // The single old load value goes through MapImportedStresses onto the template's load table,
    // which is how the expected table below is built.
    f.f64(at + 206, 11);  // old load table (1, 1)
    f.i32(at + colSize, 1000500).f64(at + colSize + 230, 36);

    const ProjectFileData p = ReadProjectBytes(f.b, 45123, *engine);
    EXPECT_EQ(p.layout, FileLayout::V4);
    EXPECT_EQ(p.cond.SMode, 0);
    EXPECT_EQ(p.cond.DevNum, 8);
    EXPECT_EQ(p.cond.UltJadge, -1);
    EXPECT_EQ(p.cond.GFactor, 9.8);
    EXPECT_EQ(p.cond.DesignRootX, 3);
    EXPECT_EQ(p.cond.DesignRootY, 3);
    EXPECT_EQ(p.cond.GammaY, 1.25);
    EXPECT_EQ(p.cond.ShortCalcMode, 0);
    EXPECT_EQ(p.cond.Fc, 24);
    // BukkenDate comes from the argument 45123, and Version comes from the default conditions
    // rather than the file's "Version 4.02".
    EXPECT_EQ(p.cond.BukkenDate, 45123);
    EXPECT_EQ(p.cond.Version, gCondDefault.Version);
    const ColumnDataTbl& c = p.columns(1);
    EXPECT_EQ(c.SrcColSpec(0, 0), gColumnDefaultSrc.SrcColSpec(0, 0));
    EXPECT_EQ(c.SrcColSpec(1, 0), gColumnDefaultSrc.SrcColSpec(1, 0));
    EXPECT_EQ(c.SrcColSpec(0, 1), 102);
    EXPECT_EQ(c.SrcColSpec(1, 3), 107);
    EXPECT_EQ(c.RBarMat.value(), "SD390   ");
    EXPECT_EQ(c.RmN(0), 6);
    EXPECT_EQ(c.cD(0), 850);
    EXPECT_EQ(c.ColXYDiffer, -1);
    EXPECT_EQ(c.Fc, 24);
    OldStressTable old{};
    old(1, 1) = 11;
    LoadTable expected = gColumnDefaultSrc.LoadTbl;
    MapImportedStresses(expected, old);
    EXPECT_EQ(c.LoadTbl, expected);
    EXPECT_EQ(p.kvBase(1).AbD, 36);
}

TEST_F(ProjectRead, Versions2And3)
{
    struct Case {
        const char* version;
        int16_t devNum, ultJadge;
    };
    // The file's DevNum 7 and UltJadge -1 are kept only for 3.01; 3.00 and 2.00 read 6 and 0
    // whatever the file holds. Every one of them gets SMode -1 although the file's flag is 0.
    for (const Case& v : {Case{"Version 3.01", 7, -1}, Case{"Version 3.00", 6, 0}, Case{"Version 2.00", 6, 0}}) {
        Bytes f(kV2ProjectRecordSize + kV3ColumnRecordSize + kKvBaseRecordSize);
        f.i16(0, 1).i16(54, 0).f64(64, 21).text(72, 50, v.version).f64(122, 9.7).i16(130, 7).i16(132, -1).i16(134, 0);
        f.text(kV2ProjectRecordSize, 50, "B2").i16(kV2ProjectRecordSize + 56, 1).i16(kV2ProjectRecordSize + 62, 1);
        const ProjectFileData p = ReadProjectBytes(f.b, 1, *engine);
        EXPECT_EQ(p.layout, FileLayout::V3) << v.version;
        EXPECT_EQ(p.cond.SMode, -1) << v.version;
        EXPECT_EQ(p.cond.DevNum, v.devNum) << v.version;
        EXPECT_EQ(p.cond.UltJadge, v.ultJadge) << v.version;
        EXPECT_EQ(p.cond.GFactor, 9.7) << v.version;
        EXPECT_EQ(p.cond.DesignRootX, 2) << v.version;
        EXPECT_EQ(p.columns(1).RBarVal, gColumnDefaultSrc.RBarVal);  // template, not the file
        EXPECT_EQ(p.columns(1).ColV, 1);
    }
}

TEST_F(ProjectRead, OldestLayoutWhateverTheFirstName)
{
    // The first column's name sits where later files keep the version.
    for (const char* name : {"C1", "Version 5.06x", "X9.99"}) {
        // The oldest layout has no version field: the first column's record starts at 72. So
        // whatever that name is, even text that begins like a version, the file reads as Oldest
        // and gets an empty short version.
        Bytes f(kOldProjectRecordSize + 2 * (kOldColumnRecordSize + kOldKvBaseRecordSize));
        // Header flag 1 at 52 reads as ShortCalcMode 1, and 180 at 64 reads as Fc 18 with SI
        // display.
        f.i16(0, 2).text(2, 50, "Oldest").i16(52, 1).i16(54, 1).f64(56, 1.1).f64(64, 180);
        f.text(72, 50, name).i32(72 + 50, 110110).i16(72 + 56, 1).i16(72 + 782, -1);
        // The second column's int16 at 56 is set to 1, the value the refusal test treats as a
        // valid bolt variant.
        f.i16(72 + kOldColumnRecordSize + kOldKvBaseRecordSize + 56, 1);
        f.f64(72 + 206 + 8 * 6, 4.5);  // old table (1, 2)
        const std::size_t base1 = 72 + kOldColumnRecordSize;
        // The base record begins right after its column, with the name at +4 and EXYMode(0) as a
        // 5-byte text at +288. KbsSI, which this layout lacks, reads as 0.
        f.i32(base1, 110110).text(base1 + 4, 50, "KC200A").text(base1 + 288, 5, "xy");
        const ProjectFileData p = ReadProjectBytes(f.b, 40000, *engine);
        EXPECT_EQ(p.layout, FileLayout::Oldest) << name;
        EXPECT_EQ(p.shortVersion, "") << name;
        EXPECT_EQ(p.cond.ColCount, 2);
        EXPECT_EQ(p.cond.BukkenDate, 40000);
        EXPECT_EQ(p.cond.ShortCalcMode, 1);
        EXPECT_EQ(p.cond.Fc, 18);
        EXPECT_EQ(p.cond.DesignRootX, gCondDefault.DesignRootX);
        EXPECT_EQ(p.columns(1).KolvanID, 110110);
        EXPECT_EQ(p.columns(1).ColXYDiffer, -1);
        EXPECT_EQ(p.columns(1).Fc, 18);
        EXPECT_EQ(p.kvBase(1).KvName.value().substr(0, 7), "KC200A ");
        EXPECT_EQ(p.kvBase(1).EXYMode(0).value(), "xy   ");
        EXPECT_EQ(p.kvBase(1).KbsSI(0), 0);
        OldStressTable old{};
        old(1, 2) = 4.5;
        LoadTable expected = gColumnDefaultSrc.LoadTbl;
        MapImportedStresses(expected, old);
        EXPECT_EQ(p.columns(1).LoadTbl, expected);
    }
}

TEST_F(ProjectRead, BadFilesAreRefused)
{
    // A file one byte short of its column count is refused even though extra trailing bytes are
    // accepted. The count must also be positive and fit the file: 0, -4 and 30000 columns are each
    // refused.
    const std::string good = CurrentFile("Version 5.06", 3).b;
    struct Case {
        const char* what;
        std::string bytes;
    };
    Bytes zero = CurrentFile("Version 5.06", 1);
    zero.i16(0, 0);
    Bytes negative = CurrentFile("Version 5.06", 1);
    negative.i16(0, -4);
    Bytes tooMany = CurrentFile("Version 5.06", 1);
    tooMany.i16(0, 30000);
    const Case cases[] = {
        {"empty", ""},
        {"one byte", "\x01"},
        {"truncated", good.substr(0, good.size() - 1)},
        {"header only", good.substr(0, kProjectRecordSize)},
        {"no columns", zero.b},
        {"negative count", negative.b},
        {"count beyond the file", tooMany.b},
        {"text", std::string("hello, this is not a project\n")},
    };
    for (const Case& c : cases) EXPECT_THROW(ReadProjectBytes(c.bytes, 0, *engine), ProjectFileError) << c.what;
}

// Numbers no saved project holds are refused before the engine is asked
// anything (a 5.00 file selects each column's product in the engine).
TEST_F(ProjectRead, NumbersNoProjectHoldsAreRefusedUntouched)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Column 2 starts after the project record and column 1's column and base records.
    const std::size_t col2 = kProjectRecordSize + kColumnRecordSize + kKvBaseRecordSize;
    struct Case {
        const char* what;
        std::function<void(Bytes&)> spoil;
    };
    const Case cases[] = {
        {"unit factor 0", [](Bytes& f) { f.f64(122, 0); }},
        {"negative unit factor", [](Bytes& f) { f.f64(122, -9.8); }},
        {"unit factor NaN", [&](Bytes& f) { f.f64(122, nan); }},
        {"gamma infinite", [&](Bytes& f) { f.f64(56, inf); }},
        {"date NaN", [&](Bytes& f) { f.f64(236, nan); }},
        {"short-term mode 2", [](Bytes& f) { f.i16(52, 2); }},
        {"ultimate mode -1", [](Bytes& f) { f.i16(54, -1); }},
        {"snow handling 3", [](Bytes& f) { f.i16(506, 3); }},
        {"load of column 2 NaN", [&](Bytes& f) { f.f64(col2 + 440 + 8 * 9, nan); }},
        {"slab strength -inf", [&](Bytes& f) { f.f64(col2 + 1840, -inf); }},
        {"base dimension NaN", [&](Bytes& f) { f.f64(col2 + kColumnRecordSize + 56, nan); }},
        {"bolt variant 0", [&](Bytes& f) { f.i16(col2 + 56, 0); }},
        {"bolt variant 5", [&](Bytes& f) { f.i16(col2 + 56, 5); }},
        {"rotation 2", [&](Bytes& f) { f.i16(col2 + 58, 2); }},
        {"orientation 4", [&](Bytes& f) { f.i16(col2 + 60, 4); }},
    };
    // Each spoiled file sets column 2's product to 110110, so a read that reached the engine
    // before refusing would change engine->KolvanID(). Its unchanged value shows the checks run
    // first, for both a current and a 5.00 file.
    const int32_t model = engine->KolvanID();
    for (const char* version : {"Version 5.06", "Version 5.00"}) {
        for (const Case& c : cases) {
            Bytes f = CurrentFile(version, 2);
            f.i32(col2 + 50, 110110);
            c.spoil(f);
            EXPECT_THROW(ReadProjectBytes(f.b, 0, *engine), ProjectFileError) << version << ": " << c.what;
            EXPECT_EQ(engine->KolvanID(), model) << version << ": " << c.what;
        }
    }
    // The oldest layout is checked as it comes out of the conversion.
    Bytes old(kOldProjectRecordSize + kOldColumnRecordSize + kOldKvBaseRecordSize);
    // A NaN gamma at 56 in an oldest file is refused and 2.0 is accepted, so the same checks apply
    // to the converted record.
    old.i16(0, 1).f64(56, nan).f64(64, 180).i16(72 + 56, 1);
    EXPECT_THROW(ReadProjectBytes(old.b, 0, *engine), ProjectFileError);
    old.f64(56, 2.0);
    EXPECT_NO_THROW(ReadProjectBytes(old.b, 0, *engine));
}

TEST(ProjectWrite, CurrentVersionAndExactBytes)
{
    ProjectCondTbl cond;
    cond.ColCount = 2;
    cond.Version = "Version 5.02";
    ColumnArray<ColumnDataTbl> cols;
    cols.redim(3);  // more slots than columns: only ColCount are written
    cols(1).ColName = "P1";
    cols(2).ColName = "P2";
    ColumnArray<KvBaseTbl> bases;
    bases.redim(3);
    bases(2).ID = 77;
    // Exactly ColCount columns are written, each followed by its base, and the version field holds
    // "Version 5.06" in place of the 5.02 set in cond. The second column's name starts at
    // kProjectRecordSize + kColumnRecordSize + kKvBaseRecordSize.
    const std::string b = EncodeProjectFile(cond, cols, bases);
    ASSERT_EQ(b.size(), kProjectRecordSize + 2 * (kColumnRecordSize + kKvBaseRecordSize));
    EXPECT_EQ(b.substr(72, 13), "Version 5.06 ");
    EXPECT_EQ(b.substr(kProjectRecordSize + kColumnRecordSize + kKvBaseRecordSize, 2), "P2");
    EXPECT_EQ(I32At(b, kProjectRecordSize + 2 * kColumnRecordSize + kKvBaseRecordSize), 77);

    // A ColCount of 4 is more than the 3 slots, so encoding throws std::runtime_error.
    cond.ColCount = 4;
    EXPECT_THROW(EncodeProjectFile(cond, cols, bases), std::runtime_error);
}

TEST(ProjectWrite, AtomicReplaceLeavesNoTailAndNoTemporary)
{
    const fs::path dir = fs::temp_directory_path() / ("kv_write_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "p.kud";
    WriteFileAtomically(file.string(), std::string(100, 'a'));
    // The shorter second save must leave no tail of the first 100 bytes. The folder must hold
    // exactly one entry, so no temporary remains beside the file.
    WriteFileAtomically(file.string(), "short");
    std::ifstream in(file, std::ios::binary);
    const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, "short");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    EXPECT_THROW(WriteFileAtomically((dir / "missing" / "p.kud").string(), "x"), std::runtime_error);

    // The superuser passes permission checks, so the read-only folder case runs only for other
    // users. After the refused save, the old content must still be there.
    if (::geteuid() != 0) {
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_THROW(WriteFileAtomically(file.string(), "new"), std::runtime_error);
        // Write permission is given back before the checks so that remove_all at the end can clear
        // the folder.
        fs::permissions(dir, fs::perms::owner_all);
        std::ifstream again(file, std::ios::binary);
        const std::string kept((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
        EXPECT_EQ(kept, "short");
    }
    fs::remove_all(dir);
}

namespace {

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string FileText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test starts from a fresh per-process folder holding p.kud and p.kud2 with known old texts.
// ExpectOldFilesOnly checks those texts and that no name contains ".tmp".
class WriteUnit : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("kv_unit_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "p.kud", std::ios::binary) << "old project";
        std::ofstream(dir / "p.kud2", std::ios::binary) << "old list";
    }
    void TearDown() override { fs::remove_all(dir); }

    void ExpectOldFilesOnly() const
    {
        EXPECT_EQ(FileText(dir / "p.kud"), "old project");
        EXPECT_EQ(FileText(dir / "p.kud2"), "old list");
        for (const auto& e : fs::directory_iterator(dir))
            EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    }
    std::vector<FileToWrite> Both(std::string_view project, std::string_view list) const
    {
        return {{(dir / "p.kud").string(), project}, {(dir / "p.kud2").string(), list}};
    }

    fs::path dir;
};

TEST_F(WriteUnit, BothFilesKeepTheirPermissionsAndLinksStayLinks)
{
    // The project is made 0640 beforehand, and the save must keep that mode on the replaced file
    // rather than give it the mode a new file gets.
    fs::permissions(dir / "p.kud", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                    fs::perm_options::replace);
    // The list lives elsewhere; the project folder holds a link to it.
    fs::create_directories(dir / "shared");
    fs::rename(dir / "p.kud2", dir / "shared" / "list");
    fs::create_symlink("shared/list", dir / "p.kud2");

    // Writing through the link must replace the linked file's content while p.kud2 stays a link.
    WriteFilesAtomically(Both("new project", "new list"));
    EXPECT_EQ(FileText(dir / "p.kud"), "new project");
    EXPECT_EQ(fs::status(dir / "p.kud").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_TRUE(fs::is_symlink(dir / "p.kud2"));
    EXPECT_EQ(FileText(dir / "shared" / "list"), "new list");

    // A new file gets the permissions any new file gets.
    const mode_t mask = ::umask(022);
    // With umask 022 the new file's mode is 0644, which is 0666 with the group and other write
    // bits masked. The old umask is restored right after.
    WriteFileAtomically((dir / "fresh.kud").string(), "x");
    ::umask(mask);
    EXPECT_EQ(fs::status(dir / "fresh.kud").permissions(), fs::perms(0644));
}

TEST_F(WriteUnit, AFailureBeforeTheRenamesLeavesBothOldFiles)
{
    // The list's place is taken by a folder.
    fs::remove(dir / "p.kud2");
    // With a folder where the list should be, the save must fail, name p.kud2 in its error, and
    // leave the project's old content.
    fs::create_directory(dir / "p.kud2");
    try {
        WriteFilesAtomically(Both("new project", "new list"));
        ADD_FAILURE() << "written over a folder";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("p.kud2"), std::string::npos) << e.what();
    }
    EXPECT_EQ(FileText(dir / "p.kud"), "old project");
    EXPECT_TRUE(fs::is_directory(dir / "p.kud2"));
    fs::remove(dir / "p.kud2");
    std::ofstream(dir / "p.kud2", std::ios::binary) << "old list";

    // The same file twice (through a link) would lose one of them.
    fs::remove(dir / "p.kud2");
    // The link makes both entries the same file, so the save must refuse rather than write one
    // file's bytes and then the other's over them.
    fs::create_symlink("p.kud", dir / "p.kud2");
    EXPECT_THROW(WriteFilesAtomically(Both("new project", "new list")), std::runtime_error);
    fs::remove(dir / "p.kud2");
    std::ofstream(dir / "p.kud2", std::ios::binary) << "old list";
    ExpectOldFilesOnly();
}

TEST_F(WriteUnit, AFullDiskWhileWritingLeavesBothOldFiles)
{
    // A file size limit fails the writes the way a full disk does, after
    // the first file's temporary is complete.
    const std::string big(10000, 'L');
    std::string message;
    {
        // The project's 11 bytes fit under 4096 while the list's 10000 do not. The limit is scoped
        // to this block, so the checks below run without it.
        const modeltest::FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.set());
        try {
            WriteFilesAtomically(Both("new project", big));
        } catch (const std::runtime_error& e) {
            message = e.what();
        }
    }
    EXPECT_NE(message.find("p.kud2"), std::string::npos) << message;
    ExpectOldFilesOnly();
}

TEST_F(WriteUnit, ASaveKilledPartWayLeavesNothingBesideTheOldFiles)
{
    // Where the file system has no unnamed files, what a killed writer had
    // named stays.
    const int probe = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // O_TMPFILE on the folder shows whether files can be made without a name; without it the test
    // is skipped.
    if (probe < 0) GTEST_SKIP() << "no unnamed files on this file system";
    ::close(probe);
    // Past the file-size limit the kernel ends the writer in its write.
    struct Case {
        const char* name;
        std::size_t project;
        std::size_t list;
    };
    // A 10000-byte project is killed in the first file and a 10000-byte list in the second, each
    // with the other file only 10 bytes.
    const Case cases[] = {{"in the first file", 10000, 10}, {"in the second file", 10, 10000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // In the child, core dumps are turned off so the kill leaves no core file.
            struct rlimit none {};
            ::setrlimit(RLIMIT_CORE, &none);
            struct rlimit small {};
            ::getrlimit(RLIMIT_FSIZE, &small);
            // Only the soft limit is lowered, to 4096 bytes; the hard limit read by getrlimit
            // stays as it was.
            small.rlim_cur = 4096;
            ::setrlimit(RLIMIT_FSIZE, &small);
            // SIGXFSZ gets its default action, so the write past the limit ends the process
            // instead of returning an error.
            std::signal(SIGXFSZ, SIG_DFL);
            try {
                // _exit below ends the child without running the exit handling it inherits from
                // the parent's test framework. A child that gets there was not killed, which the
                // parent's status check reports.
                WriteFilesAtomically(Both(std::string(c.project, 'P'), std::string(c.list, 'L')));
            } catch (...) {
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The status must show death by SIGXFSZ, so the check after it covers a save stopped part
        // way, not one that finished or failed.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the writer was not killed";
        ExpectOldFilesOnly();
    }
}

// Saves on another thread, so that a save that opens one of `fifos` fails
// the test instead of hanging it.
void SaveWithin(const std::string& file, std::string_view bytes, const std::vector<fs::path>& fifos)
{
    // The lambda captures by reference, which is sound because done.get() is reached before the
    // function returns. get() also rethrows any exception the save threw.
    auto done = std::async(std::launch::async, [&] { WriteFileAtomically(file, bytes); });
    if (done.wait_for(std::chrono::seconds(20)) == std::future_status::timeout) {
        ADD_FAILURE() << "the save waited on a pipe";
        // A writer that comes and goes lets each waiting reader on.
        while (done.wait_for(std::chrono::milliseconds(50)) == std::future_status::timeout)
            for (const fs::path& fifo : fifos) {
                // Opening each pipe for writing without blocking, then closing it, lets a reader
                // blocked in open go on and see end of file. The save thread can then finish and
                // get() can return.
                const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) ::close(fd);
            }
    }
    done.get();
}

TEST_F(WriteUnit, ASaveRemovesTheLeftTemporariesOfItsFileThatNoSaveHolds)
{
    // What a killed save leaves, what a running save holds, and names that
    // are not the save's own: only the first go.
    enum class Make { File, Held, OtherUser, Link, Folder, Fifo };
    struct Case {
        const char* name;
        Make make;
        bool removed;
    };
    // From the cases, only a regular file named ".p.kud.tmp" plus one to six digits, owned by the
    // user and locked by no save, counts as a leftover. One and six digits are removed; seven
    // digits, a letter, no digits, no leading dot, a suffix or another file's base name stay.
    const Case cases[] = {
        {".p.kud.tmp123456", Make::File, true},
        {".p.kud.tmp7", Make::File, true},
        {".p.kud.tmp424242", Make::Held, false},
        {".p.kud.tmp31337", Make::OtherUser, false},
        {".p.kud.tmp555", Make::Link, false},
        {".p.kud.tmp666", Make::Folder, false},
        // Opened to be read, a pipe waits for a writer.
        {".p.kud.tmp777", Make::Fifo, false},
        {".p.kud2.tmp123456", Make::File, false},
        {".p.kud.tmp1234567", Make::File, false},
        {".p.kud.tmp12a", Make::File, false},
        {".p.kud.tmp", Make::File, false},
        {"p.kud.tmp123", Make::File, false},
        {".p.kud.tmp123.x", Make::File, false},
    };
    // The link case points at this file, whose content must survive, so a save may not remove or
    // change what a leftover link points to.
    std::ofstream(dir / "elsewhere", std::ios::binary) << "someone's file";
    int held = -1;
    std::vector<const Case*> made;
    for (const Case& c : cases) {
        const fs::path path = dir / c.name;
        switch (c.make) {
        case Make::Link: fs::create_symlink("elsewhere", path); break;
        case Make::Folder: fs::create_directory(path); break;
        case Make::Fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
        default: std::ofstream(path, std::ios::binary) << "left";
        }
        if (c.make == Make::Held) {
            // An exclusive flock on a read-only descriptor marks this file as held, as a running
            // save's would be. The lock stays until the descriptor is closed below.
            held = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        }
        // Only the superuser gives a file away.
        if (c.make == Make::OtherUser && ::chown(path.c_str(), 65534, 65534) != 0) {
            fs::remove(path);
            continue;
        }
        made.push_back(&c);
    }

    // The FIFO is passed to SaveWithin, so a save that opens it for reading is released and
    // reported rather than left hanging.
    SaveWithin((dir / "p.kud").string(), "new project", {dir / ".p.kud.tmp777"});
    EXPECT_EQ(FileText(dir / "p.kud"), "new project");
    for (const Case* c : made) {
        // symlink_status judges a link by itself, not by the file it points to.
        const fs::file_status st = fs::symlink_status(dir / c->name);
        const bool there = fs::exists(st);
        EXPECT_EQ(!there, c->removed) << c->name;
        if (there && c->make == Make::Fifo) {
            EXPECT_TRUE(fs::is_fifo(st)) << c->name;
        }
        if (there && c->make == Make::File) {
            EXPECT_EQ(FileText(dir / c->name), "left") << c->name;
        }
    }
    EXPECT_EQ(FileText(dir / "elsewhere"), "someone's file");
    EXPECT_EQ(FileText(dir / ".p.kud.tmp424242"), "left");

    // Once its save is gone, its file is a leftover like any other.
    ::close(held);
    // With the lock released, the same name is removed by this next save.
    SaveWithin((dir / "p.kud").string(), "newer project", {dir / ".p.kud.tmp777"});
    EXPECT_FALSE(fs::exists(dir / ".p.kud.tmp424242"));
}

// Where the signal of a write past the size limit stops a save in a child.
int gStopped = -1;

// Writes one byte to the pipe to tell the parent the child is in its write, then sleeps until
// killed, so the save's files stay open. Both write and pause may be called from a signal handler.
void StopInTheWrite(int)
{
    const char c = 's';
    [[maybe_unused]] const ssize_t n = ::write(gStopped, &c, 1);
    for (;;) ::pause();
}

// A child process that saves `bytes` to `file` and is ended in its first
// write past 4096 bytes: killed there, or stopped there (still running,
// its save's files open) until the caller kills it. `named`: it makes no
// unnamed files, as on exFAT (it ends with code 2 when it cannot be so).
pid_t SaveCutShort(const fs::path& file, const std::string& bytes, bool stopped, bool named = false)
{
    // The pipe carries that one byte from the stopped child's handler to the parent.
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        gStopped = ready[1];
        struct rlimit none {};
        ::setrlimit(RLIMIT_CORE, &none);
        struct rlimit small {};
        ::getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = 4096;
        ::setrlimit(RLIMIT_FSIZE, &small);
        std::signal(SIGXFSZ, stopped ? StopInTheWrite : SIG_DFL);
        // When NoLinksHere(ENOSYS) fails, the child exits with 2 before saving, so the caller can
        // skip.
        if (named && !modeltest::NoLinksHere(ENOSYS)) ::_exit(2);
        try {
            WriteFileAtomically(file.string(), bytes);
        } catch (...) {
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    // Only a stopped child is waited for, and its byte means it is inside its write. If the read
    // fails, the child is killed and reaped and -1 is returned, the same value a failed pipe
    // gives.
    char c = 0;
    // Waits until the stopped child is in its write.
    if (child > 0 && stopped && ::read(ready[0], &c, 1) != 1) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ::close(ready[0]);
        return -1;
    }
    ::close(ready[0]);
    // A killed child is returned unreaped; the caller waits for it to read its status.
    return child;
}

std::set<std::string> NamesIn(const fs::path& dir)
{
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
    return out;
}

TEST(ProjectWriteOnExfat, TheNextSaveRemovesWhatAKilledSaveLeftAndNotWhatARunningSaveHolds)
{
    // A disk without unnamed files or links, as on a USB stick; its folder
    // goes after it is unmounted.
    struct Folder {
        fs::path path;
        ~Folder()
        {
            std::error_code ec;
            // remove_all takes an error_code here so a failure in the destructor does not throw.
            fs::remove_all(path, ec);
        }
    } const root{fs::temp_directory_path() / ("kv_exfat_" + std::to_string(::getpid()))};
    fs::remove_all(root.path);
    const fs::path mnt = root.path / "mnt";
    const modeltest::FuseDisk exfat = modeltest::FuseDisk::Exfat(mnt);
    if (!exfat.mounted()) GTEST_SKIP() << exfat.why();
    ASSERT_EQ(exfat.why(), "");
    const fs::path file = mnt / "p.kud";
    std::ofstream(file, std::ios::binary) << "old project";

    // A killed save on a disk without unnamed files leaves exactly one named temporary, which the
    // next save must remove.
    const pid_t killed = SaveCutShort(file, std::string(10000, 'K'), false);
    ASSERT_GT(killed, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(killed, &status, 0), killed);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the writer was not killed";
    std::set<std::string> left = NamesIn(mnt);
    left.erase("p.kud");
    ASSERT_EQ(left.size(), 1u) << "a save on exFAT names its file while it writes";
    const std::string killedName = *left.begin();

    // The second save is stopped in its write and stays alive with its temporary open, so its name
    // must survive the next save.
    const pid_t running = SaveCutShort(file, std::string(10000, 'R'), true);
    ASSERT_GT(running, 0);
    left = NamesIn(mnt);
    left.erase("p.kud");
    left.erase(killedName);
    ASSERT_EQ(left.size(), 1u);
    const std::string runningName = *left.begin();

    WriteFileAtomically(file.string(), "new project");
    EXPECT_EQ(FileText(file), "new project");
    EXPECT_EQ(NamesIn(mnt), (std::set<std::string>{"p.kud", runningName}));
    // The running save's file holds exactly the 4096 bytes it wrote before the size limit,
    // unchanged by the save in between.
    EXPECT_TRUE(FileText(mnt / runningName) == std::string(4096, 'R')) << "the running save's file changed";

    // Killed too, its file is the next save's to remove.
    ::kill(running, SIGKILL);
    // Once killed and reaped, the running save's temporary is a leftover too, and the next save
    // removes it.
    ASSERT_EQ(::waitpid(running, nullptr, 0), running);
    WriteFileAtomically(file.string(), "newer project");
    EXPECT_EQ(FileText(file), "newer project");
    EXPECT_EQ(NamesIn(mnt), std::set<std::string>{"p.kud"});
}

TEST_F(WriteUnit, ASaveThroughALinkRemovesWhatKilledSavesLeftBesideTheFileAndNothingBesideTheLink)
{
    // The project is kept elsewhere under another name; the user opens it
    // through a link. Beside the link, files named as a save of either name
    // would name its temporaries.
    fs::create_directories(dir / "real");
    // The project lives in real/ as q.kud, and p.kud is a link to it. Two files beside the link
    // carry hidden temporary names built from both names.
    fs::rename(dir / "p.kud", dir / "real" / "q.kud");
    fs::create_symlink("real/q.kud", dir / "p.kud");
    std::ofstream(dir / ".p.kud.tmp123456", std::ios::binary) << "beside the link";
    std::ofstream(dir / ".q.kud.tmp123456", std::ios::binary) << "beside the link";
    const std::set<std::string> besideLink = NamesIn(dir);

    // Killed part way through the link, where no file can be made unnamed.
    const pid_t killed = SaveCutShort(dir / "p.kud", std::string(10000, 'K'), false, true);
    ASSERT_GT(killed, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(killed, &status, 0), killed);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2) GTEST_SKIP() << "no system-call filter can be set here";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the writer was not killed";
    std::set<std::string> left = NamesIn(dir / "real");
    left.erase("q.kud");
    ASSERT_EQ(left.size(), 1u) << "the killed save left nothing beside the file";
    // rfind with position 0 is a prefix test: the temporary is named after q.kud, the link's
    // target, and sits beside it in real/.
    EXPECT_EQ(left.begin()->rfind(".q.kud.tmp", 0), 0u) << *left.begin();
    EXPECT_EQ(NamesIn(dir), besideLink);

    WriteFileAtomically((dir / "p.kud").string(), "new project");
    EXPECT_TRUE(fs::is_symlink(dir / "p.kud"));
    EXPECT_EQ(FileText(dir / "real" / "q.kud"), "new project");
    // The save through the link clears the killed save's temporary in real/ and leaves everything
    // beside the link as it was.
    EXPECT_EQ(NamesIn(dir / "real"), std::set<std::string>{"q.kud"});
    EXPECT_EQ(NamesIn(dir), besideLink);
    EXPECT_EQ(FileText(dir / ".p.kud.tmp123456"), "beside the link");
    EXPECT_EQ(FileText(dir / ".q.kud.tmp123456"), "beside the link");
}

TEST_F(WriteUnit, ADiskErrorOnTheNewFilesOrTheirFolderIsToldAsAFailedWriteWithTheSystemsWords)
{
    // The disk fails (EIO) in one place of the save, with unnamed new files
    // and where each new file has a hidden name from the start (as on
    // exFAT).
    using modeltest::DiskCall;
    // Each case makes one disk call fail with EIO, matched by call and by path. The fault strikes
    // either where new files are unnamed or where each gets a hidden name at once.
    struct Case {
        const char* name;
        bool named;
        DiskCall call;
        std::string where;
        bool atEnd;
        bool placed;  // the new files are in place when the fault strikes
    };
    const std::string folder = dir.string();
    const Case cases[] = {
        {"unnamed: written", false, DiskCall::Write, folder + "/#", false, false},
        {"unnamed: synced", false, DiskCall::Sync, folder + "/#", false, false},
        {"unnamed: read back", false, DiskCall::Read, folder + "/#", false, false},
        {"unnamed: given its hidden name", false, DiskCall::Link, folder + "/.p.kud", false, false},
        {"named: made", true, DiskCall::Create, folder + "/.p.kud", false, false},
        {"named: written", true, DiskCall::Write, folder + "/.p.kud", false, false},
        {"named: read back", true, DiskCall::Read, folder + "/.p.kud", false, false},
        {"the folder synced after the renames", false, DiskCall::Sync, folder, true, true},
    };
    const int probe = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    const bool unnamedFiles = probe >= 0;
    // Unnamed cases are skipped one by one with a printed note instead of GTEST_SKIP, which would
    // end the whole test.
    if (probe >= 0) ::close(probe);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.named && !unnamedFiles) {
            std::printf("skipped \"%s\": no unnamed files on this file system\n", c.name);
            continue;
        }
        // Both old files are written again for every case, since a case whose fault comes after
        // the renames leaves the new files in place.
        std::ofstream(dir / "p.kud", std::ios::binary) << "old project";
        std::ofstream(dir / "p.kud2", std::ios::binary) << "old list";
        // The fault and the save run in a forked child, which reports its outcome through its exit
        // code; the message below explains each code.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Code 2 means the named mode or the fault could not be set up, and the parent then
            // skips.
            if (c.named && !modeltest::NoLinksHere(ENOSYS)) ::_exit(2);
            if (!modeltest::FailOnDisk({{c.call, c.where.c_str(), EIO, c.atEnd}})) ::_exit(2);
            // Code 3 is left only when the save returns without an exception.
            int code = 3;
            try {
                WriteFilesAtomically(Both("new project", "new list"));
            } catch (const Failure& e) {
                const std::string what = e.what();
                // The save must fail as WriteFailed, keep EIO as its system error, and carry the
                // system's words for EIO in its technical text, not a read-back mismatch.
                if (e.kind() != FailureKind::WriteFailed)
                    code = 4;
                else if (e.values().systemError != EIO)
                    code = 5;
                else if (what.find("Input/output error") == std::string::npos ||
                         what.find("did not read back") != std::string::npos)
                    code = 6;
                else
                    code = 0;
                if (code != 0) std::fprintf(stderr, "failed with: %s\n", e.what());
            } catch (const std::exception& e) {
                std::fprintf(stderr, "failed with: %s\n", e.what());
                code = 4;
            }
            ::_exit(code);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        // GTEST_SKIP returns from the whole test, so the remaining cases are not run.
        if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "no system-call filter can be set here";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "3: the save went on as if written; 4: another kind of failure; "
                                             "5: without the system's error; 6: without its words, or as not read back";
        // When the fault comes after the renames, the save is reported failed, but the new files
        // are already in place with nothing else beside them.
        if (c.placed) {
            EXPECT_EQ(FileText(dir / "p.kud"), "new project");
            EXPECT_EQ(FileText(dir / "p.kud2"), "new list");
            EXPECT_EQ(NamesIn(dir), (std::set<std::string>{"p.kud", "p.kud2"}));
        } else {
            ExpectOldFilesOnly();
        }
    }
}

}  // namespace
