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
#include <string_view>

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
// serve for the rest. Never destroyed: the set-up's worker may still read
// it while the program ends.
const std::map<std::string, std::vector<Label>>& Labels()
{
    static const auto* labels = new std::map<std::string, std::vector<Label>>{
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
    return *labels;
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

std::string InCollection(ipp_attribute_t* a, const char* member)
{
    if (!a || ippGetValueTag(a) != IPP_TAG_BEGIN_COLLECTION) return {};
    ipp_t* col = ippGetCollection(a, 0);
    return FirstValue(ippFindAttribute(col, member, IPP_TAG_ZERO));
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

// The description's Japanese texts are read whatever the process's locale:
// the library keeps only the translations of the process's language (its
// locale, which it reads for the whole process and which may not even be
// installed), so they are renamed before it reads the description, and
// looked up under the new names, as ja_JP first, then ja.
constexpr struct {
    const char* own;
    const char* kept;
} kJapanese[] = {{"*ja_JP.", "*kvJaJP."}, {"*ja.", "*kvJa."}};

std::string KeptJapanese(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + 1024);
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t nl = text.find('\n', at);
        const std::size_t end = nl == std::string::npos ? text.size() : nl + 1;
        const std::string_view line(text.data() + at, end - at);
        const auto j = std::find_if(std::begin(kJapanese), std::end(kJapanese),
                                    [line](const auto& k) { return line.starts_with(k.own); });
        if (j == std::end(kJapanese)) out.append(line);
        else out.append(j->kept).append(line.substr(std::strlen(j->own)));
        at = end;
    }
    return out;
}

// The description's Japanese for `spec` of `keyword` ("Translation" for an
// option's or a group's name, the option's keyword for its choices), else
// `fallback`.
std::string Japanese(ppd_file_t* ppd, const std::string& keyword, const char* spec, const char* fallback)
{
    for (const auto& j : kJapanese) {
        const std::string name = std::string(j.kept + 1) + keyword;
        if (ppd_attr_t* a = ppdFindAttr(ppd, name.c_str(), spec); a && a->text[0]) return a->text;
    }
    return fallback ? fallback : "";
}

std::string ReadAll(int fd)
{
    std::string out;
    char buf[64 * 1024];
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    return out;
}

struct Fd {
    int fd;
    ~Fd()
    {
        if (fd >= 0) ::close(fd);
    }
};

// The server's `setting` (media-source) stands for the description's
// `option` (InputSlot): it lists the setting's values in the order of the
// option's choices. Values the program has no words for take the
// description's Japanese, and the user's own choice of the option is what
// the jobs get of the setting.
void AsTheDescriptionsOption(ppd_file_t* ppd, const Destination& printer, const char* option, const char* setting,
                             PrinterDetails& out)
{
    const ppd_option_t* o = ppdFindOption(ppd, option);
    auto s = std::find_if(out.settings.begin(), out.settings.end(), [setting](const Setting& x) { return x.name == setting; });
    if (!o || s == out.settings.end() || static_cast<std::size_t>(o->num_choices) != s->choices.size()) return;
    const std::string own = printer.Option(setting).empty() ? printer.Option(option) : std::string();
    for (std::size_t i = 0; i < s->choices.size(); ++i) {
        const ppd_choice_t& c = o->choices[i];
        Choice& shown = s->choices[i];
        if (KeywordLabel(setting, shown.value).empty())
            if (std::string ja = Japanese(ppd, option, c.choice, nullptr); !ja.empty()) shown.label = ja;
        if (!own.empty() && own == c.choice) s->byDefault = shown.value;
    }
}

// The options of the queue's own description, each with the value its jobs
// get: the description's default with the user's own options over it; in
// the description's groups and order.
void AddOwnSettings(Link& link, const Destination& printer, const cups_dest_t& dest, PrinterDetails& out)
{
    Fd got{::memfd_create("printer-description", MFD_CLOEXEC)};
    if (got.fd < 0) return;
    const std::string resource = "/printers/" + printer.queue + ".ppd";
    link.talk().Say("プリンタ「" + printer.name + "」の設定項目を読み込んでいます…");
    const http_status_t status = cupsGetFd(link.get(), resource.c_str(), got.fd);
    if (link.talk().StoppedBy() != Stop::None) throw FailureOfStop(link.talk(), "reading " + resource);
    if (status != HTTP_STATUS_OK) return;  // a queue without a description
    link.talk().Sign();
    const std::string text = KeptJapanese(ReadAll(got.fd));
    Fd kept{::memfd_create("printer-description-ja", MFD_CLOEXEC)};
    if (kept.fd < 0 || ::write(kept.fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return;
    ::lseek(kept.fd, 0, SEEK_SET);
    std::unique_ptr<ppd_file_t, void (*)(ppd_file_t*)> ppd(ppdOpenFd(kept.fd), ppdClose);
    if (!ppd) return;
    ppdMarkDefaults(ppd.get());
    cupsMarkOptions(ppd.get(), dest.num_options, dest.options);
    AsTheDescriptionsOption(ppd.get(), printer, "InputSlot", "media-source", out);
    AsTheDescriptionsOption(ppd.get(), printer, "MediaType", "media-type", out);
    AsTheDescriptionsOption(ppd.get(), printer, "OutputBin", "output-bin", out);
    const auto add = [&](ppd_option_t* o, const std::string& group) {
        if (std::any_of(std::begin(kShownElsewhere), std::end(kShownElsewhere),
                        [o](const char* k) { return std::strcmp(k, o->keyword) == 0; }))
            return;
        if (o->ui == PPD_UI_PICKMANY) return;
        Setting s;
        s.name = o->keyword;
        s.label = Japanese(ppd.get(), "Translation", o->keyword, o->text[0] ? o->text : o->keyword);
        s.own = true;
        s.group = group;
        for (int i = 0; i < o->num_choices; ++i) {
            const ppd_choice_t& c = o->choices[i];
            if (std::strcmp(c.choice, "Custom") == 0) continue;
            s.choices.push_back({c.choice, Japanese(ppd.get(), o->keyword, c.choice, c.text[0] ? c.text : c.choice)});
        }
        const ppd_choice_t* marked = ppdFindMarkedChoice(ppd.get(), o->keyword);
        s.byDefault = marked ? marked->choice : o->defchoice;
        if (s.choices.size() >= 2) out.settings.push_back(std::move(s));
    };
    for (int g = 0; g < ppd->num_groups; ++g) {
        ppd_group_t& group = ppd->groups[g];
        // What is fitted to the printer is its administrator's to say.
        if (std::strcmp(group.name, "InstallableOptions") == 0) continue;
        const std::string name = Japanese(ppd.get(), "Translation", group.name, group.text[0] ? group.text : group.name);
        for (int i = 0; i < group.num_options; ++i) add(&group.options[i], name);
        for (int sub = 0; sub < group.num_subgroups; ++sub)
            for (int i = 0; i < group.subgroups[sub].num_options; ++i) add(&group.subgroups[sub].options[i], name);
    }
}

// The printer's options as lp reads them for a job, which is how the jobs
// get them (the server's queue with the one line of the user's own that
// names it first, an instance's own line without its queue's); the list's
// reading of them may hold more. A name the server no longer has is not
// looked for on the network.
Options AsJobsReadThem(Link& link, const Destination& printer, const Step& step)
{
    Conversation& talk = link.talk();
    std::unique_ptr<cups_dest_t, void (*)(cups_dest_t*)> dest(NamedDest(link, printer.queue, printer.instance),
                                                              [](cups_dest_t* d) { cupsFreeDests(1, d); });
    if (!dest) {
        if (talk.StoppedBy() != Stop::None) throw FailureOfStop(talk, step.what);
        // "Not found" whatever happened: the link tells whether the server answered.
        if (httpGetStatus(link.get()) != HTTP_STATUS_OK) throw NoAnswerFailure(step, link.get(), talk);
        throw PrintFailure(model::FailureKind::PrinterGone, printer.name,
                           "print server, " + step.what + ": " + cupsLastErrorString());
    }
    talk.Sign();
    return OptionsOf(*dest);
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
    out.layoutApplies = !printer.Raw();
    const Step step{"asking for printer \"" + printer.name + "\"", printer.name};
    // What its jobs get is what the set-up shows.
    Destination asJobs = printer;
    if (!printer.discovered) asJobs.options = AsJobsReadThem(link, printer, step);
    out.defaults = asJobs.options;
    DestOf d(asJobs);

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

    const auto supported = [&](const char* option) {
        return AttributeValues(cupsFindDestSupported(http, &d.dest, info.get(), option));
    };
    // The printer's default; the user's own options are looked at first.
    const auto byDefault = [&](const char* option) {
        return FirstValue(cupsFindDestDefault(http, &d.dest, info.get(), option));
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
        s.byDefault = asJobs.Option(st.name);
        if (s.byDefault.empty()) s.byDefault = inMedia ? InCollection(mediaCol, st.name) : byDefault(st.name);
        out.settings.push_back(std::move(s));
    }
    if (!printer.discovered && !printer.Raw()) AddOwnSettings(link, asJobs, d.dest, out);
    return out;
}

std::string JobDefault(const Destination* printer, const PrinterDetails* details, const std::string& name)
{
    if (name == "print-color-mode") {
        std::string mode;
        if (details) mode = details->Default(name);
        else if (printer) mode = printer->Option(name);
        if (mode != "auto" && mode != "auto-monochrome") return mode;
        const bool colour = mode == "auto" && (!details || details->colourModes.empty() ||
                                               std::find(details->colourModes.begin(), details->colourModes.end(),
                                                         "color") != details->colourModes.end());
        return colour ? "color" : "monochrome";
    }
    if (details) {
        if (const Setting* s = details->Find(name)) return s->byDefault;
        if (std::string v = details->Default(name); !v.empty()) return v;
    } else if (std::string v = printer ? printer->Option(name) : std::string(); !v.empty()) {
        return v;
    }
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

Options JobOptionsFor(const cups_dest_t& dest, const Options& chosen)
{
    Options out = OptionsOf(dest);
    for (const char* paper : {"media", "media-col", "orientation-requested", "PageSize", "PageRegion"})
        RemoveOption(out, paper);
    // The server applies the description's own source and type over the
    // paper's description the job gives.
    if (!OptionValue(chosen, "media-source").empty())
        for (const char* own : {"InputSlot", "ManualFeed"}) RemoveOption(out, own);
    if (!OptionValue(chosen, "media-type").empty()) RemoveOption(out, "MediaType");
    if (!OptionValue(chosen, "output-bin").empty()) RemoveOption(out, "OutputBin");
    for (const auto& [k, v] : JobOptionsOnA4(chosen)) SetOption(out, k, v);
    return out;
}

}  // namespace printing
