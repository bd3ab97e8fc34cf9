// The print dialog's two ways to print, clicked as a user does: its own
// print button, and the print button of the preview it opens; the dialog
// made ready on the first column, the pages its preview shows, and its
// printer set-up.
#pragma once

#include "platform/qt/preview_control.h"
#include "reports/frmPreview.h"
#include "reports/frmPrint.h"
#include "tests/printing/setup_driver.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace reporttest {

inline void PrintFromDialog(frmPrint& dlg) { dlg.findChild<QPushButton*>("cmdPrint")->click(); }

inline void PrintFromPreview(frmPrint& dlg)
{
    QTimer::singleShot(0, [] {
        auto* preview = qobject_cast<reports::frmPreview*>(QApplication::activeModalWidget());
        if (!preview) return;
        preview->findChild<QPushButton*>("cmdPrint")->click();
        preview->close();
    });
    dlg.findChild<QPushButton*>("cmdPreview")->click();
}

inline void Print(frmPrint& dlg, bool preview) { preview ? PrintFromPreview(dlg) : PrintFromDialog(dlg); }

// The print dialog with the style chosen and only the first column checked.
inline std::unique_ptr<frmPrint> DialogOnFirstColumn(int style)
{
    auto dlg = std::make_unique<frmPrint>();
    dlg->findChild<QRadioButton*>(("optStyle_" + std::to_string(style)).c_str())->setChecked(true);
    auto* list = dlg->findChild<QTreeWidget*>("lvwColumn");
    EXPECT_NE(list, nullptr) << "no list of the columns";
    for (int i = 0; list && i < list->topLevelItemCount(); ++i)
        list->topLevelItem(i)->setCheckState(0, i == 0 ? Qt::Checked : Qt::Unchecked);
    return dlg;
}

// The pages of the preview that `open` opens, once it has made them all; the
// preview is then closed, after a click on its 印刷 when `print`. -1: no
// preview opened.
inline int PreviewPages(const std::function<void()>& open, bool print = false)
{
    int pages = -1;
    QTimer::singleShot(0, [&pages, print] {
        auto* preview = qobject_cast<reports::frmPreview*>(QApplication::activeModalWidget());
        if (!preview) return;
        // A long report is still being made when the window shows.
        EXPECT_TRUE(QTest::qWaitFor([preview] { return !preview->IsMaking(); }, 120000)) << "the preview never finished";
        pages = preview->findChild<vbqt::PreviewControl*>("VSPrinter1")->pageCount();
        if (print) preview->findChild<QPushButton*>("cmdPrint")->click();
        preview->close();
    });
    open();
    return pages;
}

// Runs `drive` on the printer set-up opened with a click on the dialog's
// ﾌﾟﾘﾝﾀ設定, once the print server answered.
inline void WithSetupOf(frmPrint& dlg, const std::function<void(printing::PrinterSetupDialog&)>& drive)
{
    printtest::WithSetup([&dlg] { QTest::mouseClick(dlg.findChild<QPushButton*>("cmdPrOption"), Qt::LeftButton); },
                         drive);
}

}  // namespace reporttest
