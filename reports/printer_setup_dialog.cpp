/*
 * Builds a printer set-up dialog from a PrinterList and returns the user's choices. The
 * constructor builds a printer combo box, status labels and job controls, picks the printer to
 * open on and calls Show. Show fills every control from the shown printer's defaults, overlaid
 * with the earlier set-up and chosen options only for the printer that was set up. When the
 * selection changes, Show refills the controls from the new printer's defaults alone. JobOptions
 * reports only the choices that differ from the shown printer's defaults, and Result packs the
 * printer, the fixed paper, copies, collate, duplex and colour together with those options.
 */
#include "reports/printer_setup_dialog.h"

#include "platform/text/utf8.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QAbstractItemView>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace reports {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

constexpr const char* kCollated = "separate-documents-collated-copies";
constexpr const char* kUncollated = "separate-documents-uncollated-copies";
constexpr const char* kOneSided = "one-sided";
constexpr const char* kLongEdge = "two-sided-long-edge";
constexpr const char* kShortEdge = "two-sided-short-edge";

// Compares each std::string entry against the C string; an empty list never matches.
bool Lists(const std::vector<std::string>& list, const char* value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

QString StateText(const PrinterInfo& p)
{
    // Any state other than 4 or 5 gets the idle text, and the not-accepting note is appended
    // whatever the state is.
    QString s = p.state == 4 ? QStringLiteral("印刷中") : p.state == 5 ? QStringLiteral("停止中") : QStringLiteral("待機中");
    if (!p.accepting) s += QStringLiteral("（ジョブを受け付けていません）");
    return s;
}

// What the controls stand for, as the job attributes name it.
struct Choice {
    int copies = 1;
    bool collate = false;
    std::string sides;
    std::string colour;
    int perSheet = 1;
    bool reverse = false;
};

// Copies and pages per sheet are raised to at least 1 even if the printer reports 0 or less;
// collate is on only when the default is exactly the collated value, so a missing default reads as
// uncollated.
Choice DefaultsOf(const PrinterInfo& p)
{
    Choice s;
    s.copies = std::max(1, p.DefaultNumber("copies", 1));
    s.collate = p.Default("multiple-document-handling") == kCollated;
    s.sides = p.Default("sides");
    s.colour = p.Default("print-color-mode");
    s.perSheet = std::max(1, p.DefaultNumber("number-up", 1));
    s.reverse = p.Default("outputorder") == "reverse";
    return s;
}

// Returns the first match, or an empty string when the key is absent, so callers treat an empty
// value and a missing key alike.
std::string OptionOf(const PrintOptions& options, const char* key)
{
    for (const auto& [k, v] : options)
        if (k == key) return v;
    return {};
}

}  // namespace

PrinterSetupDialog::PrinterSetupDialog(const PrinterList& list, const PrinterSetup& setup, const PrintOptions& chosen,
                                       uint32_t flags, QWidget* owner)
    : QDialog(owner), list_(list), setup_(setup), chosen_(chosen)
{
    setObjectName(QStringLiteral("printerSetup"));
    setWindowTitle(QStringLiteral("プリンタの設定"));
    (void)flags;  // the set-up form is the only one the program opens

    auto* layout = new QVBoxLayout(this);

    auto* printerBox = new QGroupBox(QStringLiteral("プリンタ"), this);
    auto* printerForm = new QFormLayout(printerBox);
    printers = new QComboBox(printerBox);
    printers->setObjectName(QStringLiteral("printers"));
    // A long name does not widen the window past a screen: the list shows it
    // whole, the box its beginning and, when pointed at, all of it.
    printers->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    printers->setMinimumContentsLength(40);
    // Items are added one per printer in list order; Shown relies on the combo index equalling the
    // list index.
    for (const PrinterInfo& p : list_.printers) {
        QString text = Q(p.name);
        // Only the visible text gets the default suffix; the item data keeps the bare name.
        if (p.name == list_.defaultName) text += QStringLiteral("（既定のプリンタ）");
        printers->addItem(text, Q(p.name));
    }
    printerForm->addRow(QStringLiteral("プリンタ名:"), printers);
    const auto label = [printerBox](const char* name) {
        auto* l = new QLabel(printerBox);
        l->setObjectName(QString::fromLatin1(name));
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // What the print server says of a printer may be long.
        l->setWordWrap(true);
        return l;
    };
    status = label("status");
    type = label("type");
    location = label("location");
    comment = label("comment");
    printerForm->addRow(QStringLiteral("状態:"), status);
    printerForm->addRow(QStringLiteral("機種:"), type);
    printerForm->addRow(QStringLiteral("場所:"), location);
    printerForm->addRow(QStringLiteral("コメント:"), comment);
    layout->addWidget(printerBox);

    // The choices in rows of their own, without frames: the window stays
    // short enough for a small screen when a printer's texts take lines.
    auto* jobBox = new QGroupBox(QStringLiteral("印刷のしかた"), this);
    auto* jobForm = new QFormLayout(jobBox);
    // This text is never changed by Show, which matches Result always asking for the same paper
    // and orientation.
    paper = new QLabel(QStringLiteral("A4（210 × 297 mm）　縦"), jobBox);
    paper->setObjectName(QStringLiteral("paper"));
    jobForm->addRow(QStringLiteral("用紙:"), paper);
    paperNote = new QLabel(jobBox);
    paperNote->setObjectName(QStringLiteral("paperNote"));
    paperNote->setWordWrap(true);
    jobForm->addRow(QString(), paperNote);
    copies = new QSpinBox(jobBox);
    copies->setObjectName(QStringLiteral("copies"));
    collate = new QCheckBox(QStringLiteral("丁合い"), jobBox);
    collate->setObjectName(QStringLiteral("collate"));
    auto* copiesRow = new QHBoxLayout;
    copiesRow->addWidget(copies);
    copiesRow->addWidget(collate);
    copiesRow->addStretch();
    jobForm->addRow(QStringLiteral("部数:"), copiesRow);

    // Builds a widget with a margin-free horizontal layout; radio adds its button to the parent's
    // layout, so it must only be given widgets made here.
    const auto row = [jobBox](const char* name) {
        auto* w = new QWidget(jobBox);
        w->setObjectName(QString::fromLatin1(name));
        auto* line = new QHBoxLayout(w);
        line->setContentsMargins(0, 0, 0, 0);
        return w;
    };
    const auto radio = [](QWidget* parent, const char* name, const char* text) {
        auto* r = new QRadioButton(QString::fromUtf8(text), parent);
        r->setObjectName(QString::fromLatin1(name));
        parent->layout()->addWidget(r);
        return r;
    };
    duplex = row("duplex");
    noDuplex = radio(duplex, "noDuplex", "片面");
    duplexLong = radio(duplex, "duplexLong", "両面（長辺綴じ）");
    duplexShort = radio(duplex, "duplexShort", "両面（短辺綴じ）");
    // The cast holds because row always gives its widget a QHBoxLayout.
    static_cast<QHBoxLayout*>(duplex->layout())->addStretch();
    jobForm->addRow(QStringLiteral("両面印刷:"), duplex);

    colorMode = row("colorMode");
    color = radio(colorMode, "color", "カラー");
    grayscale = radio(colorMode, "grayscale", "グレースケール");
    static_cast<QHBoxLayout*>(colorMode->layout())->addStretch();
    jobForm->addRow(QStringLiteral("色:"), colorMode);

    pagesPerSheet = new QComboBox(jobBox);
    pagesPerSheet->setObjectName(QStringLiteral("pagesPerSheet"));
    jobForm->addRow(QStringLiteral("1 枚に印刷するページ数:"), pagesPerSheet);
    reverse = new QCheckBox(QStringLiteral("最後のページから印刷する"), jobBox);
    reverse->setObjectName(QStringLiteral("reverse"));
    jobForm->addRow(reverse);
    layout->addWidget(jobBox);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdOK = new QPushButton(QStringLiteral("決定"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The printer it opens on: the one set up, else the default one.
    std::string open = setup_.deviceName;
    // A set-up printer that is no longer listed falls back to the default printer's name.
    if (!list_.Find(open)) open = list_.defaultName;
    // If Find yields no entry for either name, no item matches and the first printer is shown.
    int at = 0;
    for (int i = 0; i < printers->count(); ++i)
        if (list_.Find(open) == &list_.printers[static_cast<std::size_t>(i)]) at = i;
    printers->setCurrentIndex(at);
    // Saved choices are applied only when the opening printer is the one set up, so they never
    // carry onto the default printer.
    if (const PrinterInfo* p = Shown()) Show(*p, p == list_.Find(setup_.deviceName));
    // Another printer shows what its own jobs get.
    connect(printers, &QComboBox::currentIndexChanged, this, [this] {
        // Passing false means that switching back to the set-up printer also shows only its
        // defaults.
        if (const PrinterInfo* p = Shown()) Show(*p, false);
    });
    // With an empty list the current index is -1, Shown is null and OK stays disabled.
    cmdOK->setEnabled(Shown() != nullptr);
}

const PrinterInfo* PrinterSetupDialog::Shown() const
{
    const int i = printers->currentIndex();
    // Any index outside the list, including -1 for an empty combo, yields null.
    if (i < 0 || i >= static_cast<int>(list_.printers.size())) return nullptr;
    return &list_.printers[static_cast<std::size_t>(i)];
}

void PrinterSetupDialog::Show(const PrinterInfo& p, bool withSetup)
{
    printers->setToolTip(Q(p.name));
    // The popup is widened to the longest name while the box itself stays narrowed.
    printers->view()->setMinimumWidth(printers->view()->sizeHintForColumn(0));
    status->setText(StateText(p));
    type->setText(Q(p.makeAndModel));
    location->setText(Q(p.location));
    comment->setText(Q(p.info));
    paperNote->setText(p.TakesA4() ? QStringLiteral("帳票はすべて A4 縦で印刷されます。")
                                   : QStringLiteral("このプリンタの用紙に A4 がありません。帳票は A4 縦で印刷されます。"));

    Choice s = DefaultsOf(p);
    if (withSetup) {
        // A saved copy count of 0 or less becomes 1.
        if (setup_.dmFields & DM_COPIES) s.copies = std::max<int>(1, setup_.dmCopies);
        if (setup_.dmFields & DM_COLLATE) s.collate = setup_.dmCollate == 1;
        if (const char* sides = SidesOfDuplex(setup_.dmDuplex); (setup_.dmFields & DM_DUPLEX) && sides) s.sides = sides;
        if (setup_.dmFields & DM_COLOR) s.colour = setup_.dmColor == 2 ? "color" : "monochrome";
        // A non-numeric value parses as 0 through atoi and becomes 1.
        if (const std::string n = OptionOf(chosen_, "number-up"); !n.empty()) s.perSheet = std::max(1, std::atoi(n.c_str()));
        if (const std::string o = OptionOf(chosen_, "outputorder"); !o.empty()) s.reverse = o == "reverse";
    }

    copies->setRange(1, p.copiesMax);
    // The copy count is capped at the printer's maximum, so JobOptions may then see a value that
    // differs from the saved one.
    copies->setValue(std::min(s.copies, p.copiesMax));
    // Collate is offered when the printer lists no handling at all, or when it lists both collated
    // and uncollated.
    const bool collates = p.documentHandling.empty() ||
                          (Lists(p.documentHandling, kCollated) && Lists(p.documentHandling, kUncollated));
    collate->setEnabled(collates);
    collate->setChecked(s.collate);

    // The whole row is enabled only when some two-sided mode is listed; a saved side the printer
    // lacks stays checked but disabled.
    const bool twoSided = Lists(p.sides, kLongEdge) || Lists(p.sides, kShortEdge);
    duplex->setEnabled(twoSided);
    noDuplex->setEnabled(twoSided);
    duplexLong->setEnabled(Lists(p.sides, kLongEdge));
    duplexShort->setEnabled(Lists(p.sides, kShortEdge));
    (s.sides == kLongEdge ? duplexLong : s.sides == kShortEdge ? duplexShort : noDuplex)->setChecked(true);

    const bool colours = Lists(p.colourModes, "color") && Lists(p.colourModes, "monochrome");
    colorMode->setEnabled(colours);
    // With no colour default, colour is chosen when the printer lists it; for example, a printer
    // listing only monochrome opens on grayscale.
    const bool inColour = s.colour.empty() ? Lists(p.colourModes, "color") : s.colour == "color";
    (inColour ? color : grayscale)->setChecked(true);

    pagesPerSheet->clear();
    std::vector<int> ups = p.numberUp;
    // A count of 1 is always offered first; for example, numberUp {2, 4} gives the items 1, 2 and
    // 4, and an unlisted choice of 3 falls back to index 0, which is 1.
    if (std::find(ups.begin(), ups.end(), 1) == ups.end()) ups.insert(ups.begin(), 1);
    for (const int n : ups) pagesPerSheet->addItem(QString::number(n), n);
    const int up = pagesPerSheet->findData(s.perSheet);
    pagesPerSheet->setCurrentIndex(up < 0 ? 0 : up);
    // The combo is disabled when 1 is the only count.
    pagesPerSheet->setEnabled(ups.size() > 1);

    reverse->setChecked(s.reverse);
    // The printer's texts wrap to as many lines as they take.
    adjustSize();
}

// Emits only the choices that differ from the shown printer's defaults, so an unchanged dialog
// yields no options and the queue keeps its own settings.
PrintOptions PrinterSetupDialog::JobOptions() const
{
    PrintOptions options;
    const PrinterInfo* p = Shown();
    if (!p) return options;
    const Choice d = DefaultsOf(*p);
    if (copies->value() != d.copies) options.emplace_back("copies", std::to_string(copies->value()));
    // A disabled collate box is never reported, whatever its check state.
    if (collate->isEnabled() && collate->isChecked() != d.collate)
        options.emplace_back("multiple-document-handling", collate->isChecked() ? kCollated : kUncollated);
    if (duplex->isEnabled()) {
        const std::string sides = duplexLong->isChecked() ? kLongEdge : duplexShort->isChecked() ? kShortEdge : kOneSided;
        // An empty sides default counts as one-sided here.
        if (sides != (d.sides.empty() ? std::string(kOneSided) : d.sides)) options.emplace_back("sides", sides);
    }
    if (colorMode->isEnabled()) {
        const std::string colour = color->isChecked() ? "color" : "monochrome";
        // An empty colour default counts as colour here; for example, with no default and
        // grayscale checked, print-color-mode is set to monochrome.
        const std::string byDefault = d.colour.empty() ? std::string("color") : d.colour;
        if (colour != byDefault) options.emplace_back("print-color-mode", colour);
    }
    const int up = pagesPerSheet->currentData().toInt();
    // An item without data converts to 0 and is skipped.
    if (up > 0 && up != d.perSheet) options.emplace_back("number-up", std::to_string(up));
    if (reverse->isChecked() != d.reverse) options.emplace_back("outputorder", reverse->isChecked() ? "reverse" : "normal");
    return options;
}

// Returns a default PrinterSetup with no device when no printer is shown.
PrinterSetup PrinterSetupDialog::Result() const
{
    PrinterSetup r;
    const PrinterInfo* p = Shown();
    if (!p) return r;
    r.deviceName = p->name;
    // The device name is cut to kDeviceNameChars characters, while deviceName keeps it whole.
    r.dmDeviceName = text::FitChars(p->name, kDeviceNameChars);
    r.driverName = p->makeAndModel;
    // Every report is laid out on A4 portrait, and every job asks for it.
    r.dmFields = DM_PAPERSIZE | DM_ORIENTATION | DM_COPIES | DM_COLLATE;
    r.dmPaperSize = 9;
    r.dmOrientation = 1;
    r.dmCopies = static_cast<int16_t>(copies->value());
    r.dmCollate = collate->isChecked() ? 1 : 0;
    // Duplex and colour are recorded only when their rows are enabled, so a printer without those
    // choices leaves the fields unset for the queue to decide.
    if (duplex->isEnabled()) {
        r.dmFields |= DM_DUPLEX;
        r.dmDuplex = duplexLong->isChecked() ? 2 : duplexShort->isChecked() ? 3 : 1;
    }
    if (colorMode->isEnabled()) {
        r.dmFields |= DM_COLOR;
        r.dmColor = color->isChecked() ? 2 : 1;
    }
    r.jobOptions = JobOptions();
    return r;
}

}  // namespace reports
