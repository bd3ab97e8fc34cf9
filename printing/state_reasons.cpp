#include "printing/state_reasons.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string_view>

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

// The reasons people act on; the server's message says the rest. The words
// say what the keyword says (an empty tray is empty, whatever the
// severity); the severity says only whether the printer stops: a tray empty
// as a warning leaves the others to print from.
constexpr Known kKnown[] = {
    {"media-empty", "用紙がありません", true, "用紙がなくなったトレイがあります", "用紙切れが報告されています"},
    {"media-needed", "用紙がありません", true, "用紙の補給を求められています", "用紙切れが報告されています"},
    {"media-jam", "紙が詰まっています", true, "紙詰まりが警告されています", "紙詰まりが報告されています"},
    {"media-low", "用紙が少なくなっています", false},
    {"toner-empty", "トナーがありません", true, "トナー切れが警告されています", "トナー切れが報告されています"},
    {"toner-low", "トナーが少なくなっています", false},
    {"developer-empty", "現像剤がありません", true, "現像剤切れが警告されています", "現像剤切れが報告されています"},
    {"developer-low", "現像剤が少なくなっています", false},
    {"marker-supply-empty", "インクかトナーがありません", true, "インクかトナーの切れが警告されています",
     "インクかトナーの切れが報告されています"},
    {"marker-supply-low", "インクかトナーが少なくなっています", false},
    {"cover-open", "カバーが開いています", true, "カバーが開いていると警告されています", "カバーが開いていると報告されています"},
    {"door-open", "扉が開いています", true, "扉が開いていると警告されています", "扉が開いていると報告されています"},
    {"output-area-full", "排紙トレイがいっぱいです", true, "排紙トレイがいっぱいと警告されています",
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

// What the server's backends (socket, ipp, lpd, usb, dnssd) say while they
// cannot reach the printer, as they write it in English, and in Japanese
// (the program's own language, which is what its jobs ask for) where no
// catalog of the library is installed here.
constexpr const char* kUnreachable[][2] = {
    {"Connecting to printer.", "プリンターに接続中。"},
    {"Looking for printer.", "プリンターを探しています。"},
    {"Unable to locate printer.", "プリンターが見つかりません。"},
    {"Unable to locate printer \"%s\".", "プリンター \"%s\" が見つかりません。"},
    {"The printer may not exist or is unavailable at this time.", "プリンターは現在存在しないか、使用できないようです。"},
    {"The printer is unreachable at this time.", "プリンターには現在到達できません。"},
    {"The printer is not responding.", "プリンターが応答していません。"},
    {"The printer did not respond.", "プリンターが応答しません。"},
    {"The printer is not connected.", "プリンターは接続されていません。"},
    {"Waiting for printer to become available.", "プリンターが使用可能になるのを待っています。"},
    {"Unable to contact printer, queuing on next printer in class.",
     "プリンターと交信できません。クラス内の次のプリンターにキューします。"},
};

// What the lpd backend says each time the printer refuses its link, and the
// ipp backend while the printer says it is busy: a printer at another's job
// and one that does not answer say the same.
constexpr const char* kInUse[][2] = {
    {"The printer is in use.", "プリンターは使用中です。"},
};

// What the socket and lpd backends say once the printer took their link,
// and while it prints what they sent. The ipp backend's "Waiting for job to
// complete." comes as soon as the other side accepts the job: no sign.
constexpr const char* kHasJob[][2] = {
    {"Connected to printer.", "プリンターに接続しました。"},
    {"The printer is now connected.", "プリンターが接続されました。"},
    {"Waiting for printer to finish.", "プリンターが終了するのを待っています。"},
};

// A message as a backend formats it: the literal parts between its
// conversions ("%s"), each conversion standing for any text.
using Pattern = std::vector<std::string>;

Pattern PatternOf(const std::string& format)
{
    Pattern out(1);
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out.back() += format[i];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out.back() += '%';
            ++i;
            continue;
        }
        while (i + 1 < format.size() && std::string_view("0123456789.-+ #'lhzjtL").find(format[i + 1]) != std::string_view::npos) ++i;
        ++i;  // the conversion itself
        out.emplace_back();
    }
    return out;
}

bool Matches(const Pattern& p, const std::string& text)
{
    if (p.size() == 1) return text == p[0];
    if (text.size() < p.front().size() + p.back().size() || text.compare(0, p.front().size(), p.front()) != 0 ||
        !EndsWith(text, p.back()))
        return false;
    std::size_t at = p.front().size();
    const std::size_t end = text.size() - p.back().size();
    for (std::size_t i = 1; i + 1 < p.size(); ++i) {
        at = text.find(p[i], at);
        if (at == std::string::npos || at + p[i].size() > end) return false;
        at += p[i].size();
    }
    return true;
}

// A quoted string of a catalog line ("..."), its escapes read.
std::string Unquoted(const std::string& line, std::size_t from)
{
    std::string out;
    const std::size_t open = line.find('"', from);
    if (open == std::string::npos) return out;
    for (std::size_t i = open + 1; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] != '\\' || i + 1 >= line.size()) {
            out += line[i];
            continue;
        }
        const char c = line[++i];
        out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
    }
    return out;
}

// The translations of `wanted` in one message catalog (a .po file as the
// library installs it), empty ones left out.
void AddTranslations(const std::filesystem::path& file, const std::set<std::string>& wanted, std::set<std::string>& out)
{
    std::ifstream in(file);
    std::string id;
    std::string str;
    enum class Part { None, Id, Str } part = Part::None;
    const auto flush = [&] {
        if (!str.empty() && wanted.count(id)) out.insert(str);
        id.clear();
        str.clear();
        part = Part::None;
    };
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("msgid \"", 0) == 0) {
            flush();
            part = Part::Id;
            id = Unquoted(line, 5);
        } else if (line.rfind("msgstr \"", 0) == 0) {
            part = Part::Str;
            str = Unquoted(line, 6);
        } else if (!line.empty() && line[0] == '"') {
            if (part == Part::Id) id += Unquoted(line, 0);
            if (part == Part::Str) str += Unquoted(line, 0);
        } else {
            // A comment, a blank line or a keyword of no interest here.
            if (part == Part::Str) flush();
            part = Part::None;
        }
    }
    flush();
}

// The backends' words of `table`, in every language of the library's
// catalogs here.
struct CatalogWords {
    std::vector<Pattern> patterns;
    template <std::size_t N>
    explicit CatalogWords(const char* const (&table)[N][2])
    {
        std::set<std::string> wanted;
        std::set<std::string> words;
        for (const auto& w : table) {
            wanted.insert(w[0]);
            words.insert(w[0]);
            words.insert(w[1]);
        }
        // Where the library finds its catalogs: <folder>/<ll>/cups_<ll>.po.
        const char* env = std::getenv("LOCALEDIR");
        const std::filesystem::path folder = env && *env ? env : "/usr/share/cups/locale";
        std::error_code ec;
        for (const auto& language : std::filesystem::directory_iterator(folder, ec)) {
            const std::string ll = language.path().filename().string();
            const std::filesystem::path po = language.path() / ("cups_" + ll + ".po");
            if (std::filesystem::is_regular_file(po, ec)) AddTranslations(po, wanted, words);
        }
        for (const std::string& w : words) patterns.push_back(PatternOf(w));
    }
    bool Say(const std::string& message) const
    {
        const auto first = message.find_first_not_of(" \t\r\n");
        if (first == std::string::npos) return false;
        const std::string text = message.substr(first, message.find_last_not_of(" \t\r\n") + 1 - first);
        return std::any_of(patterns.begin(), patterns.end(), [&](const Pattern& p) { return Matches(p, text); });
    }
};

// Read once, on whichever thread looks first.
const CatalogWords& InUseWords()
{
    static const CatalogWords words(kInUse);
    return words;
}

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

bool SaysPrinterUnreachable(const std::string& message)
{
    static const CatalogWords words(kUnreachable);
    return words.Say(message) || InUseWords().Say(message);
}

bool SaysPrinterInUse(const std::string& message) { return InUseWords().Say(message); }

bool SaysPrinterHasJob(const std::string& message)
{
    static const CatalogWords words(kHasJob);
    return words.Say(message);
}

bool WaitsAtAnotherServer(const std::vector<std::string>& reasons)
{
    return std::any_of(reasons.begin(), reasons.end(), [](const std::string& r) {
        return r == "cups-remote-pending" || r == "cups-remote-pending-held" || r == "cups-remote-stopped";
    });
}

bool SentOnByIpp(const std::string& deviceUri, const std::vector<std::string>& reasons)
{
    const std::string scheme = deviceUri.substr(0, deviceUri.find(':'));
    if (deviceUri.find(':') != std::string::npos &&
        (scheme == "ipp" || scheme == "ipps" || scheme == "http" || scheme == "https"))
        return true;
    return std::any_of(reasons.begin(), reasons.end(), [](const std::string& r) {
        return r == "cups-waiting-for-job-completed" || r.rfind("cups-remote-", 0) == 0;
    });
}

bool PrinterCountedPages(int impressions, int copies, bool sentOnByIpp)
{
    if (impressions <= 0) return false;
    return !sentOnByIpp || impressions > std::max(1, copies);
}

bool ShowsPrinterTookJob(const std::vector<std::string>& reasons, const std::string& message, bool sentOnByIpp,
                         bool conditionNew)
{
    if (WaitsAtAnotherServer(reasons)) return false;
    if (conditionNew && ConditionOf(reasons, "").blocks) return true;
    return !sentOnByIpp && SaysPrinterHasJob(message);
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
