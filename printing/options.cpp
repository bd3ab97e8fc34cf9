#include "printing/options.h"

#include "printing/requests.h"

#include <cups/cups.h>
#include <cups/ppd.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

// The options of a printer's own description are read with the library's
// PPD functions: the destination functions give the server's attributes
// only, not the description's other options.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace printing {

namespace {

struct Label {
    const char* value;
    const char* text;
};

// The standard values in the program's language; the printer's own words
// serve for the rest.
const std::map<std::string, std::vector<Label>>& Labels()
{
    static const std::map<std::string, std::vector<Label>> labels = {
        {"media-source",
         {{"auto", "自動選択"}, {"main", "メイントレイ"}, {"manual", "手差し"}, {"by-pass-tray", "手差しトレイ"},
          {"bypass-tray", "手差しトレイ"}, {"top", "上段トレイ"}, {"middle", "中段トレイ"}, {"bottom", "下段トレイ"},
          {"upper", "上段トレイ"}, {"lower", "下段トレイ"}, {"large-capacity", "大容量トレイ"},
          {"envelope", "封筒トレイ"}, {"side", "側面トレイ"}, {"rear", "背面トレイ"}, {"alternate", "代替トレイ"},
          {"photo", "写真用トレイ"}, {"disc", "ディスクトレイ"}}},
        {"media-type",
         {{"auto", "自動"}, {"stationery", "普通紙"}, {"stationery-letterhead", "レターヘッド"},
          {"stationery-heavyweight", "厚紙"}, {"stationery-lightweight", "薄紙"}, {"stationery-recycled", "再生紙"},
          {"stationery-coated", "コート紙"}, {"stationery-colored", "色紙"}, {"stationery-preprinted", "印刷済み用紙"},
          {"stationery-inkjet", "インクジェット用紙"}, {"stationery-fine", "上質紙"}, {"cardstock", "カード紙"},
          {"labels", "ラベル"}, {"envelope", "封筒"}, {"transparency", "OHP フィルム"}, {"other", "その他"},
          {"photographic", "写真用紙"}, {"photographic-glossy", "光沢写真用紙"}, {"photographic-matte", "マット写真用紙"},
          {"photographic-semi-gloss", "半光沢写真用紙"}, {"photographic-high-gloss", "高光沢写真用紙"}}},
        {"output-bin",
         {{"auto", "自動選択"}, {"face-down", "表面を下に"}, {"face-up", "表面を上に"}, {"top", "上部トレイ"},
          {"middle", "中段トレイ"}, {"bottom", "下部トレイ"}, {"side", "側面トレイ"}, {"left", "左トレイ"},
          {"right", "右トレイ"}, {"center", "中央トレイ"}, {"rear", "背面トレイ"}, {"large-capacity", "大容量トレイ"}}},
        {"print-quality", {{"3", "ドラフト"}, {"4", "標準"}, {"5", "高品質"}}},
        {"finishings",
         {{"3", "なし"}, {"4", "ステープル"}, {"5", "パンチ穴"}, {"20", "左上をステープル"}, {"21", "左下をステープル"},
          {"22", "右上をステープル"}, {"23", "右下をステープル"}, {"28", "左を 2 か所ステープル"},
          {"29", "上を 2 か所ステープル"}, {"30", "右を 2 か所ステープル"}, {"31", "下を 2 か所ステープル"},
          {"74", "左に 2 穴"}, {"75", "上に 2 穴"}, {"76", "右に 2 穴"}, {"77", "下に 2 穴"}, {"78", "左に 3 穴"},
          {"79", "上に 3 穴"}, {"80", "右に 3 穴"}, {"81", "下に 3 穴"}, {"82", "左に 4 穴"}, {"83", "上に 4 穴"},
          {"84", "右に 4 穴"}, {"85", "下に 4 穴"}}},
    };
    return labels;
}

// The settings the program shows as its own rows, in order, with the
// description's options they stand for (left out of its own list).
struct StandardSetting {
    const char* name;
    const char* label;
};
constexpr StandardSetting kStandard[] = {
    {"media-source", "給紙方法"}, {"media-type", "用紙の種類"}, {"output-bin", "排紙先"},
    {"print-quality", "印刷品質"}, {"finishings", "仕上げ"},
};
// The description's options the program's own controls or rows set, and
// the paper, which is A4 for every report.
constexpr const char* kShownElsewhere[] = {"PageSize", "PageRegion", "PaperDimension", "ImageableArea",
                                           "InputSlot", "MediaType", "OutputBin", "Duplex",
                                           "ColorModel", "cupsPrintQuality", "Collate"};

std::vector<std::string> Values(ipp_attribute_t* a)
{
    std::vector<std::string> out;
    if (!a) return out;
    for (int i = 0; i < ippGetCount(a); ++i) {
        const ipp_tag_t tag = ippGetValueTag(a);
        if (tag == IPP_TAG_INTEGER || tag == IPP_TAG_ENUM) out.push_back(std::to_string(ippGetInteger(a, i)));
        else if (tag == IPP_TAG_RANGE) {
            int upper = 0;
            const int lower = ippGetRange(a, i, &upper);
            out.push_back(std::to_string(lower) + "-" + std::to_string(upper));
        } else if (const char* s = ippGetString(a, i, nullptr))
            out.push_back(s);
    }
    return out;
}

std::string InCollection(ipp_attribute_t* a, const char* member)
{
    if (!a || ippGetValueTag(a) != IPP_TAG_BEGIN_COLLECTION) return {};
    ipp_t* col = ippGetCollection(a, 0);
    ipp_attribute_t* m = ippFindAttribute(col, member, IPP_TAG_ZERO);
    const std::vector<std::string> v = Values(m);
    return v.empty() ? std::string() : v.front();
}

struct DestOf {
    cups_dest_t dest{};
    std::vector<cups_option_t> options;
    std::string name, instance;
    explicit DestOf(const Destination& d) : name(d.queue), instance(d.instance)
    {
        for (const auto& [k, v] : d.options)
            options.push_back({const_cast<char*>(k.c_str()), const_cast<char*>(v.c_str())});
        dest.name = name.data();
        dest.instance = instance.empty() ? nullptr : instance.data();
        dest.is_default = d.isDefault;
        dest.num_options = static_cast<int>(options.size());
        dest.options = options.data();
    }
};

std::string PpdText(ppd_file_t* ppd, const std::string& name, const char* spec, const char* fallback)
{
    if (ppd_attr_t* a = ppdFindAttr(ppd, name.c_str(), spec); a && a->text[0]) return a->text;
    return fallback ? fallback : "";
}

// The options of the queue's own description, each with the value its jobs
// get: the description's default with the user's own options over it.
void AddOwnSettings(Link& link, const Destination& printer, const cups_dest_t& dest, PrinterDetails& out)
{
    const int fd = ::memfd_create("printer-description", MFD_CLOEXEC);
    if (fd < 0) return;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    const std::string resource = "/printers/" + printer.queue + ".ppd";
    link.talk().Say("プリンタ「" + printer.name + "」の設定項目を読み込んでいます…");
    const http_status_t status = cupsGetFd(link.get(), resource.c_str(), fd);
    if (link.talk().StoppedBy() != Stop::None) throw FailureOfStop(link.talk(), "reading " + resource);
    if (status != HTTP_STATUS_OK) return;  // a queue without a description
    link.talk().Sign();
    ::lseek(fd, 0, SEEK_SET);
    std::unique_ptr<ppd_file_t, void (*)(ppd_file_t*)> ppd(ppdOpenFd(fd), ppdClose);
    if (!ppd) return;
    ppdMarkDefaults(ppd.get());
    cupsMarkOptions(ppd.get(), dest.num_options, dest.options);
    // What is fitted to the printer is its administrator's to say.
    const ppd_group_t* installable = nullptr;
    for (int g = 0; g < ppd->num_groups; ++g)
        if (std::strcmp(ppd->groups[g].name, "InstallableOptions") == 0) installable = &ppd->groups[g];
    const auto fitted = [installable](const ppd_option_t* o) {
        return installable && std::any_of(installable->options, installable->options + installable->num_options,
                                          [o](const ppd_option_t& i) { return &i == o; });
    };
    for (ppd_option_t* o = ppdFirstOption(ppd.get()); o; o = ppdNextOption(ppd.get())) {
        if (std::any_of(std::begin(kShownElsewhere), std::end(kShownElsewhere),
                        [o](const char* k) { return std::strcmp(k, o->keyword) == 0; }))
            continue;
        if (o->ui == PPD_UI_PICKMANY || fitted(o)) continue;
        Setting s;
        s.name = o->keyword;
        s.label = PpdText(ppd.get(), "ja.Translation", o->keyword, o->text[0] ? o->text : o->keyword);
        s.own = true;
        for (int i = 0; i < o->num_choices; ++i) {
            const ppd_choice_t& c = o->choices[i];
            if (std::strcmp(c.choice, "Custom") == 0) continue;
            s.choices.push_back({c.choice, PpdText(ppd.get(), std::string("ja.") + o->keyword, c.choice, c.text[0] ? c.text : c.choice)});
        }
        const ppd_choice_t* marked = ppdFindMarkedChoice(ppd.get(), o->keyword);
        s.byDefault = marked ? marked->choice : o->defchoice;
        if (s.choices.size() >= 2) out.settings.push_back(std::move(s));
    }
}

}  // namespace

std::string KeywordLabel(const std::string& attribute, const std::string& value)
{
    const auto it = Labels().find(attribute);
    if (it != Labels().end())
        for (const Label& l : it->second)
            if (value == l.value) return l.text;
    // Numbered trays and bins.
    for (const auto& [prefix, text] : std::vector<std::pair<std::string, std::string>>{
             {"tray-", "トレイ "}, {"roll-", "ロール "}, {"mailbox-", "メールボックス "}, {"stacker-", "スタッカー "}}) {
        if (value.rfind(prefix, 0) == 0 && value.size() > prefix.size() &&
            std::all_of(value.begin() + static_cast<long>(prefix.size()), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return text + value.substr(prefix.size());
    }
    return {};
}

std::vector<std::string> Setting::Values() const
{
    std::vector<std::string> out;
    for (const Choice& c : choices) out.push_back(c.value);
    return out;
}

std::string PrinterDetails::Default(const std::string& name) const { return OptionValue(defaults, name); }

const Setting* PrinterDetails::Find(const std::string& name) const
{
    for (const Setting& s : settings)
        if (s.name == name) return &s;
    return nullptr;
}

PrinterDetails LoadPrinterDetails(Link& link, const Destination& printer)
{
    Conversation& talk = link.talk();
    PrinterDetails out;
    out.printer = printer.name;
    out.defaults = printer.options;
    out.layoutApplies = !printer.Raw();
    DestOf d(printer);
    const Step step{"asking for printer \"" + printer.name + "\"", printer.name};

    // A printer found on the network is asked itself: the server holds no
    // queue for it yet.
    http_t* http = link.get();
    std::unique_ptr<http_t, void (*)(http_t*)> device(nullptr, httpClose);
    if (printer.discovered) {
        talk.Say("プリンタ「" + printer.name + "」に接続しています…");
        char resource[1024];
        device.reset(cupsConnectDest(&d.dest, CUPS_DEST_FLAGS_DEVICE, static_cast<int>(talk.patience.count()),
                                     talk.CancelFlag(), resource, sizeof resource, nullptr, nullptr));
        if (!device) {
            if (talk.StoppedBy() != Stop::None) throw FailureOfStop(talk, step.what);
            throw PrintFailure(model::FailureKind::PrinterGone, printer.name,
                               "printer \"" + printer.name + "\" found on the network does not answer: " + cupsLastErrorString());
        }
        Bound(device.get(), talk);
        http = device.get();
    }
    talk.Say("プリンタ「" + printer.name + "」の設定を問い合わせています…");
    std::unique_ptr<cups_dinfo_t, void (*)(cups_dinfo_t*)> info(cupsCopyDestInfo(http, &d.dest), cupsFreeDestInfo);
    if (!info) {
        if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND)
            throw PrintFailure(model::FailureKind::PrinterGone, printer.name,
                               "print server, " + step.what + ": " + cupsLastErrorString());
        throw NoAnswerFailure(step, http, talk);
    }
    talk.Sign();

    const auto supported = [&](const char* option) { return Values(cupsFindDestSupported(http, &d.dest, info.get(), option)); };
    // The printer's default; the user's own options are looked at first.
    const auto byDefault = [&](const char* option) {
        const std::vector<std::string> v = Values(cupsFindDestDefault(http, &d.dest, info.get(), option));
        return v.empty() ? std::string() : v.front();
    };
    out.sides = supported("sides");
    out.colourModes = supported("print-color-mode");
    out.documentHandling = supported("multiple-document-handling");
    for (const std::string& n : supported("number-up")) {
        const auto dash = n.find('-');
        if (dash == std::string::npos) out.numberUp.push_back(std::atoi(n.c_str()));
        else
            for (const int k : {1, 2, 4, 6, 9, 16})
                if (k >= std::atoi(n.c_str()) && k <= std::atoi(n.c_str() + dash + 1)) out.numberUp.push_back(k);
    }
    if (const std::vector<std::string> copies = supported("copies"); !copies.empty()) {
        const std::string& c = copies.front();
        const auto dash = c.find('-');
        out.copiesMax = std::max(1, std::atoi(dash == std::string::npos ? c.c_str() : c.c_str() + dash + 1));
    }
    const std::vector<std::string> media = supported("media");
    out.takesA4 = media.empty() || std::find(media.begin(), media.end(), "iso_a4_210x297mm") != media.end();
    for (const char* name : {"sides", "print-color-mode", "copies", "number-up", "multiple-document-handling"})
        if (OptionValue(out.defaults, name).empty())
            if (const std::string v = byDefault(name); !v.empty()) SetOption(out.defaults, name, v);

    ipp_attribute_t* mediaCol = cupsFindDestDefault(http, &d.dest, info.get(), "media-col");
    for (const StandardSetting& st : kStandard) {
        Setting s;
        s.name = st.name;
        s.label = st.label;
        for (const std::string& v : supported(st.name)) {
            std::string label = KeywordLabel(st.name, v);
            if (label.empty()) {
                const char* theirs = cupsLocalizeDestValue(http, &d.dest, info.get(), st.name, v.c_str());
                label = theirs ? theirs : v;
            }
            s.choices.push_back({v, label});
        }
        if (s.choices.size() < 2) continue;
        const bool inMedia = s.name == "media-source" || s.name == "media-type";
        s.byDefault = printer.Option(st.name);
        if (s.byDefault.empty()) s.byDefault = inMedia ? InCollection(mediaCol, st.name) : byDefault(st.name);
        out.settings.push_back(std::move(s));
    }
    if (!printer.discovered && !printer.Raw()) AddOwnSettings(link, printer, d.dest, out);
    return out;
}

std::string JobDefault(const Destination* printer, const PrinterDetails* details, const std::string& name)
{
    if (details) {
        if (const Setting* s = details->Find(name)) return s->byDefault;
        if (std::string v = details->Default(name); !v.empty()) return v;
    }
    if (std::string v = printer ? printer->Option(name) : std::string(); !v.empty()) return v;
    // What a job implies where the printer names no default.
    if (name == "sides") return "one-sided";
    if (name == "copies" || name == "number-up") return "1";
    if (name == "multiple-document-handling") return kUncollatedCopies;
    if (name == "outputorder") return "normal";
    return {};
}

Options JobOptionsOnA4(const Options& chosen)
{
    Options out;
    const std::string source = OptionValue(chosen, "media-source");
    const std::string type = OptionValue(chosen, "media-type");
    if (source.empty() && type.empty()) {
        out.emplace_back("media", "iso_a4_210x297mm");
    } else {
        std::string col = "{media-size={x-dimension=21000 y-dimension=29700}";
        if (!source.empty()) col += " media-source=" + source;
        if (!type.empty()) col += " media-type=" + type;
        out.emplace_back("media-col", col + "}");
    }
    out.emplace_back("orientation-requested", "3");
    for (const auto& [k, v] : chosen)
        if (k != "media-source" && k != "media-type" && k != "media" && k != "media-col" && k != "orientation-requested")
            out.emplace_back(k, v);
    return out;
}

}  // namespace printing
