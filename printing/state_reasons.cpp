#include "printing/state_reasons.h"

#include <algorithm>
#include <iterator>

namespace printing {

namespace {

struct Known {
    const char* keyword;
    const char* words;
    bool blocks;
};

// The reasons people act on; the server's message says the rest.
constexpr Known kKnown[] = {
    {"media-empty", "用紙がありません", true},
    {"media-needed", "用紙がありません", true},
    {"media-jam", "紙が詰まっています", true},
    {"media-low", "用紙が少なくなっています", false},
    {"toner-empty", "トナーがありません", true},
    {"toner-low", "トナーが少なくなっています", false},
    {"developer-empty", "現像剤がありません", true},
    {"developer-low", "現像剤が少なくなっています", false},
    {"marker-supply-empty", "インクかトナーがありません", true},
    {"marker-supply-low", "インクかトナーが少なくなっています", false},
    {"cover-open", "カバーが開いています", true},
    {"door-open", "扉が開いています", true},
    {"output-area-full", "排紙トレイがいっぱいです", true},
    {"offline", "プリンタがオフラインです", true},
    // Every job of a network printer passes through it for a moment: told,
    // but the job is not said to wait.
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
        if (known->blocks && !Informs(reason)) {
            out.blocks = true;
            // Reasons that say the same are one condition.
            if (std::find(out.blocking.begin(), out.blocking.end(), known->words) == out.blocking.end())
                out.blocking.emplace_back(known->words);
        }
        if (std::find(said.begin(), said.end(), known->words) == said.end()) said.emplace_back(known->words);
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
