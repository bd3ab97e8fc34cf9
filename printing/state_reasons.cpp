#include "printing/state_reasons.h"

#include <algorithm>
#include <iterator>

namespace printing {

namespace {

struct Known {
    const char* keyword;
    const char* words;  // as an error, or whatever its severity where the rest are empty
    bool blocks;
    // A warning and a report say less than the error: in words of their own.
    const char* warning = "";
    const char* report = "";
};

// The reasons people act on; the server's message says the rest.
constexpr Known kKnown[] = {
    {"media-empty", "用紙がありません", true, "用紙がなくなりかけています", "用紙切れが報告されています"},
    {"media-needed", "用紙がありません", true, "用紙がなくなりかけています", "用紙切れが報告されています"},
    {"media-jam", "紙が詰まっています", true, "紙が詰まりかけています", "紙詰まりが報告されています"},
    {"media-low", "用紙が少なくなっています", false},
    {"toner-empty", "トナーがありません", true, "トナーがなくなりかけています", "トナー切れが報告されています"},
    {"toner-low", "トナーが少なくなっています", false},
    {"developer-empty", "現像剤がありません", true, "現像剤がなくなりかけています", "現像剤切れが報告されています"},
    {"developer-low", "現像剤が少なくなっています", false},
    {"marker-supply-empty", "インクかトナーがありません", true, "インクかトナーがなくなりかけています",
     "インクかトナーの切れが報告されています"},
    {"marker-supply-low", "インクかトナーが少なくなっています", false},
    {"cover-open", "カバーが開いています", true, "カバーが開いていると警告されています", "カバーが開いていると報告されています"},
    {"door-open", "扉が開いています", true, "扉が開いていると警告されています", "扉が開いていると報告されています"},
    {"output-area-full", "排紙トレイがいっぱいです", true, "排紙トレイがいっぱいになりかけています",
     "排紙トレイがいっぱいと報告されています"},
    // In any severity the printer takes no job: the caller says the job
    // waits (offline).
    {"offline", "プリンタがオフラインです", false},
    // Every job of a network printer passes through it for a moment: told,
    // but the job is not said to wait until it lasts (connecting).
    {"connecting-to-device", "プリンタへの接続を試みています（印刷が始まらないときは、プリンタの電源と接続を確かめてください）", false},
};

bool EndsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A "-warning" or a "-report" lets the printer print.
bool Informs(const std::string& reason) { return EndsWith(reason, "-warning") || EndsWith(reason, "-report"); }

}  // namespace

std::vector<std::string> SplitList(const std::string& list)
{
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < list.size()) {
        std::size_t comma = list.find(',', at);
        if (comma == std::string::npos) comma = list.size();
        if (comma > at) out.push_back(list.substr(at, comma - at));
        at = comma + 1;
    }
    return out;
}

std::vector<std::string> SplitReasons(const std::string& list)
{
    std::vector<std::string> out = SplitList(list);
    std::erase(out, "none");
    return out;
}

std::string ReasonKeyword(const std::string& reason)
{
    for (const char* severity : {"-error", "-warning", "-report"})
        if (EndsWith(reason, severity)) return reason.substr(0, reason.size() - std::char_traits<char>::length(severity));
    return reason;
}

PrinterCondition ConditionOf(const std::vector<std::string>& reasons, const std::string& message)
{
    PrinterCondition out;
    std::vector<std::string> said;
    std::vector<std::string> unknownErrors;
    for (const std::string& reason : reasons) {
        const std::string keyword = ReasonKeyword(reason);
        const auto known = std::find_if(std::begin(kKnown), std::end(kKnown),
                                        [&](const Known& k) { return keyword == k.keyword; });
        if (known == std::end(kKnown)) {
            // Of the rest only an error stops the printer; its words are the
            // server's message.
            if (EndsWith(reason, "-error")) {
                out.blocks = true;
                out.blocking.push_back(keyword);
                unknownErrors.push_back(reason);
            }
            continue;
        }
        if (keyword == "offline") out.offline = true;
        if (keyword == "connecting-to-device") out.connecting = true;
        if (known->blocks && !Informs(reason)) {
            out.blocks = true;
            // Reasons that say the same are one condition.
            if (std::find(out.blocking.begin(), out.blocking.end(), known->words) == out.blocking.end())
                out.blocking.emplace_back(known->words);
        }
        std::string words = known->words;
        if (EndsWith(reason, "-warning") && *known->warning) words = known->warning;
        if (EndsWith(reason, "-report") && *known->report) words = known->report;
        if (std::find(said.begin(), said.end(), words) == said.end()) said.push_back(words);
    }
    for (const std::string& s : said) out.text += (out.text.empty() ? "" : "、") + s;
    if (!message.empty() && out.text.find(message) == std::string::npos)
        out.text += (out.text.empty() ? "" : "：") + message;
    // An error the server gave no words for is told by its own name.
    if (message.empty())
        for (const std::string& e : unknownErrors) out.text += (out.text.empty() ? "" : "、") + e;
    return out;
}

}  // namespace printing
