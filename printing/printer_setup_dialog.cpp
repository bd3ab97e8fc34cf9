/*
 * Lets the user choose a print destination and its job settings, then returns them as a
 * PrinterSetup plus job options. Printer lists come from the print server and from a network
 * search that DestinationSearch runs on worker threads. Their results reach the dialog only
 * through the shared Mail, which queues each result onto the dialog's thread and drops it once the
 * destructor has cleared its pointer. Rebuild merges the server's and the network's printers,
 * refills the tree and picks a row; ShowChosen and Show then display that printer and start a
 * worker that reads its details, which Fill turns into controls. A timer calls Refresh, which
 * normally reads only queue states, and Result and JobOptions read the controls back.
 */
#include "printing/printer_setup_dialog.h"

#include "model/failure.h"
#include "platform/text/utf8.h"
#include "printing/pdf_file.h"
#include "printing/state_reasons.h"
#include "widgets/dialog_kit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace printing {

namespace {

// Converts a std::string to a QString; every text from the server or a printer passes through this
// before it reaches a widget.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// The values of the sides option: Fill compares the effective value against them and JobOptions
// sends one of them.
constexpr const char* kOneSided = "one-sided";
constexpr const char* kLongEdge = "two-sided-long-edge";
constexpr const char* kShortEdge = "two-sided-short-edge";
// How long the network is searched while the dialog is open.
constexpr std::chrono::seconds kNetworkSearch{10};

// Exact, case-sensitive membership test of a C string in a list of std::string values.
bool Lists(const std::vector<std::string>& list, const char* value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// What the set-up says of one of its own asks that failed: what it asked
// for (`asked`: the printer list, a printer's settings) and why, never in
// the words of a print, which it is not.
std::string AskFailureText(const std::exception& e, const std::string& asked)
{
    using K = model::FailureKind;
    // Only a model::Failure carries the user's name; any other exception gets the wording for the
    // current user.
    const auto* f = dynamic_cast<const model::Failure*>(&e);
    const std::string user = f && !f->values().user.empty() ? "ユーザー「" + f->values().user + "」" : "このユーザー";
    // Not accepted, refused and too large share one text: for a query rather than a print, each
    // means the server turned the request down.
    switch (model::KindOf(e)) {
    case K::PrintNotAccepted:
    case K::PrintRefused:
    case K::PrintTooLarge:
        return "プリントサーバーが" + asked +
               "の問い合わせを受け付けませんでした。プリントサーバーの状態を確かめるか、プリントサーバーを管理している人に"
               "問い合わせてください。";
    case K::PrintServerLost:
        return asked + "を問い合わせている間に、プリントサーバーとの接続が切れました。プリントサーバーの状態を確かめてください。";
    case K::PrintForbidden:
        return "プリントサーバーは" + user + "に" + asked +
               "を読むことを許可していません。プリントサーバーを管理している人に問い合わせてください。";
    case K::PrintAuthFailed:
        return asked + "を読むための認証に失敗しました（ユーザー名かパスワードが違います）。パスワードは印刷のときに尋ねます。";
    // Any other kind names what was asked for and then adds the generic failure text.
    default: return asked + "を読めませんでした。" + model::FailureText(e);
    }
}

// What the list says of a list the server did not give; a password the
// server wants for it is asked at printing: the list's workers ask none.
std::string ListFailureText(const std::exception& e)
{
    // Every kind except password-needed takes the shared wording with the printer list as the
    // subject.
    if (model::KindOf(e) != model::FailureKind::PrintPasswordNeeded) return AskFailureText(e, "プリンタの一覧");
    return "プリントサーバーがユーザー名とパスワードを求めているため、プリンタの一覧はパスワードなしでは読めません。"
           "パスワードは印刷のときに尋ねます。";
}

// A printer is closed to this user when its state reasons contain this exact reason; StateText and
// SaySearch's default-printer warning both use it.
bool NotAllowed(const Destination& d)
{
    return std::find(d.stateReasons.begin(), d.stateReasons.end(), "kv-user-not-allowed") != d.stateReasons.end();
}

// A label of the dialog's own or the server's words, which may take lines.
QLabel* NoteLabel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setWordWrap(true);
    return l;
}

// Builds the text for a row's state column and the status label. A discovered printer says only
// that it was found on the network. Otherwise state 4 shows the printing text, 5 the stopped text
// and any other value the idle text. The condition, the not-accepting note and the not-allowed
// note follow in that order, so a stopped queue that refuses jobs reads as stopped followed by the
// not-accepting note.
QString StateText(const Destination& d)
{
    if (d.discovered) return QStringLiteral("ネットワーク上のプリンタ");
    QString s = d.state == 4 ? QStringLiteral("印刷中") : d.state == 5 ? QStringLiteral("停止中") : QStringLiteral("待機中");
    // Out of paper, offline, ... as the job's look tells it.
    if (const PrinterCondition c = ConditionOf(d.stateReasons, d.stateMessage); !c.text.empty())
        s += QStringLiteral("：") + Q(c.text);
    if (!d.accepting) s += QStringLiteral("（ジョブを受け付けていません）");
    if (NotAllowed(d)) s += QStringLiteral("（このユーザーは使えません）");
    return s;
}

// Where the user left the set-up's frame in this run: the next one opens
// there (the first where the platform puts it).
std::optional<QPoint> gLeftAt;

}  // namespace

// Results of the workers, handed to the dialog's thread while it lives.
struct PrinterSetupDialog::Mail {
    // Guards dialog: Post reads it and the destructor clears it under this lock, so a result is
    // never queued while the dialog is being destroyed.
    std::mutex m;
    // Null once the destructor has started; from then on Post drops every result.
    PrinterSetupDialog* dialog = nullptr;

    // Runs f on the dialog's thread: invokeMethod with the dialog as context and a queued
    // connection makes the call happen in the dialog's event loop, not on the worker.
    template <typename F>
    void Post(F f)
    {
        std::lock_guard lock(m);
        // The check and the queueing both happen under the lock, so they cannot interleave with
        // the destructor clearing the pointer.
        if (!dialog) return;
        PrinterSetupDialog* d = dialog;
        // Dropped with the dialog when it goes before the event comes.
        QMetaObject::invokeMethod(d, [d, f = std::move(f)]() mutable { f(*d); }, Qt::QueuedConnection);
    }
};

// Starts from the list the caller already knows, so the tree is filled before the server answers.
// setup names the printer to open on, and chosen holds the job options kept for that printer.
// mail_ is shared so that workers can hold it only weakly.
PrinterSetupDialog::PrinterSetupDialog(CupsPrinterBackend& backend, const DestinationList& known,
                                       const PrinterSetup& setup, const Options& chosen, QWidget* owner)
    : QDialog(owner), backend_(backend), mail_(std::make_shared<Mail>())
{
    setObjectName(QStringLiteral("printerSetup"));
    setWindowTitle(QStringLiteral("プリンタの設定"));
    // Set before any worker starts; results posted before this would be dropped.
    mail_->dialog = this;
    server_ = known.printers;
    defaultName_ = known.defaultName;
    defaultNotForUser_ = known.defaultNotForUser;
    // The stored name may be padded after a NUL; only the part before the first NUL is the
    // printer. With no NUL, find gives npos and substr keeps the whole string.
    openOn_ = setup.deviceName.substr(0, setup.deviceName.find('\0'));
    openChosen_ = chosen;

    auto* layout = new QVBoxLayout(this);
    auto* printerBox = new QGroupBox(QStringLiteral("プリンタ"), this);
    auto* printerLayout = new QVBoxLayout(printerBox);
    printers = new QTreeWidget(printerBox);
    printers->setObjectName(QStringLiteral("printers"));
    printers->setRootIsDecorated(false);
    printers->setUniformRowHeights(true);
    printers->setHeaderLabels({QStringLiteral("プリンタ名"), QStringLiteral("状態"), QStringLiteral("場所"),
                               QStringLiteral("説明")});
    printers->header()->setStretchLastSection(true);
    // Leaves room for at least three rows of text.
    printers->setMinimumHeight(printers->fontMetrics().height() * 3);
    printerLayout->addWidget(printers);
    searchStatus = NoteLabel(printerBox, "searchStatus");
    printerLayout->addWidget(searchStatus);
    auto* printerForm = new QFormLayout;
    const auto label = [printerBox](const char* name) {
        auto* l = NoteLabel(printerBox, name);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    status = label("status");
    type = label("type");
    location = label("location");
    comment = label("comment");
    printerForm->addRow(QStringLiteral("状態:"), status);
    printerForm->addRow(QStringLiteral("機種:"), type);
    printerForm->addRow(QStringLiteral("場所:"), location);
    printerForm->addRow(QStringLiteral("説明:"), comment);
    printerLayout->addLayout(printerForm);
    layout->addWidget(printerBox);

    // The choices in rows of their own, without frames: the window stays
    // short enough for a small screen when a printer's texts take lines.
    auto* jobBox = new QGroupBox(QStringLiteral("印刷のしかた"), this);
    auto* jobForm = new QFormLayout(jobBox);
    paper = new QLabel(QStringLiteral("A4（210 × 297 mm）　縦"), jobBox);
    paper->setObjectName(QStringLiteral("paper"));
    jobForm->addRow(QStringLiteral("用紙:"), paper);
    paperNote = NoteLabel(jobBox, "paperNote");
    jobForm->addRow(QString(), paperNote);
    copies = new QSpinBox(jobBox);
    copies->setObjectName(QStringLiteral("copies"));
    // Until a printer is shown: one copy, never a zero.
    copies->setRange(1, 1);
    collate = new QCheckBox(QStringLiteral("丁合い"), jobBox);
    collate->setObjectName(QStringLiteral("collate"));
    auto* copiesRow = new QHBoxLayout;
    copiesRow->addWidget(copies);
    copiesRow->addWidget(collate);
    copiesRow->addStretch();
    jobForm->addRow(QStringLiteral("部数:"), copiesRow);
    // Makes a bare widget with a margin-less horizontal layout, so a group of radio buttons sits
    // in a single form row.
    const auto row = [jobBox](const char* name) {
        auto* w = new QWidget(jobBox);
        w->setObjectName(QString::fromLatin1(name));
        auto* line = new QHBoxLayout(w);
        line->setContentsMargins(0, 0, 0, 0);
        return w;
    };
    // Needs a parent that already has a layout, as row gives it; the new button joins that layout.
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
    // The cast relies on row having given this widget a QHBoxLayout; the stretch packs the buttons
    // to the left.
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

    auto* ownBox = new QGroupBox(QStringLiteral("プリンタの設定"), this);
    auto* ownLayout = new QVBoxLayout(ownBox);
    detailsStatus = NoteLabel(ownBox, "detailsStatus");
    ownLayout->addWidget(detailsStatus);
    auto* scroll = new QScrollArea(ownBox);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    settingsBox = new QWidget(scroll);
    settingsBox->setObjectName(QStringLiteral("settingsBox"));
    settingsForm_ = new QFormLayout(settingsBox);
    scroll->setWidget(settingsBox);
    scroll->setMinimumHeight(printers->fontMetrics().height() * 2);
    ownLayout->addWidget(scroll);
    // Stretch factor 1: any extra height goes to the printer's own settings rather than to the
    // list.
    layout->addWidget(ownBox, 1);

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
    // Only a user selection reaches this, because every selection made in code blocks the signal.
    // It ends the automatic choice in Rebuild and keeps ServerFailed from switching to the PDF
    // file.
    connect(printers, &QTreeWidget::itemSelectionChanged, this, [this] {
        openDone_ = true;
        userChose_ = true;
        ShowChosen();
    });

    // The tree is filled from the known list before any search, and the job controls stay off
    // until a printer's details arrive.
    Rebuild();
    EnableJobControls(false);
    SaySearch();

    DestinationSearch::Callbacks callbacks;
    // Callbacks hold Mail only weakly: one that fires after the dialog is gone finds nothing to
    // lock and does nothing.
    std::weak_ptr<Mail> weak = mail_;
    callbacks.server = [weak](DestinationList list) {
        if (auto m = weak.lock()) m->Post([list = std::move(list)](PrinterSetupDialog& d) mutable { d.ServerListed(std::move(list)); });
    };
    // The exception becomes text on the worker thread, so only a string crosses to the dialog, and
    // the failure is logged even when no dialog remains to show it.
    callbacks.serverFailed = [weak](std::exception_ptr e) {
        std::string text;
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& f) {
            model::LogFailure(f);
            text = ListFailureText(f);
        }
        if (auto m = weak.lock()) m->Post([text](PrinterSetupDialog& d) { d.ServerFailed(text); });
    };
    callbacks.network = [weak](Destination found) {
        if (auto m = weak.lock()) m->Post([found = std::move(found)](PrinterSetupDialog& d) mutable { d.NetworkFound(std::move(found)); });
    };
    callbacks.networkDone = [weak] {
        if (auto m = weak.lock()) m->Post([](PrinterSetupDialog& d) { d.NetworkDone(); });
    };
    // Created only after every callback is set; kNetworkSearch bounds how long the network part
    // runs.
    search_ = std::make_unique<DestinationSearch>(std::move(callbacks), kNetworkSearch);
    // A server that does not answer is told after one patience, however
    // many requests its list takes; a list that comes later still shows.
    QTimer::singleShot(Patience() + std::chrono::milliseconds(250), this, [this] {
        // Does nothing once a list or a failure has arrived; a list that comes after this report
        // still replaces it through ServerListed.
        if (!serverSearching_) return;
        model::LogFailure(std::runtime_error("print server, listing the printers: no list within the patience"));
        ServerFailed(ListFailureText(model::Failure(model::FailureKind::PrintServerSilent, "no list within the patience")));
    });
    // A queue stopped, out of paper or back while the window is open shows
    // so within a few seconds.
    auto* refresh = new QTimer(this);
    // Each tick calls Refresh, which itself skips while an earlier refresh is still running.
    refresh->setInterval(std::chrono::milliseconds(kStateRefresh));
    connect(refresh, &QTimer::timeout, this, &PrinterSetupDialog::Refresh);
    refresh->start();
    // Laid out for a desktop screen; a laptop's is lower.
    dlgkit::GiveWayToScreen(*this);
    // On the screen of the window it opens over; elsewhere where the
    // platform puts it.
    const QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
    // A position kept from an earlier dialog is reused only when there is no owner window or the
    // point lies on the owner's screen. For example, a point at (2000, 100) with the owner on a
    // 1920-pixel-wide screen at the origin is not reused, and the platform places the frame.
    if (gLeftAt && (!over || over->screen()->geometry().contains(*gLeftAt))) dlgkit::PlaceFrameAt(*this, *gLeftAt);
}

// Records the frame's top-left before closing, so the next dialog in this run opens there; a
// dialog closed while hidden leaves the earlier place.
void PrinterSetupDialog::done(int result)
{
    if (isVisible()) gLeftAt = dlgkit::FrameToKeep(*this).topLeft();
    QDialog::done(result);
}

// The order matters: clearing the mailbox first stops any further post, then abandoning both
// conversations and stopping the search ends the workers, whose late results find a null dialog.
PrinterSetupDialog::~PrinterSetupDialog()
{
    {
        std::lock_guard lock(mail_->m);
        mail_->dialog = nullptr;
    }
    if (loadingTalk_) loadingTalk_->Abandon();
    if (refreshTalk_) refreshTalk_->Abandon();
    search_->Stop();
}

// True while either the server's list or the network search is still outstanding.
bool PrinterSetupDialog::Searching() const { return serverSearching_ || networkSearching_; }

// True while a details read for loading_ is outstanding.
bool PrinterSetupDialog::Loading() const { return !loading_.empty(); }

std::string PrinterSetupDialog::ShownPrinter() const { return shown_; }

// Server printers are searched first, so they win over a network printer of the same name. Names
// compare through SamePrinterName, not ==. The pointer refers into server_ or network_ and lasts
// only until they change.
const Destination* PrinterSetupDialog::Find(const std::string& name) const
{
    for (const Destination& d : server_)
        if (SamePrinterName(d.name, name)) return &d;
    for (const Destination& d : network_)
        if (SamePrinterName(d.name, name)) return &d;
    return nullptr;
}

// Looks up the exact key that DetailsLoaded stored, which is the details' own printer name.
const PrinterDetails* PrinterSetupDialog::DetailsOf(const std::string& name) const
{
    const auto it = details_.find(name);
    return it == details_.end() ? nullptr : &it->second;
}

// ---- The list ----

void PrinterSetupDialog::ServerListed(DestinationList list)
{
    // A list replaces any earlier failure, including the one the patience timer reported.
    serverSearching_ = false;
    serverFailure_.clear();
    server_ = std::move(list.printers);
    // Kept so that StatesRead can tell when the server's default has moved to another queue.
    serverDefault_ = ServerDefaultOf(server_);
    // The next refresh may again read only the queue states.
    wholeList_ = false;
    defaultName_ = list.defaultName;
    defaultNotForUser_ = list.defaultNotForUser;
    Rebuild();
    SaySearch();
}

void PrinterSetupDialog::ServerFailed(const std::string& text)
{
    serverSearching_ = false;
    serverFailure_ = text;
    // Without the server nothing prints, not even a printer announced on
    // the network: where nothing was set up, the PDF file can save the
    // pages. A printer the user set up or chose stays chosen, listed or not
    // (決定 keeps it).
    if (!userChose_ && openOn_.empty()) {
        openDone_ = true;
        // Selects the PDF row with the signal blocked, so userChose_ stays false. The loop runs to
        // the end and selects each PDF row it meets.
        for (int i = 0; i < printers->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = printers->topLevelItem(i);
            if (!IsPdfFile(item->data(0, Qt::UserRole).toString().toStdString())) continue;
            const QSignalBlocker block(printers);
            printers->setCurrentItem(item);
        }
        // Called directly because the blocked signal did not do it.
        ShowChosen();
    }
    SaySearch();
}

void PrinterSetupDialog::Refresh()
{
    // At most one refresh runs at a time, and none before the first list: refreshTalk_ is reset
    // only when that refresh's result arrives.
    if (serverSearching_ || refreshTalk_) return;
    refreshTalk_ = std::make_shared<Conversation>(Patience());
    std::weak_ptr<Mail> weak = mail_;
    // The states alone while the list holds the server's queues: a few of
    // their attributes, not all a printer offers.
    StartWorker(refreshTalk_, [weak, whole = wholeList_](Conversation& c) {
        // One patience for the whole list, as at the opening.
        c.SetDeadline(Clock::now() + c.patience);
        try {
            Link link(c);
            if (whole) {
                DestinationList list = ListServerDestinations(link);
                if (auto m = weak.lock()) m->Post([list = std::move(list)](PrinterSetupDialog& d) mutable { d.Refreshed(std::move(list)); });
            } else {
                std::vector<QueueState> states = ListQueueStates(link);
                if (auto m = weak.lock())
                    m->Post([states = std::move(states)](PrinterSetupDialog& d) mutable { d.StatesRead(std::move(states)); });
            }
        } catch (const std::exception& e) {
            if (model::KindOf(e) == model::FailureKind::PrintCancelled) return;  // the window closed
            // A failed refresh uses the same wording as a failed opening list.
            const std::string text = ListFailureText(e);
            if (auto m = weak.lock())
                m->Post([text, technical = std::string(e.what())](PrinterSetupDialog& d) { d.RefreshFailed(text, technical); });
        }
    });
}

// Applies a full list read by Refresh. same holds when the default and the names match in count
// and order; a queue renamed, added or moved counts as different and rebuilds the tree.
void PrinterSetupDialog::Refreshed(DestinationList list)
{
    refreshTalk_.reset();
    serverFailure_.clear();
    wholeList_ = false;
    const bool same = list.defaultName == defaultName_ && list.printers.size() == server_.size() &&
                      std::equal(list.printers.begin(), list.printers.end(), server_.begin(),
                                 [](const Destination& a, const Destination& b) { return a.name == b.name; });
    server_ = std::move(list.printers);
    serverDefault_ = ServerDefaultOf(server_);
    defaultName_ = list.defaultName;
    defaultNotForUser_ = list.defaultNotForUser;
    if (!same) {
        Rebuild();
        SaySearch();
        return;
    }
    // The same printers: their states change in place, the user's place in
    // the list stays.
    ShowStates();
    SaySearch();
}

// Applies a states-only answer once it has checked that the answer still describes the same
// queues. Every non-discovered printer's queue must be present, the server's default must be the
// same, and the number of printers without an instance must equal the number of states. Instances
// share their queue, so, for example, A, an instance of A and B count two queues, which matches
// states for A and B.
void PrinterSetupDialog::StatesRead(std::vector<QueueState> states)
{
    refreshTalk_.reset();
    QHash<QString, const QueueState*> byQueue;
    byQueue.reserve(static_cast<qsizetype>(states.size()));
    std::string serverDefault;
    for (const QueueState& s : states) {
        // QHash::insert replaces, so a queue named twice keeps the later state.
        byQueue.insert(PrinterKey(s.queue), &s);
        // Stays empty when no state is marked as the server's default.
        if (s.serverDefault) serverDefault = s.queue;
    }
    // A queue that came or went, or another default of the server's: the
    // whole list again, now.
    std::size_t queues = 0;
    bool same = SamePrinterName(serverDefault, serverDefault_);
    for (const Destination& d : server_) {
        if (d.discovered) continue;  // the network's, no queue of the server's yet
        if (d.instance.empty()) ++queues;
        same = same && byQueue.contains(PrinterKey(d.queue));
    }
    // Any mismatch asks for the whole list at once; refreshTalk_ was reset above, so this Refresh
    // call does start.
    if (!same || queues != states.size()) {
        wholeList_ = true;
        Refresh();
        return;
    }
    bool changed = false;
    for (Destination& d : server_) {
        if (d.discovered) continue;
        // Never null here: the check above returned unless every non-discovered printer's queue is
        // in byQueue.
        const QueueState& s = *byQueue.value(PrinterKey(d.queue));
        if (d.state == s.state && d.accepting == s.accepting && d.stateMessage == s.message && d.stateReasons == s.reasons)
            continue;
        d.state = s.state;
        d.accepting = s.accepting;
        d.stateMessage = s.message;
        d.stateReasons = s.reasons;
        changed = true;
    }
    // Nothing new and no failure to clear means no redraw; a successful read after a failure still
    // clears the failure text.
    if (!changed && serverFailure_.empty()) return;
    serverFailure_.clear();
    if (changed) ShowStates();
    SaySearch();
}

// Each row's state as the server's printers now have it.
void PrinterSetupDialog::ShowStates()
{
    // Rows are matched to server printers by PrinterKey of their stored name, not by the displayed
    // name, which may carry the default mark.
    QHash<QString, const Destination*> byName;
    byName.reserve(static_cast<qsizetype>(server_.size()));
    for (const Destination& d : server_) byName.insert(PrinterKey(d.name), &d);
    for (int i = 0; i < printers->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = printers->topLevelItem(i);
        // The PDF file and the network's printers keep what they say.
        if (const Destination* d = byName.value(PrinterKey(item->data(0, Qt::UserRole).toString())))
            item->setText(1, StateText(*d));
    }
    // Only the state column is refitted, since only its texts changed.
    printers->resizeColumnToContents(1);
    if (const Destination* d = Find(shown_)) status->setText(StateText(*d));
    // The backend also receives the refreshed states through the merged list.
    backend_.Listed(Listed());
}

void PrinterSetupDialog::RefreshFailed(const std::string& text, const std::string& technical)
{
    refreshTalk_.reset();
    // Told once; the states shown are those the server last gave.
    if (serverFailure_ != text) model::LogFailure(std::runtime_error(technical));
    serverFailure_ = text;
    SaySearch();
}

// A second find with the same name is ignored. Each new one rebuilds the tree, where Listed may
// still hide it behind a server queue.
void PrinterSetupDialog::NetworkFound(Destination d)
{
    for (const Destination& o : network_)
        if (SamePrinterName(o.name, d.name)) return;
    network_.push_back(std::move(d));
    Rebuild();
}

void PrinterSetupDialog::NetworkDone()
{
    networkSearching_ = false;
    SaySearch();
}

// Merges the lists: all server printers, then each network printer the server holds no queue for,
// and the result is sorted by ReadsBefore.
DestinationList PrinterSetupDialog::Listed() const
{
    DestinationList listed;
    listed.defaultName = defaultName_;
    listed.defaultNotForUser = defaultNotForUser_;
    std::vector<Destination>& all = listed.printers;
    all = server_;
    for (const Destination& n : network_) {
        // A printer the server holds a queue for shows as that queue.
        const bool held = std::any_of(server_.begin(), server_.end(), [&n](const Destination& s) {
            return SamePrinterName(s.queue, n.queue) ||
                   (!n.Option("device-uri").empty() && s.Option("device-uri") == n.Option("device-uri"));
        });
        if (!held) all.push_back(n);
    }
    std::sort(all.begin(), all.end(), ReadsBefore);
    return listed;
}

void PrinterSetupDialog::Rebuild()
{
    DestinationList listed = Listed();
    const std::vector<Destination>& all = listed.printers;

    // Kept before the tree is cleared, so the shown printer can be selected again afterwards.
    const std::string keep = shown_;
    {
        // Clearing and refilling would otherwise fire itemSelectionChanged and mark the choice as
        // the user's.
        const QSignalBlocker block(printers);
        printers->clear();
        for (const Destination& d : all) {
            QString name = Q(d.name);
            if (SamePrinterName(d.name, defaultName_)) name += QStringLiteral("（既定のプリンタ）");
            auto* item = new QTreeWidgetItem(printers, {name, StateText(d), Q(d.location), Q(d.info)});
            item->setData(0, Qt::UserRole, Q(d.name));
            item->setToolTip(0, Q(d.name));
        }
        // The PDF row always comes last, after the sorted printers.
        auto* pdf = new QTreeWidgetItem(printers, {QString::fromUtf8(kPdfFileName), QStringLiteral("印刷のときに保存先を尋ねます"),
                                                   QString(), QStringLiteral("ページを PDF ファイルに保存します")});
        pdf->setData(0, Qt::UserRole, QString::fromUtf8(kPdfFileName));
        // Every column except the last is fitted; the last one stretches.
        for (int c = 0; c < printers->columnCount() - 1; ++c) printers->resizeColumnToContents(c);
    }
    // The printer it opens on: the one set up (the PDF file needs no
    // search), else the default one, else the first; until the user chose, a
    // later find may still bring it.
    const bool openListed = IsPdfFile(openOn_) || Find(openOn_);
    std::string select = keep;
    // Until the opening choice is made, the set-up printer is picked if it is listed. Otherwise,
    // once the server has answered, the PDF file is picked after a failure, else the default, else
    // the first row. For example, if the default B is listed and the set-up printer X is not, B is
    // selected, but openDone_ stays false, so X is still picked if a later find lists it.
    if (!openDone_) {
        if (openListed) select = openOn_;
        else if (!serverSearching_ && !serverFailure_.empty()) select = kPdfFileName;
        else if (!serverSearching_ && Find(defaultName_)) select = defaultName_;
        else if (!serverSearching_ && !all.empty()) select = all.front().name;
    }
    // When the kept printer is no longer listed, no row matches, and ShowChosen sees no current
    // item.
    for (int i = 0; i < printers->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = printers->topLevelItem(i);
        if (!select.empty() && SamePrinterName(item->data(0, Qt::UserRole).toString().toStdString(), select)) {
            const QSignalBlocker block(printers);
            printers->setCurrentItem(item);
            break;
        }
    }
    if (openListed) openDone_ = true;
    // The backend receives the merged list before the shown printer is refreshed.
    backend_.Listed(std::move(listed));
    ShowChosen();
}

// Composes the note under the list: at most one server line (searching, the failure with the PDF
// fallback, or nothing found), the network search line, and, once the server has answered, at most
// one warning about the default printer.
void PrinterSetupDialog::SaySearch()
{
    QStringList lines;
    if (serverSearching_) lines << QStringLiteral("プリンタを探しています…");
    else if (!serverFailure_.empty())
        lines << Q(serverFailure_) << QStringLiteral("PDF ファイルには保存できます。");
    else if (server_.empty() && network_.empty() && !networkSearching_)
        lines << QStringLiteral("プリンタが見つかりません。PDF ファイルには保存できます。");
    if (networkSearching_) lines << QStringLiteral("ネットワーク上のプリンタを探しています…");
    if (!serverSearching_ && !defaultName_.empty()) {
        const Destination* d = Find(defaultName_);
        const QString name = Q(defaultName_);
        // If the default is not listed and not marked closed to the user, it is reported missing.
        // If it is not listed but marked, or listed with the not-allowed reason, it is reported
        // unusable. If it is listed but not accepting jobs, it is reported so, with the server's
        // message in brackets when there is one.
        if (!d && !defaultNotForUser_)
            lines << QStringLiteral("既定のプリンタ「%1」が見つかりません。印刷するプリンタを選んでください。").arg(name);
        else if (!d || NotAllowed(*d))
            lines << QStringLiteral("既定のプリンタ「%1」は、このユーザーには使えません。印刷するプリンタを選んでください。").arg(name);
        else if (!d->accepting)
            lines << QStringLiteral("既定のプリンタ「%1」は今は印刷を受け付けていません%2。")
                         .arg(name, d->stateMessage.empty() ? QString() : QStringLiteral("（%1）").arg(Q(d->stateMessage)));
    }
    searchStatus->setText(lines.join(u'\n'));
    // The label is hidden when there is nothing to say, so it takes no room.
    searchStatus->setVisible(!lines.isEmpty());
}

// ---- The printer shown ----

void PrinterSetupDialog::ShowChosen()
{
    QTreeWidgetItem* item = printers->currentItem();
    // With no row selected, the set-up printer may simply not be listed yet, so OK stays enabled
    // only when one was set up.
    if (!item) {
        shown_.clear();
        Show(nullptr);
        // The printer set up, not (yet) listed, stays with 決定.
        cmdOK->setEnabled(!openOn_.empty());
        return;
    }
    const std::string name = item->data(0, Qt::UserRole).toString().toStdString();
    // The same row again, with its details present, being read, or the PDF file, only updates the
    // state text. After a failed read nothing is loading, so selecting the same row asks the
    // server again.
    if (name == shown_ && (IsPdfFile(name) || DetailsOf(name) || Loading())) {
        // The same printer, its state perhaps new (the server's list came).
        if (const Destination* d = Find(name)) status->setText(StateText(*d));
        return;
    }
    shown_ = name;
    cmdOK->setEnabled(true);
    if (IsPdfFile(name)) {
        Show(nullptr);
        return;
    }
    // A name that is not listed gives null and shows empty fields.
    Show(Find(name));
}

void PrinterSetupDialog::Show(const Destination* d)
{
    ClearSettings();
    if (!d) {
        const bool pdf = IsPdfFile(shown_);
        status->setText(pdf ? QStringLiteral("保存先は印刷のときに尋ねます。") : QString());
        type->setText(pdf ? QStringLiteral("PDF ファイル") : QString());
        location->clear();
        comment->clear();
        paperNote->setText(QStringLiteral("帳票はすべて A4 縦で作られます。"));
        detailsStatus->clear();
        EnableJobControls(false);
        return;
    }
    // The list's tooltip names the shown printer in full.
    printers->setToolTip(Q(d->name));
    status->setText(StateText(*d));
    type->setText(Q(d->makeAndModel));
    location->setText(Q(d->location));
    comment->setText(Q(d->info));
    // The printer's texts wrap to as many lines as they take.
    GrowToContents();
    // Cached details fill the controls at once; the options chosen before apply only to the
    // printer the dialog opened on.
    if (const PrinterDetails* details = DetailsOf(d->name)) {
        Fill(*d, *details, SamePrinterName(d->name, openOn_) ? openChosen_ : Options{});
        return;
    }
    EnableJobControls(false);
    detailsStatus->setText(QStringLiteral("プリンタ「%1」の設定を問い合わせています…").arg(Q(d->name)));
    loading_ = d->name;
    // Only one details read runs at a time: abandoning the previous conversation makes its worker
    // end as cancelled, and it posts nothing.
    if (loadingTalk_) loadingTalk_->Abandon();
    {
        // One answer serves every request of the loading, and goes with it.
        const OnePrintsPassword onePassword;
        loadingTalk_ = std::make_shared<Conversation>(Patience());
    }
    std::weak_ptr<Mail> weak = mail_;
    // A server that asks who reads the printer's settings is answered in the
    // password window, over this one, on its thread.
    std::weak_ptr<Conversation> asked = loadingTalk_;
    loadingTalk_->OnQuestion([weak, asked] {
        if (auto m = weak.lock())
            m->Post([asked](PrinterSetupDialog&) {
                if (auto talk = asked.lock()) AnswerQuestion(*talk);
            });
    });
    // The printer is copied into the worker, because the Destination behind d may be replaced by a
    // later Rebuild.
    StartWorker(loadingTalk_, [weak, printer = *d](Conversation& c) {
        try {
            Link link(c);
            PrinterDetails details = LoadPrinterDetails(link, printer);
            if (auto m = weak.lock())
                m->Post([details = std::move(details)](PrinterSetupDialog& dlg) mutable { dlg.DetailsLoaded(std::move(details)); });
        } catch (const std::exception& e) {
            const model::FailureKind kind = model::KindOf(e);
            // No password given: what is true is that one is needed, and
            // the print asks for it.
            const bool noPassword = c.PasswordsGiven() == 0 &&
                                    (c.PasswordRefusedByUser() || kind == model::FailureKind::PrintAuthFailed ||
                                     kind == model::FailureKind::PrintPasswordNeeded);
            // A cancellation means the read was abandoned, unless it came from a password that was
            // never given.
            if (kind == model::FailureKind::PrintCancelled && !noPassword) return;  // another printer was chosen
            const std::string text =
                noPassword ? "プリンタ「" + printer.name +
                                 "」の設定を読むには、ユーザー名とパスワードが要ります。パスワードは印刷のときに尋ねます。"
                           : AskFailureText(e, "プリンタ「" + printer.name + "」の設定");
            // A missing password is expected rather than a fault, so it is not logged.
            if (!noPassword) model::LogFailure(e);
            if (auto m = weak.lock())
                m->Post([name = printer.name, text](PrinterSetupDialog& dlg) { dlg.DetailsFailed(name, text); });
        }
    });
}

void PrinterSetupDialog::GrowToContents()
{
    // Not while the window manager frames the window: the size would be
    // lost between the two, the buttons below the window's edge.
    if (growing_) return;
    // Stays set until WhenPlaced runs the callback, so calls in between merge into one resize.
    growing_ = true;
    dlgkit::WhenPlaced(*this, this, [this] {
        growing_ = false;
        GrowNow();
    });
}

void PrinterSetupDialog::GrowNow()
{
    // Activates the layout first, so sizeHint reflects the texts just set.
    if (QLayout* l = layout()) l->activate();
    // Its top stays where it is: the list the user is about to click does
    // not move under the pointer.
    dlgkit::GrowDownward(*this, sizeHint());
}

// Caches the details under their own printer name even when the user has moved on, so selecting
// that printer again shows them without a new read. loading_ is cleared only when this was the
// current read.
void PrinterSetupDialog::DetailsLoaded(PrinterDetails details)
{
    backend_.Loaded(details);
    // The name is copied before the details are moved into the map.
    const std::string name = details.printer;
    details_[name] = std::move(details);
    if (loading_ == name) loading_.clear();
    // The controls are filled only if this printer is still the one shown.
    if (SamePrinterName(name, shown_))
        if (const Destination* d = Find(name)) Fill(*d, details_[name], SamePrinterName(name, openOn_) ? openChosen_ : Options{});
}

// Failures are not cached: selecting the printer again starts a new read. The message shows only
// while that printer is shown.
void PrinterSetupDialog::DetailsFailed(const std::string& printer, const std::string& text)
{
    if (loading_ == printer) loading_.clear();
    if (!SamePrinterName(printer, shown_)) return;
    detailsStatus->setText(Q(text));
}

// QFormLayout::removeRow deletes the row's widgets, so JobOptions and Result cannot find combo
// boxes left from another printer.
void PrinterSetupDialog::ClearSettings()
{
    while (settingsForm_->rowCount() > 0) settingsForm_->removeRow(0);
}

void PrinterSetupDialog::EnableJobControls(bool on)
{
    // Every job control is switched together, including the duplex and colour rows, which hold the
    // radio buttons.
    for (QWidget* w : {static_cast<QWidget*>(copies), static_cast<QWidget*>(collate), duplex, colorMode,
                       static_cast<QWidget*>(pagesPerSheet), static_cast<QWidget*>(reverse)})
        w->setEnabled(on);
}

void PrinterSetupDialog::Fill(const Destination& d, const PrinterDetails& p, const Options& over)
{
    // The value kept for an option wins when it is non-empty; otherwise the printer's job default
    // applies.
    const auto effective = [&](const std::string& name) {
        const std::string v = OptionValue(over, name);
        return v.empty() ? JobDefault(&d, &p, name) : v;
    };
    detailsStatus->clear();
    paperNote->setText(p.takesA4 ? QStringLiteral("帳票はすべて A4 縦で印刷されます。")
                                 : QStringLiteral("このプリンタの用紙に A4 がありません。帳票は A4 縦で印刷されます。"));
    copies->setEnabled(true);
    // A copiesMax of zero or less still allows one copy. For example, with copiesMax 0 and an
    // effective value of 5, the range is 1 to 1 and the value is 1; an empty value gives atoi 0,
    // which is clamped to 1.
    copies->setRange(1, std::max(1, p.copiesMax));
    copies->setValue(std::clamp(std::atoi(effective("copies").c_str()), 1, std::max(1, p.copiesMax)));
    // Collation can be changed when the printer lists no handling values at all, or lists both
    // collated and uncollated.
    collate->setEnabled(p.documentHandling.empty() ||
                        (Lists(p.documentHandling, kCollatedCopies) && Lists(p.documentHandling, kUncollatedCopies)));
    collate->setChecked(effective("multiple-document-handling") == kCollatedCopies);

    const bool twoSided = Lists(p.sides, kLongEdge) || Lists(p.sides, kShortEdge);
    duplex->setEnabled(twoSided);
    noDuplex->setEnabled(twoSided);
    duplexLong->setEnabled(Lists(p.sides, kLongEdge));
    duplexShort->setEnabled(Lists(p.sides, kShortEdge));
    const std::string sides = effective("sides");
    (sides == kLongEdge ? duplexLong : sides == kShortEdge ? duplexShort : noDuplex)->setChecked(true);

    colorMode->setEnabled(Lists(p.colourModes, "color") && Lists(p.colourModes, "monochrome"));
    const std::string mode = effective("print-color-mode");
    // With no effective mode, colour is checked only if the printer lists color.
    const bool inColour = mode.empty() ? Lists(p.colourModes, "color") : mode == "color";
    (inColour ? color : grayscale)->setChecked(true);

    pagesPerSheet->clear();
    std::vector<int> ups = p.numberUp;
    // 1 is put first when it is missing; for example, numberUp {2, 4} offers 1, 2 and 4.
    if (std::find(ups.begin(), ups.end(), 1) == ups.end()) ups.insert(ups.begin(), 1);
    for (const int n : ups) pagesPerSheet->addItem(QString::number(n), n);
    // A wanted value that is not offered falls back to the first entry.
    const int up = pagesPerSheet->findData(std::max(1, std::atoi(effective("number-up").c_str())));
    pagesPerSheet->setCurrentIndex(up < 0 ? 0 : up);
    // Only the server's filters lay pages out; a raw queue runs none.
    pagesPerSheet->setEnabled(p.layoutApplies && ups.size() > 1);
    reverse->setEnabled(p.layoutApplies);
    reverse->setChecked(p.layoutApplies && effective("outputorder") == "reverse");

    // Needed when Fill runs from DetailsLoaded rather than right after Show cleared the form.
    ClearSettings();
    // The description's own settings under its groups' names, where it has
    // more than one group of them.
    std::vector<std::string> groups;
    for (const Setting& s : p.settings)
        if (!s.group.empty() && std::find(groups.begin(), groups.end(), s.group) == groups.end()) groups.push_back(s.group);
    std::string group;
    for (const Setting& s : p.settings) {
        // A heading appears whenever the group changes and at least two named groups exist, so a
        // group interrupted by another gets a heading each time it resumes.
        if (groups.size() > 1 && !s.group.empty() && s.group != group) {
            auto* heading = new QLabel(Q(s.group), settingsBox);
            heading->setObjectName(Q("group:" + s.group));
            QFont bold = heading->font();
            bold.setBold(true);
            heading->setFont(bold);
            settingsForm_->addRow(heading);
        }
        group = s.group;
        auto* box = new QComboBox(settingsBox);
        box->setObjectName(Q("setting:" + s.name));
        // An entry with empty data stands for the printer's own default when the description gives
        // none; JobOptions skips empty data.
        if (s.byDefault.empty()) box->addItem(QStringLiteral("プリンタの既定"), QString());
        for (const Choice& c : s.choices) box->addItem(Q(c.label), Q(c.value));
        const std::string want = OptionValue(over, s.name).empty() ? s.byDefault : OptionValue(over, s.name);
        const int at = box->findData(Q(want));
        // A wanted value that no entry carries falls back to the first entry.
        box->setCurrentIndex(at < 0 ? 0 : at);
        settingsForm_->addRow(Q(s.label + ":"), box);
    }
    GrowToContents();
    // An empty description is said in words rather than left as a blank area.
    if (p.settings.empty()) detailsStatus->setText(QStringLiteral("このプリンタに選べる設定はありません。"));
}

// ---- The answer ----

Options PrinterSetupDialog::JobOptions() const
{
    // Returns only values that differ from the printer's job defaults, and skips disabled
    // controls. For example, an empty copies default gives atoi 0, which becomes 1, so the spin
    // box at 3 yields copies 3, while at 1 it yields nothing.
    Options options;
    const Destination* d = Find(shown_);
    const PrinterDetails* p = DetailsOf(shown_);
    // Without a listed printer and its details, no options are returned.
    if (!d || !p) return options;
    const auto byDefault = [&](const char* name) { return JobDefault(d, p, name); };
    const auto differs = [&](const std::string& name, const std::string& value, const std::string& byDefault) {
        if (value != byDefault) options.emplace_back(name, value);
    };
    differs("copies", std::to_string(copies->value()), std::to_string(std::max(1, std::atoi(byDefault("copies").c_str()))));
    if (collate->isEnabled()) {
        // Collation is reported as its pair of values, and only when the checkbox differs from the
        // default.
        const bool collated = byDefault("multiple-document-handling") == kCollatedCopies;
        if (collate->isChecked() != collated)
            options.emplace_back("multiple-document-handling", collate->isChecked() ? kCollatedCopies : kUncollatedCopies);
    }
    if (duplex->isEnabled()) {
        const std::string sides = byDefault("sides");
        // An empty sides default counts as one-sided.
        differs("sides", duplexLong->isChecked() ? kLongEdge : duplexShort->isChecked() ? kShortEdge : kOneSided,
                sides.empty() ? std::string(kOneSided) : sides);
    }
    if (colorMode->isEnabled()) {
        const std::string mode = byDefault("print-color-mode");
        // An empty colour default counts as color.
        differs("print-color-mode", color->isChecked() ? "color" : "monochrome", mode.empty() ? "color" : mode);
    }
    if (pagesPerSheet->isEnabled())
        differs("number-up", std::to_string(pagesPerSheet->currentData().toInt()),
                std::to_string(std::max(1, std::atoi(byDefault("number-up").c_str()))));
    if (reverse->isEnabled())
        if (reverse->isChecked() != (byDefault("outputorder") == "reverse"))
            options.emplace_back("outputorder", reverse->isChecked() ? "reverse" : "normal");
    // Settings are read back from their combo boxes by object name; a setting whose box is missing
    // is skipped.
    for (const Setting& s : p->settings) {
        const auto* box = settingsBox->findChild<QComboBox*>(Q("setting:" + s.name));
        if (!box) continue;
        const std::string value = box->currentData().toString().toStdString();
        if (!value.empty() && value != s.byDefault) options.emplace_back(s.name, value);
    }
    return options;
}

// Packs the shown printer into a PrinterSetup: its name, both in full and fitted to
// kDeviceNameChars, and the fixed paper fields. Once details are known it adds copies, collation,
// duplex, colour, paper source and quality, each with its field bit, and the job options.
PrinterSetup PrinterSetupDialog::Result() const
{
    PrinterSetup r;
    // With nothing shown, the record stays at its defaults.
    if (shown_.empty()) return r;
    r.deviceName = shown_;
    r.dmDeviceName = text::FitChars(shown_, kDeviceNameChars);
    // Every report is laid out on A4 portrait, and every job asks for it.
    r.dmFields = DM_PAPERSIZE | DM_ORIENTATION;
    r.dmPaperSize = 9;
    r.dmOrientation = 1;
    const Destination* d = Find(shown_);
    const PrinterDetails* p = DetailsOf(shown_);
    if (!d || !p) {
        // Its settings not read (the server did not answer): nothing of them
        // was changed here, and what was chosen for it before stays.
        if (SamePrinterName(shown_, openOn_)) r.jobOptions = openChosen_;
        return r;
    }
    r.driverName = d->makeAndModel;
    // Copies and collation are always set once details are known; duplex and colour only when
    // their controls are enabled.
    r.dmFields |= DM_COPIES | DM_COLLATE;
    r.dmCopies = static_cast<int16_t>(copies->value());
    r.dmCollate = collate->isChecked() ? 1 : 0;
    if (duplex->isEnabled()) {
        r.dmFields |= DM_DUPLEX;
        r.dmDuplex = duplexLong->isChecked() ? 2 : duplexShort->isChecked() ? 3 : 1;
    }
    if (colorMode->isEnabled()) {
        r.dmFields |= DM_COLOR;
        r.dmColor = color->isChecked() ? 2 : 1;
    }
    // Gives an empty string when the printer has no such setting box.
    const auto chosenOf = [this](const char* name) -> std::string {
        const auto* box = settingsBox->findChild<QComboBox*>(Q(std::string("setting:") + name));
        return box ? box->currentData().toString().toStdString() : std::string();
    };
    if (const Setting* s = p->Find("media-source")) {
        // The source bit is set only when BinOfSource maps the chosen value among the setting's
        // own values.
        if (const auto bin = BinOfSource(chosenOf("media-source"), s->Values())) {
            r.dmFields |= DM_DEFAULTSOURCE;
            r.dmDefaultSource = *bin;
        }
    }
    // The quality bit is set only when the printer describes print-quality and the chosen value
    // maps to a class.
    if (const auto quality = QualityClassOf(chosenOf("print-quality")); p->Find("print-quality") && quality) {
        r.dmFields |= DM_PRINTQUALITY;
        r.dmPrintQuality = *quality;
    }
    // Options are computed from the same controls that filled the fields above.
    r.jobOptions = JobOptions();
    return r;
}

}  // namespace printing
