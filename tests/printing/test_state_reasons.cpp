// The printer's state reasons in the user's words: the ones people act on
// from the table, whatever their severity; the rest in the server's words.
#include "printing/state_reasons.h"

#include <gtest/gtest.h>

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
    } cases[] = {
        {"none", "", "", false},
        {"", "", "", false},
        {"media-empty-error", "", "用紙がありません", true},
        {"media-needed", "", "用紙がありません", true},
        // Both say the same: told once.
        {"media-empty-error,media-needed-report", "", "用紙がありません", true},
        {"media-jam-error", "", "紙が詰まっています", true},
        {"cover-open-warning", "", "カバーが開いています", true},
        {"toner-low-report", "", "トナーが少なくなっています", false},
        {"toner-empty-error", "", "トナーがありません", true},
        {"offline-report", "", "プリンタがオフラインです", true},
        {"connecting-to-device", "", "プリンタへの接続を試みています（印刷が始まらないときは、プリンタの電源と接続を確かめてください）",
         false},
        {"toner-low-warning,media-empty-error", "", "トナーが少なくなっています、用紙がありません", true},
        // A stopped queue's own state is told by the list; its reason is the server's.
        {"paused", "点検中", "点検中", false},
        // Others in the server's words; an error without words by its name.
        {"cups-waiting-for-job-completed", "", "", false},
        {"fuser-over-temp-error", "Fuser too hot", "Fuser too hot", true},
        {"fuser-over-temp-error", "", "fuser-over-temp-error", true},
        {"media-empty-error", "Load paper in tray 2", "用紙がありません：Load paper in tray 2", true},
        // A look-alike keyword is not the table's.
        {"media-empty-ish-error", "", "media-empty-ish-error", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.reasons) + " / " + c.message);
        const printing::PrinterCondition got = ConditionOf(SplitReasons(c.reasons), c.message);
        EXPECT_EQ(got.text, c.told);
        EXPECT_EQ(got.blocks, c.blocks);
    }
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
