// The printer set-up dialog driven as a user drives it: opened from a
// window's button, a printer clicked in its list once the print server
// listed it, a setting chosen with the keys.
#pragma once

#include "printing/printer_setup_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace printtest {

// Whether `until` came true within `bound`, the events handled meanwhile.
template <typename Until>
bool WaitFor(Until until, std::chrono::milliseconds bound = std::chrono::seconds(20))
{
    return until() || QTest::qWaitFor(until, static_cast<int>(bound.count()));
}

// Runs `drive` on the set-up once it is open and the print server answered
// its search; `open` opens it (a click on ﾌﾟﾘﾝﾀ設定).
inline void WithSetup(const std::function<void()>& open, const std::function<void(printing::PrinterSetupDialog&)>& drive)
{
    QTimer::singleShot(0, [drive] {
        auto* d = qobject_cast<printing::PrinterSetupDialog*>(QApplication::activeModalWidget());
        if (!d) {
            ADD_FAILURE() << "no set-up dialog";
            return;
        }
        EXPECT_TRUE(WaitFor([d] { return d->ServerAnswered(); })) << "the print server's printers never came";
        drive(*d);
        if (d->isVisible()) d->reject();
    });
    open();
}

inline QTreeWidgetItem* PrinterItem(printing::PrinterSetupDialog& d, const std::string& name)
{
    for (int i = 0; i < d.printers->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = d.printers->topLevelItem(i);
        if (item->data(0, Qt::UserRole).toString().toStdString() == name) return item;
    }
    return nullptr;
}

// Clicks the printer in the list and waits until its settings are shown.
inline void ChoosePrinter(printing::PrinterSetupDialog& d, const std::string& name)
{
    QTreeWidgetItem* item = PrinterItem(d, name);
    ASSERT_TRUE(item) << name << " is not listed";
    d.printers->scrollToItem(item);
    QTest::mouseClick(d.printers->viewport(), Qt::LeftButton, {}, d.printers->visualItemRect(item).center());
    ASSERT_EQ(d.ShownPrinter(), name);
    ASSERT_TRUE(WaitFor([&d] { return !d.Loading(); })) << "the settings of " << name << " never came";
}

// The entry of a list chosen with the keys, as a user does.
inline void ChooseInList(QComboBox* list, const QString& text)
{
    ASSERT_TRUE(list);
    list->setFocus();
    int to = list->findData(text);
    if (to < 0) to = list->findText(text);
    ASSERT_GE(to, 0) << text.toStdString();
    while (list->currentIndex() < to) QTest::keyClick(list, Qt::Key_Down);
    while (list->currentIndex() > to) QTest::keyClick(list, Qt::Key_Up);
}

inline QComboBox* SettingBox(printing::PrinterSetupDialog& d, const std::string& name)
{
    return d.settingsBox->findChild<QComboBox*>(QString::fromStdString("setting:" + name));
}

}  // namespace printtest
