/*
 * Shows a small frameless tool window with a data-loading label, centred over the main window,
 * while long work blocks the event loop. ShowNowLoading makes the single instance on its first
 * call, positions it through Form_Load and paints it at once; HideNowLoading deletes it, and
 * NowLoadingWindow gives it or null. The instance sits in a file-wide QPointer, which clears
 * itself whenever the window is deleted, so the next ShowNowLoading builds a fresh one.
 */
#include "mainwin/frmNowLoading.h"

#include "platform/qt/font_map.h"
#include "platform/qt/twips.h"
#include "widgets/dialog_kit.h"

#include <QCoreApplication>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace {

QPointer<frmNowLoading> gNowLoading;

}  // namespace

frmNowLoading::frmNowLoading(QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::FramelessWindowHint), main_(mainWindow)
{
    setObjectName("frmNowLoading");
    // Closing this helper window never counts toward quitting the application.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(QFont(vbqt::mapVbFontName(QStringLiteral("ＭＳ Ｐゴシック")), 9));
    const auto px = [this](double twips) {
        // Sizes are given in twips and turned into pixels for this window, rounded to the nearest
        // pixel.
        return static_cast<int>(std::lround(twips / vbqt::TwipsPerPixelX(*this)));
    };
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName("Frame1");
    Label1 = new QLabel(QStringLiteral("データ取得中です。"), Frame1);
    Label1->setObjectName("Label1");
    Label1->setAlignment(Qt::AlignCenter);
    auto* inner = new QVBoxLayout(Frame1);
    inner->addWidget(Label1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(px(60), px(60), px(60), px(60));
    outer->addWidget(Frame1);
    setFixedSize(px(3000), px(900));
}

void frmNowLoading::Form_Load()
{
    QCoreApplication::processEvents();
    if (!main_) return;
    // Centred frame on frame, each as the window manager gives it.
    const QRect m = dlgkit::FrameGeometry(*main_);
    const QRect own = dlgkit::FrameGeometry(*this);
    // Example: a main frame at x 100, 800 wide, and an own frame 200 wide give x 100 + 300 = 400.
    dlgkit::MoveFrameTo(*this, QPoint(static_cast<int>(std::lround(m.x() + (m.width() - own.width()) / 2.0)),
                                       static_cast<int>(std::lround(m.y() + (m.height() - own.height()) / 2.0))));
}

void ShowNowLoading(QWidget* mainWindow)
{
    if (!gNowLoading) {
        gNowLoading = new frmNowLoading(mainWindow);
        gNowLoading->Form_Load();
        // Its events may have unloaded it again.
        if (!gNowLoading) return;
    }
    gNowLoading->show();
    gNowLoading->raise();
    // The work that follows blocks the event loop: paint now.
    QCoreApplication::processEvents();
}

// Deleting null does nothing, so hiding without a window shown is a no-op.
void HideNowLoading() { delete gNowLoading.data(); }

frmNowLoading* NowLoadingWindow() { return gNowLoading.data(); }
