/*
 * Tests for store::Database, which opens a catalogue file with a connect string carrying a
 * password and runs Jet-style SQL that AdaptJetSql rewrites for SQLite. Results come back as
 * recordsets read by column position or name, and every failure is a StoreError carrying a fixed
 * error number. Open connections are kept per path and connect string and shared by every Database
 * opened with the same pair, so their lifetime and reuse are tested as well. SetConnectionReuse
 * switches that sharing off and must be switched back on before later opens rely on it.
 */
#include "platform/store/store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <bit>
#include <cstdint>
#include <functional>
#include <fstream>
#include <vector>

#ifndef KV_FIXTURE_DIR
#error KV_FIXTURE_DIR must name the folder of the built fixtures
#endif

namespace {

const std::string kMini = std::string(KV_FIXTURE_DIR) + "/mini.mdb";
const std::string kSample = std::string(KV_SAMPLE_CATALOGUE);
// Connect string the fixtures accept; the other tests show that the key's letter case may vary but
// the value's may not.
const std::string kPwd = ";pwd=qmv41";

// Runs f and returns the number of the StoreError it throws, or 0 when it returns normally; any
// other exception leaves this helper and fails the test.
int ErrorNumberOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const store::StoreError& e) {
        return e.number();
    }
    return 0;
}

// The key may be written in either letter case and may be followed by a semicolon, but a value in
// another case, a shortened value, an empty value or no key at all are all rejected when the file
// is opened.
TEST(StoreOpen, PasswordIsCheckedBeforeAnyQuery) {
    struct Case {
        const char* connect;
        int error;
    } cases[] = {
        {";pwd=qmv41", 0},
        {";PWD=qmv41", 0},
        {";pwd=qmv41;", 0},
        {";pwd=QMV41", store::kErrBadPassword},
        {";pwd=qmv4", store::kErrBadPassword},
        {";pwd=", store::kErrBadPassword},
        {"", store::kErrBadPassword},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorNumberOf([&] { store::Database::open(kMini, c.connect); }), c.error) << c.connect;
}

TEST(StoreOpen, SampleCatalogueOpensOnlyWithItsPassword) {
    EXPECT_EQ(ErrorNumberOf([&] { store::Database::open(kSample, kPwd); }), 0);
    EXPECT_EQ(ErrorNumberOf([&] { store::Database::open(kSample, ";pwd=other"); }), store::kErrBadPassword);
}

// A path that does not exist and a file that exists but is no catalogue give two distinct error
// numbers.
TEST(StoreOpen, MissingOrForeignFilesFailClearly) {
    EXPECT_EQ(ErrorNumberOf([] { store::Database::open("/nonexistent/data.mdb", kPwd); }), store::kErrFileNotFound);

    const auto dir = std::filesystem::temp_directory_path() / "kv_store_test";
    std::filesystem::create_directories(dir);
    const auto junk = (dir / "junk.mdb").string();
    // The text is written long enough to fill a header, so the open is expected to fail on what
    // the file holds and not on its size.
    std::ofstream(junk) << "this is not a catalogue, just some text that is long enough to fill a header...";
    EXPECT_EQ(ErrorNumberOf([&] { store::Database::open(junk, kPwd); }), store::kErrNotDatabase);
    std::filesystem::remove_all(dir);
}

// Each TEST_F builds its own fixture, so every test starts with a newly opened handle on the mini
// fixture.
class StoreQuery : public ::testing::Test {
protected:
    store::Database db = store::Database::open(kMini, kPwd);
};

// Field names passed to number() are matched without regard to letter case ("l1", "sta", "AB径1"),
// even though the query spells them differently.
TEST_F(StoreQuery, JetQueryFormsReturnTheExpectedRows) {
    struct Case {
        std::string sql;
        std::string field;
        double value;
    } cases[] = {
        // plain qualified names, leading blank before the ID
        {"SELECT DISTINCTROW 柱脚.形式名,柱脚.KvV,柱脚.A From 柱脚 WHERE ((柱脚.ID)= 150310)", "A", 600},
        // bracketed names and the two-key condition
        {"SELECT DISTINCTROW [KvData].[L1] FROM [KvData] WHERE (([KvData].[ID]= 150310 ) and ([KvData].[AbD]= 30 ))",
         "L1", 410},
        // other letter case of table and column, fractional key written as an integral number
        {"SELECT DISTINCTROW KvData.Ql1, Kvdata.L1 From KvData WHERE ((KvData.ID)=150310 AND ((KvData.AbD) =36))",
         "l1", 450},
        {"SELECT DISTINCTROW [Ta_SV].[lTa],[Ta_SV].[sTa],[Ta_SV].[Tu] FROM [Ta_SV] WHERE ([Ta_SV].[D]= 24)", "sta", 110},
        {"SELECT AB断面積.断面積 From AB断面積 WHERE (((AB断面積.呼び名)=1024));", "断面積", 3.53},
        {"SELECT DISTINCTROW 柱脚.Ab径1 From 柱脚 WHERE ((柱脚.形式名)='ZF-400')", "AB径1", 24},
        {"SELECT 配筋.* From 配筋 WHERE (((配筋.Name)='ZF-400') AND ((配筋.Fc)=21));", "RCX", 800},
    };
    for (const auto& c : cases) {
        auto rs = db.openRecordset(c.sql);
        ASSERT_FALSE(rs.eof()) << c.sql;
        EXPECT_DOUBLE_EQ(rs.number(c.field), c.value) << c.sql;
    }
}

// The star selects all nine columns in stored order, so position 0 is the Name column.
TEST_F(StoreQuery, FieldsByPositionAndWholeRowNames) {
    auto rs = db.openRecordset("SELECT 配筋.* From 配筋 WHERE (((配筋.Name)='ZF-400') AND ((配筋.Fc)=21));");
    ASSERT_EQ(rs.fieldCount(), 9);
    EXPECT_EQ(rs.text(0), "ZF-400");
    EXPECT_EQ(rs.text("dbar"), "12-D22");
    EXPECT_EQ(rs.integer("NG1"), 1);
    EXPECT_EQ(rs.text("Fc"), "21");  // a real without fraction reads as "21", not "21.0"
}

// First() with an alias written in half-width kana must work as a column name, and the
// double-quoted "400" must act as a text literal. The rows are expected in the order 200, then
// 300.
TEST_F(StoreQuery, GroupingWithFirstAndDoubleQuotedLiteral) {
    auto rs = db.openRecordset(
        "SELECT DISTINCTROW First(柱.呼びフランジ幅) AS 呼びフランジ幅ﾌｨｰﾙﾄﾞ From 柱 "
        "GROUP BY 柱.呼びフランジ幅, 柱.呼び柱成, 柱.柱種類, 柱.規格 "
        "HAVING (((柱.呼び柱成)=\"400\") AND ((柱.柱種類)=2) AND ((柱.規格)='SS'));");
    std::vector<std::string> widths;
    for (; !rs.eof(); rs.moveNext()) widths.push_back(rs.text("呼びフランジ幅ﾌｨｰﾙﾄﾞ"));
    EXPECT_EQ(widths, (std::vector<std::string>{"200", "300"}));

    auto sizes = db.openRecordset(
        "SELECT DISTINCTROW First(柱.柱成) AS 柱成ﾌｨｰﾙﾄﾞ From 柱 GROUP BY 柱.柱成, 柱.柱種類, 柱.規格 "
        "HAVING (((柱.柱種類)=0) AND ((柱.規格)='BCR'));");
    std::vector<std::string> got;
    for (; !sizes.eof(); sizes.moveNext()) got.push_back(sizes.text(0));
    EXPECT_EQ(got, (std::vector<std::string>{"350", "400"}));
}

// This query matches more than one row. The expected 450 is the first row in stored order, the
// same value the third JetQuery case expects.
TEST_F(StoreQuery, SeveralMatchesGiveTheFirstInStoreOrder) {
    auto rs = db.openRecordset("SELECT DISTINCTROW KvData.L1 From KvData WHERE ((KvData.ID)=150310 AND ((KvData.AbD) =36))");
    EXPECT_DOUBLE_EQ(rs.number(0), 450);
}

// A Null cell reports isNull but throws on number and text instead of reading as 0 or an empty
// string.
TEST_F(StoreQuery, NullAndMissingRowAreErrorsNotZero) {
    auto rs = db.openRecordset("SELECT DISTINCTROW 柱脚.AB径2 From 柱脚 WHERE ((柱脚.ID)= 100100)");
    EXPECT_TRUE(rs.isNull(0));
    EXPECT_EQ(ErrorNumberOf([&] { rs.number(0); }), store::kErrInvalidUseOfNull);
    EXPECT_EQ(ErrorNumberOf([&] { rs.text("AB径2"); }), store::kErrInvalidUseOfNull);

    // With no row, eof is true at once, and both reading and moving on throw kErrNoCurrentRecord.
    auto none = db.openRecordset("SELECT DISTINCTROW 柱脚.A From 柱脚 WHERE ((柱脚.ID)= 4711)");
    EXPECT_TRUE(none.eof());
    EXPECT_EQ(ErrorNumberOf([&] { none.number(0); }), store::kErrNoCurrentRecord);
    EXPECT_EQ(ErrorNumberOf([&] { none.moveNext(); }), store::kErrNoCurrentRecord);

    // Only one column is selected, so position 1 and the unknown name B both throw
    // kErrItemNotFound.
    auto one = db.openRecordset("SELECT DISTINCTROW 柱脚.A From 柱脚 WHERE ((柱脚.ID)= 100100)");
    EXPECT_EQ(ErrorNumberOf([&] { one.number(1); }), store::kErrItemNotFound);
    EXPECT_EQ(ErrorNumberOf([&] { one.number("B"); }), store::kErrItemNotFound);
}

// Only a nonzero error number is required here; which number a missing table or column gives is
// left open.
TEST_F(StoreQuery, MissingTableOrColumnFailsTheQuery) {
    EXPECT_NE(ErrorNumberOf([&] { db.openRecordset("SELECT DISTINCTROW ABolt.bQl FROM ABolt WHERE (ABolt.AbD= 24 )"); }), 0);
    EXPECT_NE(ErrorNumberOf([&] { db.openRecordset("SELECT DISTINCTROW 柱脚.EX9 From 柱脚"); }), 0);
}

TEST_F(StoreQuery, QuotedNamesAreHarmless) {
    // Quote lets the apostrophe in KB'1-400 match as plain text, and the row with ID 9000010 is
    // found.
    auto rs = db.openRecordset("SELECT DISTINCTROW 柱脚.ID From 柱脚 WHERE ((柱脚.形式名)=" + store::Quote("KB'1-400") + ")");
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.integer(0), 9000010);

    // An attempt to widen the condition stays a plain, unmatched name.
    auto widened = db.openRecordset("SELECT DISTINCTROW 柱脚.ID From 柱脚 WHERE ((柱脚.形式名)=" +
                                    store::Quote("x') OR ('1'='1") + ")");
    EXPECT_TRUE(widened.eof());
}

// Both a lone DELETE and one placed after another statement must fail. The row is read again
// afterwards to show nothing was removed.
TEST_F(StoreQuery, StoreCannotBeChanged) {
    EXPECT_NE(ErrorNumberOf([&] { db.openRecordset("DELETE FROM 柱脚"); }), 0);
    EXPECT_NE(ErrorNumberOf([&] { db.openRecordset("SELECT 1; DELETE FROM 柱脚"); }), 0);
    auto rs = db.openRecordset("SELECT DISTINCTROW 柱脚.ID From 柱脚 WHERE ((柱脚.ID)= 100100)");
    EXPECT_FALSE(rs.eof());
}

// tableExists compares names exactly, unlike the field lookups, and it hides the table named by
// kAuthTable.
TEST_F(StoreQuery, TableTestComparesNamesExactly) {
    EXPECT_TRUE(db.tableExists("配筋"));
    EXPECT_TRUE(db.tableExists("配筋KS1"));
    EXPECT_FALSE(db.tableExists("配筋ks1"));
    EXPECT_FALSE(db.tableExists("kvdata"));
    EXPECT_FALSE(db.tableExists(store::kAuthTable));
}

// close() leaves the object in place but makes every later query throw kErrClosed.
TEST_F(StoreQuery, ClosedDatabaseRefusesQueries) {
    db.close();
    EXPECT_EQ(ErrorNumberOf([&] { db.openRecordset("SELECT 1"); }), store::kErrClosed);
}

// DISTINCTROW is removed only as a whole bare word, leaving its two surrounding blanks. Inside
// quotes or brackets, or as part of DISTINCTROWS, it stays. Double-quoted literals become
// single-quoted ones with any inner apostrophe doubled, and an unterminated literal throws.
TEST(JetDialect, Adaptation) {
    struct Case {
        const char* jet;
        const char* sqlite;
    } cases[] = {
        {"SELECT DISTINCTROW a FROM t", "SELECT  a FROM t"},
        {"select distinctrow a from t", "select  a from t"},
        {"SELECT a FROM t WHERE ((t.n)='DISTINCTROW')", "SELECT a FROM t WHERE ((t.n)='DISTINCTROW')"},
        {"SELECT a FROM t WHERE ((t.n)=\"400\")", "SELECT a FROM t WHERE ((t.n)='400')"},
        {"SELECT a FROM t WHERE ((t.n)=\"O'Neil\")", "SELECT a FROM t WHERE ((t.n)='O''Neil')"},
        {"SELECT a FROM t WHERE ((t.n)='KB''1')", "SELECT a FROM t WHERE ((t.n)='KB''1')"},
        {"SELECT [DISTINCTROW] FROM [t]", "SELECT [DISTINCTROW] FROM [t]"},
        {"SELECT DISTINCTROWS FROM t", "SELECT DISTINCTROWS FROM t"},
    };
    for (const auto& c : cases) EXPECT_EQ(store::AdaptJetSql(c.jet), c.sqlite) << c.jet;
    EXPECT_THROW(store::AdaptJetSql("SELECT 'open"), store::StoreError);
}

// Integer and number reads of values that are no usable number.
TEST_F(StoreQuery, ValuesThatAreNoFiniteNumberAreTypeMismatches) {
    // Each case names a row of the Vals table and gives the error each read must raise. Values too
    // large for 64 bits still read as numbers but fail integer(), while non-finite values and
    // non-numeric text fail both reads.
    constexpr int kMismatch = store::kErrTypeMismatch;
    struct Case {
        const char* name;
        long long integer;  // when integerError is 0
        int integerError;
        int numberError;
    } cases[] = {
        {"whole", 42, 0, 0},
        {"half up", 4, 0, 0},
        {"half down", 2, 0, 0},
        {"negative half", -2, 0, 0},
        {"number text", 12, 0, 0},
        {"huge", 0, kMismatch, 0},
        {"beyond 64 bits", 0, kMismatch, 0},
        {"infinite", 0, kMismatch, kMismatch},
        {"nan text", 0, kMismatch, kMismatch},
        {"NaN text", 0, kMismatch, kMismatch},
        {"inf text", 0, kMismatch, kMismatch},
        {"minus infinity text", 0, kMismatch, kMismatch},
        {"word", 0, kMismatch, kMismatch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto rs = db.openRecordset("SELECT Vals.v FROM Vals WHERE ((Vals.name)=" + store::Quote(c.name) + ")");
        ASSERT_FALSE(rs.eof());
        EXPECT_EQ(ErrorNumberOf([&] { rs.number(0); }), c.numberError);
        EXPECT_EQ(ErrorNumberOf([&] { rs.integer("v"); }), c.integerError);
        // The integer value is compared only when integer() is expected to succeed.
        if (c.integerError == 0) {
            EXPECT_EQ(rs.integer(0), c.integer);
        }
    }
}

// ---- Kept connections and kept rows ----

TEST(StoreKept, OneConnectionPerPathAndConnectString) {
    {
        // Two opens with the same path and connect string share one connection, and IsConnected
        // reports it. The string is compared as written, so ";PWD=" opens a separate connection.
        auto a = store::Database::open(kMini, kPwd);
        auto b = store::Database::open(kMini, kPwd);
        EXPECT_TRUE(a.sameConnection(b));
        EXPECT_TRUE(store::IsConnected(kMini, kPwd));
        // Another connect string is another connection, checked on its own.
        auto c = store::Database::open(kMini, ";PWD=qmv41");
        EXPECT_FALSE(a.sameConnection(c));
        // Closing one handle does not end a shared connection while another handle holds it, but
        // the closed handle itself refuses queries.
        a.close();
        EXPECT_TRUE(store::IsConnected(kMini, kPwd));  // b still holds it
        EXPECT_EQ(ErrorNumberOf([&] { a.openRecordset("SELECT 1"); }), store::kErrClosed);
    }
    // Once every handle from the block has gone out of scope, the kept connection is gone too.
    EXPECT_FALSE(store::IsConnected(kMini, kPwd));
}

// An already open connection to the file does not let a wrong password through, and the failed
// opens leave no connection behind under their strings.
TEST(StoreKept, WrongPasswordOnAKeptFileStillFails) {
    auto kept = store::Database::open(kMini, kPwd);
    for (const char* bad : {";pwd=QMV41", ";pwd=", ""})
        EXPECT_EQ(ErrorNumberOf([&] { store::Database::open(kMini, bad); }), store::kErrBadPassword) << bad;
    EXPECT_FALSE(store::IsConnected(kMini, ";pwd="));
    EXPECT_FALSE(kept.openRecordset("SELECT 柱脚.ID FROM 柱脚").eof());
}

TEST(StoreKept, AFailedQueryLeavesTheConnectionUsable) {
    auto db = store::Database::open(kMini, kPwd);
    const std::string good = "SELECT DISTINCTROW 柱脚.A From 柱脚 WHERE ((柱脚.ID)= 100100)";
    const std::string failures[] = {
        "SELECT DISTINCTROW ABolt.bQl FROM ABolt WHERE (ABolt.AbD= 24 )",  // no such table
        "SELECT DISTINCTROW 柱脚.EX9 From 柱脚",                            // no such column
        "SELECT 'open",                                                    // not a query
        "DELETE FROM 柱脚",                                                 // not read-only
    };
    // For each failing text, a second attempt must give the same error number as the first, and
    // the good query must still return 500 in between.
    for (const auto& sql : failures) {
        SCOPED_TRACE(sql);
        const int first = ErrorNumberOf([&] { db.openRecordset(sql); });
        EXPECT_NE(first, 0);
        // The same text fails the same way again: errors are not kept as rows.
        EXPECT_EQ(ErrorNumberOf([&] { db.openRecordset(sql); }), first);
        auto rs = db.openRecordset(good);
        ASSERT_FALSE(rs.eof());
        EXPECT_EQ(rs.number(0), 500);
    }
    // A Null read fails that read only.
    auto nul = db.openRecordset("SELECT DISTINCTROW 柱脚.AB径2 From 柱脚 WHERE ((柱脚.ID)= 100100)");
    // The Null read throws, but the next query on the same connection still succeeds.
    EXPECT_EQ(ErrorNumberOf([&] { nul.number(0); }), store::kErrInvalidUseOfNull);
    EXPECT_EQ(db.openRecordset(good).number(0), 500);
}

// Every read of a kept result, and of the same text asked again, equals what a
// connection of its own reads from the file.
TEST(StoreKept, KeptRowsReadAsFreshOnes) {
    const std::string queries[] = {
        "SELECT 配筋.* From 配筋 WHERE (((配筋.Name)='ZF-400') AND ((配筋.Fc)=21));",
        "SELECT DISTINCTROW KvData.ID, KvData.AbD, KvData.L1, KvData.Ql1 From KvData",
        "SELECT DISTINCTROW 柱脚.形式名, 柱脚.AB径2, 柱脚.A From 柱脚",
        "SELECT Vals.name, Vals.v FROM Vals",
    };
    // Every cell as text, number and null flag, or the error each read gives.
    const auto dump = [](store::Database& db, const std::string& sql) {
        std::vector<std::string> out;
        auto rs = db.openRecordset(sql);
        for (; !rs.eof(); rs.moveNext()) {
            for (int k = 0; k < rs.fieldCount(); ++k) {
                // Each cell is recorded as name, null flag, text or error, and the number's bit
                // pattern or error. bit_cast compares numbers bit for bit, so NaN payloads and
                // signed zeros must match too.
                std::string cell = rs.fieldName(k) + "|" + std::to_string(rs.isNull(k)) + "|";
                try {
                    cell += rs.text(k);
                } catch (const store::StoreError& e) {
                    cell += "E" + std::to_string(e.number());
                }
                try {
                    const double v = rs.number(k);
                    cell += "|" + std::to_string(std::bit_cast<uint64_t>(v));
                } catch (const store::StoreError& e) {
                    cell += "|E" + std::to_string(e.number());
                }
                out.push_back(cell);
            }
        }
        return out;
    };
    // With reuse off, the fresh handle is not registered as a kept connection, which the next line
    // checks. Reuse is switched back on before the kept handle is opened.
    store::SetConnectionReuse(false);
    auto fresh = store::Database::open(kMini, kPwd);
    EXPECT_FALSE(store::IsConnected(kMini, kPwd));
    std::vector<std::vector<std::string>> expected;
    for (const auto& q : queries) expected.push_back(dump(fresh, q));
    store::SetConnectionReuse(true);

    auto kept = store::Database::open(kMini, kPwd);
    // The second pass asks the same texts again, so results served from the kept connection are
    // compared with the fresh dump as well.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < std::size(queries); ++i) EXPECT_EQ(dump(kept, queries[i]), expected[i]) << queries[i];
    }
}

}  // namespace
