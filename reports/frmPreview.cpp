#include "reports/frmPreview.h"

#include "model/failure.h"
#include "model/startup.h"
#include "platform/qt/twips.h"
#include "platform/ui/ui.h"
#include "reports/print_form.h"
#include "widgets/dialog_kit.h"

#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>

namespace reports {

namespace {

constexpr const char* kTitle = "印刷プレビュー";
constexpr const char* kLoadFailedText = "印刷プレビューを作成できませんでした。";

constexpr double kGap = 60;  // twips between the controls and the window's edges
constexpr double kButtonWidth = 1215;
constexpr double kButtonHeight = 375;

constexpr double kDefaultLeft = 0;
constexpr double kDefaultTop = 0;
constexpr double kDefaultWidth = 7560;
constexpr double kDefaultHeight = 8250;

// Before the window shows, its owner's pages are made for this long (a short
// document whole), and at least its first page.
constexpr std::chrono::milliseconds kFirstPages{150};
// Then more of them at a time, between the user's turns.
constexpr std::chrono::milliseconds kMorePages{30};

// Window states as they are kept.
constexpr int kNormal = 0;
constexpr int kMinimized = 1;
constexpr int kMaximized = 2;

int PxX(const QWidget& w, double twips) { return static_cast<int>(std::lround(twips / vbqt::TwipsPerPixelX(w))); }
int PxY(const QWidget& w, double twips) { return static_cast<int>(std::lround(twips / vbqt::TwipsPerPixelY(w))); }
long TwX(const QWidget& w, int px) { return std::lround(px * vbqt::TwipsPerPixelX(w)); }
long TwY(const QWidget& w, int px) { return std::lround(px * vbqt::TwipsPerPixelY(w)); }

// Tells the failure being handled: the preview could not be made.
void TellLoadFailure()
{
    std::string text = kLoadFailedText;
    try {
        throw;
    } catch (const std::exception& e) {
        text += "\r" + model::TellFailure(e);
    } catch (...) {
    }
    ui::Current().message(text, kTitle, ui::MessageKind::Critical);
}

}  // namespace

frmPreview::frmPreview(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(QString::fromUtf8(kTitle));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);

    VSPrinter1 = new vbqt::PreviewControl(this);
    VSPrinter1->setObjectName(QStringLiteral("VSPrinter1"));
    VSPrinter1->move(PxX(*this, 120), PxY(*this, 120));
    VSPrinter1->setDocument(&document_);
    making_ = new QTimer(this);
    making_->setInterval(0);
    connect(making_, &QTimer::timeout, this, [this] { MakeMore(); });
    lblNoPages = new QLabel(VSPrinter1);
    lblNoPages->setObjectName(QStringLiteral("lblNoPages"));
    lblNoPages->setAlignment(Qt::AlignCenter);
    lblNoPages->setWordWrap(true);
    lblNoPages->setAutoFillBackground(true);
    lblNoPages->hide();

    const auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        b->resize(PxX(*this, kButtonWidth), PxY(*this, kButtonHeight));
        return b;
    };
    cmdPrint = button("cmdPrint", "印刷");
    cmdEnd = button("cmdEnd", "終了");
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdEnd, &QPushButton::clicked, this, [this] { cmdEnd_Click(); });
    noticeWord = dlgkit::WordPlace(*this);

    resize(PxX(*this, kDefaultWidth), PxY(*this, kDefaultHeight));
    Form_Resize();
}

frmPreview::~frmPreview()
{
    if (loaded_) Form_Unload();
    StopMaking();
    // The preview draws from document_, which goes before the children do.
    delete VSPrinter1;
    VSPrinter1 = nullptr;
}

// ---- Loading and unloading ----

bool frmPreview::Form_Load()
{
    ApplySavedPlace();
    StopMaking();
    try {
        if (!printForm_) throw std::logic_error("the preview has no report to show");
        document_.setPaperSize(9);
        document_.setOrientation(0);
        whole_ = true;
        cmdPrint->setEnabled(true);
        cmdPrint->setToolTip(QString());
        lblNoPages->hide();
        run_ = printForm_->StartPrint(document_, printMode_);
        // A short document whole; of a long one at least the first page
        // (a second one started), which the control shows while the rest
        // are made.
        bool done = reports::MakeFor(*run_, kFirstPages);
        while (!done && document_.PageCount() < 2) done = !run_->Step();
        VSPrinter1->updatePreview(done);
        if (done) Made();
        else making_->start();
    } catch (...) {
        StopMaking();
        TellLoadFailure();
        return false;
    }
    loaded_ = true;
    return true;
}

bool frmPreview::IsMaking() const { return static_cast<bool>(run_); }

void frmPreview::MakeMore()
{
    // A message of the owner's run has an event loop of its own.
    if (!run_ || stepping_) return;
    stepping_ = true;
    bool done = false;
    try {
        done = reports::MakeFor(*run_, kMorePages);
    } catch (...) {
        stepping_ = false;
        StopMaking();
        whole_ = false;
        TellLoadFailure();
        Made();
        return;
    }
    stepping_ = false;
    if (done) Made();
    else VSPrinter1->pagesAdded(false);
}

void frmPreview::Made()
{
    making_->stop();
    // After a failure the owner has told, the pages before it are shown
    // but not printed: they are not the whole report.
    if (run_) whole_ = whole_ && run_->Whole();
    run_.reset();
    cmdPrint->setEnabled(whole_);
    cmdPrint->setToolTip(whole_ ? QString() : QStringLiteral("途中で失敗した印刷は印刷できません。"));
    emptyText_ = printForm_ ? printForm_->NothingToPrintText(printMode_) : std::string(printing::kNothingToPrintText);
    lblNoPages->setText(QString::fromStdString(emptyText_));
    lblNoPages->setVisible(whole_ && document_.PageCount() == 0);
    VSPrinter1->pagesAdded(true);
}

void frmPreview::StopMaking()
{
    if (making_) making_->stop();
    // Given up: the owner's run ends its document and puts its flags back.
    run_.reset();
}

void frmPreview::ApplySavedPlace()
{
    double left = kDefaultLeft;
    double top = kDefaultTop;
    double width = kDefaultWidth;
    double height = kDefaultHeight;
    int state = kNormal;
    {
        QSettings s = model::AppSettings();
        s.beginGroup(QString::fromLatin1(model::kSettingsGroup));
        // Kept in single precision; a value far off any screen is no place.
        const auto value = [&s](const char* key, double fallback) {
            const auto v = model::NumberSetting(s, key);
            return static_cast<double>(static_cast<float>(v && std::fabs(*v) <= 1e6 ? *v : fallback));
        };
        left = value("PrViewLeft", kDefaultLeft);
        top = value("PrViewTop", kDefaultTop);
        const double kept = value("PrViewWindowState", kNormal);
        if (kept == kMinimized || kept == kMaximized) state = static_cast<int>(kept);
        width = value("PrViewWidth", kDefaultWidth);
        height = value("PrViewHeight", kDefaultHeight);
    }

    // The kept place and size are those of the normal window's frame; the
    // state goes on top of it once the window shows, so that restoring the
    // window gives the kept size back. A place kept on a larger screen fits
    // the one the window opens on.
    const Qt::WindowStates shownState = state == kMinimized   ? Qt::WindowMinimized
                                        : state == kMaximized ? Qt::WindowMaximized
                                                              : Qt::WindowNoState;
    dlgkit::PlaceFrame(*this, QRect(PxX(*this, left), PxY(*this, top), PxX(*this, width), PxY(*this, height)),
                       shownState);
    // A window not shown yet gets its resize event only when it shows.
    Form_Resize();
}

void frmPreview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The keys turn the pages at once.
    VSPrinter1->setFocus();
}

void frmPreview::Form_Unload()
{
    loaded_ = false;
    StopMaking();
    // The normal window's frame as the user left it, so that the next
    // opening restores to it; a place only fitted to this screen is not the
    // user's.
    const QRect frame = dlgkit::FrameToKeep(*this);
    int state = kNormal;
    if (isMinimized()) state = kMinimized;
    if (isMaximized() || isFullScreen()) state = kMaximized;
    QSettings s = model::AppSettings();
    s.beginGroup(QString::fromLatin1(model::kSettingsGroup));
    s.setValue(QStringLiteral("PrViewLeft"), QString::number(TwX(*this, frame.x())));
    s.setValue(QStringLiteral("PrViewTop"), QString::number(TwY(*this, frame.y())));
    s.setValue(QStringLiteral("PrViewWindowState"), QString::number(state));
    s.setValue(QStringLiteral("PrViewWidth"), QString::number(TwX(*this, frame.width())));
    s.setValue(QStringLiteral("PrViewHeight"), QString::number(TwY(*this, frame.height())));
}

int frmPreview::exec()
{
    if (!loaded_ && !Form_Load()) {
        setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

void frmPreview::setVisible(bool visible)
{
    if (visible && !loaded_ && !isVisible() && !Form_Load()) {
        // A failed load shows nothing; whoever waits learns it was rejected.
        QDialog::done(QDialog::Rejected);
        return;
    }
    QDialog::setVisible(visible);
}

void frmPreview::done(int r)
{
    if (loaded_) Form_Unload();
    QDialog::done(r);
}

// ---- Layout ----

void frmPreview::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    Form_Resize();
}

void frmPreview::Form_Resize()
{
    if (isMinimized()) return;
    // Positions may go below zero in a very small window; a size that would
    // is left as it was.
    const int gapX = PxX(*this, kGap);
    const int gapY = PxY(*this, kGap);
    cmdEnd->move(width() - cmdEnd->width() - gapX, height() - cmdEnd->height() - gapY);
    cmdPrint->move(cmdEnd->x() - cmdPrint->width() - gapX, cmdEnd->y());
    // The room left of the buttons, in their row.
    noticeWord->setGeometry(VSPrinter1->x(), cmdPrint->y(), std::max(0, cmdPrint->x() - gapX - VSPrinter1->x()),
                            cmdPrint->height());
    const int w = width() - VSPrinter1->x() - gapX;
    const int h = cmdPrint->y() - VSPrinter1->y() - gapY;
    VSPrinter1->resize(w >= 0 ? w : VSPrinter1->width(), h >= 0 ? h : VSPrinter1->height());
    lblNoPages->setGeometry(VSPrinter1->rect());
}

// ---- Commands ----

void frmPreview::cmdPrint_Click()
{
    if (run_) {
        // The rest of the document first; given up, the preview goes on
        // making it and nothing is printed.
        making_->stop();
        if (!reports::MakeWithWait(*run_, document_)) {
            VSPrinter1->pagesAdded(false);
            making_->start();
            return;
        }
        Made();
    }
    if (!whole_) return;
    printing::PrintWords words;
    words.title = kTitle;
    words.emptyText = emptyText_;
    words.reportName = printForm_ ? printForm_->ReportName(printMode_) : words.reportName;
    printing::PrintOnChosenPrinter(document_, words);
}

void frmPreview::cmdEnd_Click()
{
    close();
}

}  // namespace reports
