// The word after a print, as the main window paints it: the notice shows in
// the status bar where its first panel is, in sight of the user, while the
// print dialog is open and after it closed.
#include "platform/qt/qt_user_interface.h"
#include "reports/frmPrint.h"
#include "tests/mainwin/window_fixture.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include <filesystem>

namespace {

// The part of the bar left of the mode panels: where the first panel is.
QImage MessageArea(frmMain& w)
{
    QStatusBar* bar = w.sbStatusBar;
    const int right = w.sbPanels[1]->geometry().left();
    return bar->grab(QRect(0, 0, right, bar->height())).toImage().convertToFormat(QImage::Format_RGB32);
}

// Columns of the bar's middle band with a pixel clearly darker than the
// bar's face: a line of text darkens many; a panel's frame, a few.
int InkColumns(const QImage& image, QRgb face)
{
    int ink = 0;
    for (int x = 0; x < image.width(); ++x)
        for (int y = image.height() / 4; y < image.height() * 3 / 4; ++y)
            if (qGray(image.pixel(x, y)) + 60 < qGray(face)) {
                ++ink;
                break;
            }
    return ink;
}

class StatusNotice : public mainwintest::WindowTest {};

// After an accepted print the notice is painted in the bar, not only held by
// it: the bar differs from its empty self where the first panel is, with
// ink enough for a line of text; the same once 印刷設定 closed.
TEST_F(StatusNotice, TheNoticeAfterAPrintIsPaintedWhereTheFirstPanelIs)
{
    ShowForEntry();
    ui::QtUserInterface qtUi(w.get());
    ui::UserInterface* kept = &ui::Current();
    ui::SetCurrent(&qtUi);
    const QImage empty = MessageArea(*w);
    const QRgb face = w->sbStatusBar->palette().color(QPalette::Window).rgb();
    const int emptyInk = InkColumns(empty, face);
    const std::string told = "プリンタ「kv-taking」で印刷しました（ジョブ 12）。";

    // Told while the print dialog is open, as a print from it is; then the
    // dialog is closed as the user closes it.
    QImage whileOpen;
    {
        frmPrint dlg(w.get());
        QTimer::singleShot(0, &dlg, [&] {
            ui::Current().notice(told);
            QApplication::processEvents();
            whileOpen = MessageArea(*w);
            dlg.findChild<QPushButton*>("cmdCancel")->click();
        });
        dlg.exec();
    }
    QApplication::processEvents();
    const QImage afterClose = MessageArea(*w);
    ui::SetCurrent(kept);

    const std::filesystem::path samples = std::filesystem::path(KV_TEST_OUT_DIR) / "mainwin";
    std::filesystem::create_directories(samples);
    afterClose.save(QString::fromStdString((samples / "status_notice.png").string()));

    EXPECT_EQ(w->sbStatusBar->currentMessage().toStdString(), told);
    for (const auto& [when, image] : {std::pair<const char*, const QImage&>{"while 印刷設定 is open", whileOpen},
                                      std::pair<const char*, const QImage&>{"after 印刷設定 closed", afterClose}}) {
        SCOPED_TRACE(when);
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(image != empty) << "the bar looks as it did before the notice";
        // A line of some twenty characters darkens a hundred columns and more.
        EXPECT_GT(InkColumns(image, face), emptyInk + 100);
    }
}

}  // namespace
