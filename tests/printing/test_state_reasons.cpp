// The printer's state reasons in the user's words: the ones people act on
// from the table, whatever their severity; the rest in the server's words.
// Only an error stops the printer: a warning or a report is told in words
// of its own, never as a job that does not print.
#include "printing/state_reasons.h"

#include "printing/earlier_jobs.h"
#include "printing/job_look.h"

#include <cups/ipp.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using printing::ConditionOf;
using printing::SplitReasons;

TEST(StateReasons, TheOnesPeopleNeedAreToldInTheirWordsTheRestInTheServers)
{
    const struct {
        const char* reasons;  // as the server lists them
        const char* message;  // its printer-state-message
        const char* told;
        bool blocks;
        std::vector<std::string> blocking;  // one entry a condition
    } cases[] = {
        {"none", "", "", false, {}},
        {"", "", "", false, {}},
        {"media-empty-error", "", "用紙がありません", true, {"用紙がありません"}},
        {"media-needed", "", "用紙がありません", true, {"用紙がありません"}},
        // Both say the same: told once, one condition.
        {"media-empty-error,media-needed-error", "", "用紙がありません", true, {"用紙がありません"}},
        {"media-jam-error", "", "紙が詰まっています", true, {"紙が詰まっています"}},
        // No severity is an error, as the protocol reads it.
        {"media-jam", "", "紙が詰まっています", true, {"紙が詰まっています"}},
        // A warning or a report lets the printer print, and says what its
        // keyword says: an empty tray is empty, not running low (that is
        // media-low); another tray may still be printed from.
        {"media-empty-warning", "", "用紙がなくなったトレイがあります", false, {}},
        {"media-needed-warning", "", "用紙の補給を求められています", false, {}},
        {"media-jam-warning", "", "紙詰まりが警告されています", false, {}},
        {"output-area-full-warning", "", "排紙トレイがいっぱいと警告されています", false, {}},
        {"developer-empty-warning", "", "現像剤切れが警告されています", false, {}},
        {"marker-supply-empty-warning", "", "インクかトナーの切れが警告されています", false, {}},
        {"media-needed-report", "", "用紙切れが報告されています", false, {}},
        {"cover-open-warning", "", "カバーが開いていると警告されています", false, {}},
        {"media-jam-report", "", "紙詰まりが報告されています", false, {}},
        {"offline-report", "", "プリンタがオフラインです", false, {}},
        {"toner-empty-warning", "", "トナー切れが警告されています", false, {}},
        {"toner-low-report", "", "トナーが少なくなっています", false, {}},
        // What does not stop a printer never does, whatever its severity.
        {"toner-low-error", "", "トナーが少なくなっています", false, {}},
        {"media-low-error", "", "用紙が少なくなっています", false, {}},
        {"toner-empty-error", "", "トナーがありません", true, {"トナーがありません"}},
        {"marker-supply-empty-error", "", "インクかトナーがありません", true, {"インクかトナーがありません"}},
        {"marker-supply-low-warning", "", "インクかトナーが少なくなっています", false, {}},
        {"developer-empty-error", "", "現像剤がありません", true, {"現像剤がありません"}},
        {"cover-open-error", "", "カバーが開いています", true, {"カバーが開いています"}},
        {"door-open-error", "", "扉が開いています", true, {"扉が開いています"}},
        {"output-area-full-error", "", "排紙トレイがいっぱいです", true, {"排紙トレイがいっぱいです"}},
        // Offline is the caller's to say waiting, in any severity.
        {"offline-error", "", "プリンタがオフラインです", false, {}},
        {"media-low-report", "", "用紙が少なくなっています", false, {}},
        {"connecting-to-device", "", "プリンタへの接続を試みています（印刷が始まらないときは、プリンタの電源と接続を確かめてください）",
         false, {}},
        // A warning and the error of the same keyword: both, each in its words.
        {"media-empty-warning,media-empty-error", "", "用紙がなくなったトレイがあります、用紙がありません", true, {"用紙がありません"}},
        {"toner-low-warning,media-empty-error", "", "トナーが少なくなっています、用紙がありません", true, {"用紙がありません"}},
        {"door-open-error,media-jam-error", "", "扉が開いています、紙が詰まっています", true,
         {"扉が開いています", "紙が詰まっています"}},
        // A stopped queue's own state is told by the list; its reason is the server's.
        {"paused", "点検中", "点検中", false, {}},
        // Others in the server's words; an error without words by its name.
        {"cups-waiting-for-job-completed", "", "", false, {}},
        {"fuser-over-temp-error", "Fuser too hot", "Fuser too hot", true, {"fuser-over-temp"}},
        {"fuser-over-temp-error", "", "fuser-over-temp-error", true, {"fuser-over-temp"}},
        {"fuser-over-temp-warning", "", "", false, {}},
        {"media-empty-error", "Load paper in tray 2", "用紙がありません：Load paper in tray 2", true, {"用紙がありません"}},
        // A look-alike keyword is not the table's.
        {"media-empty-ish-error", "", "media-empty-ish-error", true, {"media-empty-ish"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.reasons) + " / " + c.message);
        const printing::PrinterCondition got = ConditionOf(SplitReasons(c.reasons), c.message);
        EXPECT_EQ(got.text, c.told);
        EXPECT_EQ(got.blocks, c.blocks);
        EXPECT_EQ(got.blocking, c.blocking);
    }
}

// Offline in any severity, and a device being reached, are said apart: the
// job's look tells them as waiting for the printer.
TEST(StateReasons, OfflineInAnySeverityAndADeviceBeingReachedAreSaidApart)
{
    for (const char* offline : {"offline", "offline-error", "offline-warning", "offline-report"}) {
        const printing::PrinterCondition got = ConditionOf({offline}, "");
        EXPECT_TRUE(got.offline) << offline;
        EXPECT_FALSE(got.connecting) << offline;
    }
    const printing::PrinterCondition connecting = ConditionOf({"connecting-to-device"}, "");
    EXPECT_TRUE(connecting.connecting);
    EXPECT_FALSE(connecting.offline);
    const printing::PrinterCondition other = ConditionOf({"media-empty-error", "offline-ish-report"}, "");
    EXPECT_FALSE(other.offline);
    EXPECT_FALSE(other.connecting);
}

// What the server's backends say while they cannot reach the printer is a
// sign that it does not answer, in English and in Japanese (the language
// the program's jobs ask for); what they say once the printer has the job,
// however long it takes, is not.
TEST(StateReasons, WhatTheBackendsSayWhileTheyCannotReachThePrinterIsASign)
{
    const struct {
        const char* message;  // printer-state-message
        bool sign;
    } cases[] = {
        {"Connecting to printer.", true},
        {"The printer may not exist or is unavailable at this time.", true},
        {"The printer is unreachable at this time.", true},
        {"The printer is not responding.", true},
        {"The printer did not respond.", true},
        {"The printer is not connected.", true},
        {"Looking for printer.", true},
        {"Unable to locate printer.", true},
        {"Waiting for printer to become available.", true},
        {"Unable to locate printer \"office-laser\".", true},
        {" Connecting to printer.\n", true},
        {"プリンターに接続中。", true},
        {"プリンターは現在存在しないか、使用できないようです。", true},
        {"プリンターには現在到達できません。", true},
        {"プリンター \"経理\" が見つかりません。", true},
        // The printer has the job.
        {"Waiting for printer to finish.", false},
        {"プリンターが終了するのを待っています。", false},
        {"Waiting for job to complete.", false},
        {"Sending data to printer.", false},
        {"Connected to printer.", false},
        {"Printing page 1 of 3.", false},
        {"Print file sent, waiting for printer to finish...", false},
        {"", false},
        // The whole message only.
        {"Connecting to printer. Paper jam in tray 1.", false},
        {"Paper jam. The printer is not responding.", false},
        {"Unable to locate printer \"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(printing::SaysPrinterUnreachable(c.message), c.sign) << c.message;
}

// The lpd backend says the printer is in use each time the printer refuses
// its link, for ever: a printer busy with another's job and one that does
// not answer say the same. A sign as the others are, and known apart from
// them so that the words allow both.
TEST(StateReasons, APrinterInUseIsASignThatAllowsBusyOrNotAnswering)
{
    const struct {
        const char* message;
        bool inUse;
        bool sign;
    } cases[] = {
        {"The printer is in use.", true, true},
        {"プリンターは使用中です。", true, true},
        {"  The printer is in use.\n", true, true},
        {"Connecting to printer.", false, true},
        {"The printer did not respond.", false, true},
        {"The printer is in use. Paper jam.", false, false},
        {"Waiting for printer to finish.", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(printing::SaysPrinterInUse(c.message), c.inUse) << c.message;
        EXPECT_EQ(printing::SaysPrinterUnreachable(c.message), c.sign) << c.message;
    }
}

// A server writes a backend's words in the job's language, from the message
// catalogs of its library: those installed here are read, lines continued
// and formats with the printer's name too.
TEST(StateReasons, TheBackendsWordsAreSignsInTheLanguagesOfTheCatalogs)
{
    const char* env = std::getenv("LOCALEDIR");
    const std::filesystem::path folder = env && *env ? env : "/usr/share/cups/locale";
    const struct {
        const char* language;
        const char* message;
        bool sign;
    } cases[] = {
        {"de", "Der Drucker existiert nicht oder ist zurzeit nicht verfügbar.", true},
        {"de", "Der Drucker »Büro 2« kann nicht lokalisiert werden.", true},
        {"de", "Warte auf Abschluss.", false},
        // Continued over two lines in the catalog.
        {"it", "La stampante potrebbe non esistere oppure non è disponibile in questo momento.", true},
        {"zh_CN", "正在连接到打印机。", true},
        {"ru", "Возможно принтер недоступен в настоящее время.", true},
        {"fr", "Connexion à l'imprimante en cours.", true},
        // The lpd backend's refused link.
        {"de", "Der Drucker ist beschäftigt.", true},
        {"es", "La impresora está en uso.", true},
    };
    int read = 0;
    for (const auto& c : cases) {
        const std::string ll = c.language;
        if (!std::filesystem::exists(folder / ll / ("cups_" + ll + ".po"))) continue;
        ++read;
        EXPECT_EQ(printing::SaysPrinterUnreachable(c.message), c.sign) << c.language << ": " << c.message;
    }
    if (read == 0) GTEST_SKIP() << "no message catalogs of the print server's library in " << folder;
}

// Where the library's catalogs are not installed on this computer, the
// words a server writes for the program's jobs are still known: English,
// and Japanese, the language the program's jobs ask for. Looked at in a
// process of its own, which reads the catalogs anew.
TEST(StateReasons, WithoutCatalogsTheBackendsWordsAreSignsInEnglishAndJapanese)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto signs = [] {
        ::setenv("LOCALEDIR", "/nonexistent/kv-no-catalogs", 1);
        const bool all = printing::SaysPrinterUnreachable("The printer is unreachable at this time.") &&
                         printing::SaysPrinterUnreachable("プリンターは現在存在しないか、使用できないようです。") &&
                         printing::SaysPrinterUnreachable("プリンター \"経理\" が見つかりません。") &&
                         printing::SaysPrinterInUse("プリンターは使用中です。") &&
                         !printing::SaysPrinterUnreachable("Der Drucker ist derzeit nicht erreichbar.");
        std::exit(all ? 0 : 1);
    };
    EXPECT_EXIT(signs(), ::testing::ExitedWithCode(0), "");
}

// A job is said not to have printed only where the server shows it never
// began (time-at-processing without a value): one that began and was then
// aborted or cancelled stopped part-way, and pages may be out. Its page counts are the
// server's filters', made as they convert: no count of sheets and no "rest"
// is ever told. At the printer it stopped, and printing goes on once what
// holds it is mended; begun and put back to wait, held to be sent again or
// stopped, the server sends it again from its first page. The question
// before a print says the same.
TEST(StateReasons, AJobIsToldAsNotPrintedOnlyWhereItNeverBegan)
{
    const std::string again = "プリントサーバーがこの印刷を最初のページから送り直します";
    const std::string waitsAgain = "印刷が止まり、最初のページから送り直されるのを待っています：用紙がありません";
    const struct {
        int state;
        bool begun;
        std::string waiting;   // the box's words before the condition
        std::string follows;   // once it is mended
        std::string question;  // StateWords, the printer out of paper
    } cases[] = {
        {IPP_JSTATE_PROCESSING, true, "印刷が止まっています", "印刷は続きます", "印刷中：用紙がありません"},
        {IPP_JSTATE_PENDING, false, "印刷されずに待っています", "印刷は続きます", "印刷待ち：用紙がありません"},
        {IPP_JSTATE_HELD, false, "印刷されずに待っています", "印刷は続きます", "保留中：用紙がありません"},
        // Its printer stopped on an error (stop-printer), held to be sent
        // again (retry-job), or the job stopped.
        {IPP_JSTATE_PENDING, true, "印刷が止まっています", again, waitsAgain},
        {IPP_JSTATE_HELD, true, "印刷が止まっています", again, waitsAgain},
        {IPP_JSTATE_STOPPED, true, "印刷が止まっています", again, waitsAgain},
    };
    // The printer stopped under the job: the server puts it back a moment
    // later.
    printing::JobStatus under;
    under.shown = true;
    under.state = IPP_JSTATE_PROCESSING;
    under.begun = true;
    under.blocking = {"printer-stopped"};
    under.printerStopped = true;
    under.blockingText = "プリンタが停止しています：Paper jam";
    EXPECT_EQ(printing::WaitingWords(under), "印刷が止まっています");
    EXPECT_EQ(printing::WhatFollows(under), again);
    EXPECT_EQ(printing::StateWords(under), "印刷が止まり、最初のページから送り直されるのを待っています：プリンタが停止しています：Paper jam");
    for (const auto& c : cases) {
        printing::JobStatus s;
        s.shown = true;
        s.state = c.state;
        s.begun = c.begun;
        s.blocking = {"用紙がありません"};
        s.blockingText = "用紙がありません";
        SCOPED_TRACE(std::to_string(c.state) + (c.begun ? " begun" : ""));
        EXPECT_EQ(printing::WaitingWords(s), c.waiting);
        EXPECT_EQ(printing::WhatFollows(s), c.follows);
        EXPECT_EQ(printing::StateWords(s), c.question);
        for (const std::string& words : {printing::WaitingWords(s), printing::WhatFollows(s), printing::StateWords(s)}) {
            EXPECT_EQ(words.find("枚"), std::string::npos) << words;
            EXPECT_EQ(words.find("残り"), std::string::npos) << words;
        }
    }
    // A printer that does not answer: the job has not reached it.
    printing::JobStatus silent;
    silent.shown = true;
    silent.state = IPP_JSTATE_PROCESSING;
    silent.begun = true;
    silent.stalled = true;
    silent.stallText = "The printer is not responding.";
    EXPECT_EQ(printing::StateWords(silent), std::string(printing::kSilentWords) + "：The printer is not responding.");
    EXPECT_EQ(std::string(printing::kSilentWords).find("印刷されていません"), std::string::npos);
}

// The end of a job, as whoever learns it tells it: in a box where it was
// aborted or cancelled; as not printed only where it never began; as
// stopped part-way, to be checked at the printer, only where the printer
// took it; a job the server only started claims neither, and says nothing
// that the not-answering word before it denies.
TEST(StateReasons, TheEndOfAJobSaysOnlyWhatTheServerShowed)
{
    const std::string partWay = printing::kPartWayWords;
    const std::string unsure = printing::kUnsureWords;
    const struct {
        int state;
        bool begun;
        bool atPrinter;
        std::string why;  // the printer's message
        std::string told;
        bool box;
    } cases[] = {
        {IPP_JSTATE_ABORTED, true, true, "Printer communication error",
         "の印刷は途中で止まりました（中断：Printer communication error）。" + partWay, true},
        {IPP_JSTATE_CANCELED, true, true, "", "の印刷は途中で止まりました（取り消し済み）。" + partWay, true},
        {IPP_JSTATE_ABORTED, true, false, "Printer communication error",
         "の印刷は、終わる前に止まりました（中断：Printer communication error）。" + unsure, true},
        {IPP_JSTATE_CANCELED, true, false, "The printer may not exist or is unavailable at this time.",
         "の印刷は、終わる前に止まりました（取り消し済み：The printer may not exist or is unavailable at this time.）。" + unsure, true},
        {IPP_JSTATE_ABORTED, false, false, "Printer communication error", "は印刷されませんでした（中断：Printer communication error）。", true},
        {IPP_JSTATE_CANCELED, false, false, "", "は印刷されませんでした（取り消し済み）。", true},
        {IPP_JSTATE_COMPLETED, true, true, "", "の印刷が終わりました。", false},
    };
    printing::RecordedJob job;
    job.printer = "kv-a";
    job.jobId = 14;
    job.jobName = "柱脚";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + (c.begun ? " begun" : "") + (c.atPrinter ? " at the printer" : ""));
        printing::JobStatus s;
        s.shown = true;
        s.state = c.state;
        s.begun = c.begun;
        s.atPrinter = c.atPrinter;
        s.blockingText = c.why;
        const printing::EndWord end = printing::EndWordOf(job, s);
        EXPECT_EQ(end.text, "プリンタ「kv-a」のジョブ 14（柱脚）" + c.told);
        EXPECT_EQ(end.box, c.box);
        // Nothing of it says that it printed, or that the printer had it,
        // where the server did not show that.
        if (!c.atPrinter) EXPECT_EQ(end.text.find("途中まで"), std::string::npos);
    }
}

// What the backends say once the printer took the job, in English and in
// the print library's Japanese; the words of one that cannot reach it are
// not among them.
TEST(StateReasons, TheBackendsWordsOfAPrinterThatTookTheJob)
{
    for (const char* m : {"Connected to printer.", "Waiting for printer to finish.", "プリンターが終了するのを待っています。"})
        EXPECT_TRUE(printing::SaysPrinterHasJob(m)) << m;
    // The ipp backend's word once the other side accepted the job is none.
    for (const char* m : {"", "Connecting to printer.", "The printer may not exist or is unavailable at this time.",
                          "The printer is in use.", "Printing.", "Waiting for job to complete.",
                          "ジョブが完了するのを待っています。"})
        EXPECT_FALSE(printing::SaysPrinterHasJob(m)) << m;
}

// What shows a printer at work took the job, as the server's backends set
// it: a job another server keeps waiting, or one the ipp backend only
// handed on, is at no printer; a condition counts only where it came while
// the job was seen at work without one.
TEST(StateReasons, APrinterTookTheJobOnlyWhereItShowsSo)
{
    const struct {
        const char* what;
        const char* reasons;
        const char* message;
        const char* device;
        bool conditionNew;
        bool took;
    } cases[] = {
        {"the socket backend's link taken", "none", "Connected to printer.", "socket://10.0.0.9:9100", false, true},
        {"the lpd backend's printing", "none", "Waiting for printer to finish.", "lpd://10.0.0.9/q", false, true},
        {"a backend still connecting", "connecting-to-device", "Connecting to printer.", "socket://10.0.0.9", false, false},
        {"out of paper since the job was seen at work", "media-empty-error", "", "socket://10.0.0.9", true, true},
        {"out of paper kept on the queue from before", "media-empty-error", "", "socket://10.0.0.9", false, false},
        {"a driverless printer's warnings before its first page",
         "cups-waiting-for-job-completed,media-empty-warning,media-needed-warning", "Waiting for job to complete.",
         "ipp://printer.local/ipp/print", true, false},
        {"the ipp backend's own reason alone", "cups-waiting-for-job-completed", "Waiting for job to complete.",
         "ipps://printer.local/ipp/print", true, false},
        {"the ipp backend's words where the device is not known", "cups-waiting-for-job-completed", "Connected to printer.", "",
         true, false},
        {"waiting at another server", "cups-waiting-for-job-completed,cups-remote-pending", "Waiting for job to complete.",
         "ipp://server:631/printers/q", true, false},
        {"held at another server", "cups-waiting-for-job-completed,cups-remote-pending-held", "", "ipp://server/printers/q",
         true, false},
        {"stopped at another server, its printer's paper relayed",
         "cups-waiting-for-job-completed,cups-remote-stopped,media-empty-error", "", "ipp://server/printers/q", true, false},
        {"a driverless printer out of paper since the job was seen at work",
         "cups-waiting-for-job-completed,media-empty-error", "", "ipp://printer.local/ipp/print", true, true},
        {"the other server printing it, its printer out of paper since",
         "cups-waiting-for-job-completed,cups-remote-processing,media-empty-error", "", "ipp://server/printers/q", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto reasons = SplitReasons(c.reasons);
        EXPECT_EQ(printing::ShowsPrinterTookJob(reasons, c.message, printing::SentOnByIpp(c.device, reasons), c.conditionNew),
                  c.took);
    }
}

// A page count on a queue without a printer description is the printer's,
// but for the ipp backend's own "PAGE: 1 n" once the document is sent (n
// the copies): only the other side's count above it is.
TEST(StateReasons, APageCountIsThePrintersOnlyWhereItsBackendHadItFromThePrinter)
{
    const struct {
        const char* what;
        int pages;
        int copies;
        const char* device;
        bool printers;
    } cases[] = {
        {"two pages from a backend of its own", 2, 1, "kvpaper:/pages", true},
        {"one from the socket backend", 1, 1, "socket://10.0.0.9:9100", true},
        {"none", 0, 1, "socket://10.0.0.9:9100", false},
        {"the ipp backend's document sent", 1, 1, "ipp://server:631/printers/q", false},
        {"the same, copies not told", 1, 0, "ipp://server/printers/q", false},
        {"the ipp backend's three copies sent", 3, 3, "ipps://printer.local/ipp/print", false},
        {"the other side's count relayed", 2, 1, "ipp://server/printers/q", true},
        {"through http", 1, 1, "http://server:631/printers/q", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(printing::PrinterCountedPages(c.pages, c.copies, printing::SentOnByIpp(c.device, {})), c.printers);
    }
    // The ipp backend known by its reasons where the device is not told.
    EXPECT_FALSE(printing::PrinterCountedPages(1, 1, printing::SentOnByIpp("", {"cups-remote-canceled"})));
    EXPECT_TRUE(printing::SentOnByIpp("", {"cups-waiting-for-job-completed"}));
    EXPECT_FALSE(printing::SentOnByIpp("ipp", {}));
    EXPECT_FALSE(printing::SentOnByIpp("socket://ipp:9100", {"media-empty-error"}));
}

TEST(StateReasons, TheListIsSplitAtCommasAndNoneDropped)
{
    EXPECT_EQ(SplitReasons("none"), std::vector<std::string>{});
    EXPECT_EQ(SplitReasons("media-empty-error,,offline-report"),
              (std::vector<std::string>{"media-empty-error", "offline-report"}));
    EXPECT_EQ(printing::ReasonKeyword("media-empty-error"), "media-empty");
    EXPECT_EQ(printing::ReasonKeyword("connecting-to-device"), "connecting-to-device");
}

}  // namespace
