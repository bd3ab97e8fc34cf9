// The print dialog's two ways to print, clicked as a user does: its own
// print button, and the print button of the preview it opens.
#pragma once

#include "reports/frmPreview.h"
#include "reports/frmPrint.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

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

}  // namespace reporttest
