// Tab and Shift+Tab in the stress table: the entry is committed and the
// editor goes on to the next or previous cell that takes entry, never out of
// the table to the project name; what a save and reopen gives; the order in
// which Tab visits the window's own controls.
#include "entry_fixture.h"

#include "model/format.h"
#include "model/rebar_handover.h"
#include "platform/text/vb.h"
#include "tests/platform/ui/scripted_ui.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using namespace mainwintest;
using namespace model;
using ui::testing::ScopedUi;
using ui::testing::ScriptedUi;

class TabKeys : public Entry {
protected:
    // A cell opened as the user does it: a click on it.
    void clickCell(int r, int c)
    {
        const QPoint at(g->TwipsToPixelsX(g->CellLeft(r, c)) + 4, g->TwipsToPixelsY(g->CellTop(r, c)) + 4);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
    // Keys go where the focus is, as the user's do.
    static QWidget* focused() { return QApplication::focusWidget(); }
    void typeHere(const char* text)
    {
        ASSERT_TRUE(focused());
        QTest::keyClicks(focused(), QString::fromUtf8(text));
    }
    void tab(bool back = false)
    {
        ASSERT_TRUE(focused());
        if (back)
            QTest::keyClick(focused(), Qt::Key_Backtab, Qt::ShiftModifier);
        else
            QTest::keyClick(focused(), Qt::Key_Tab);
        QApplication::processEvents();
    }
    static QString shown(double typed) { return QString::fromStdString(FormatValue(typed, 2)); }
    // Every load-table field a cell stands for holds the typed value.
    void expectStored(int r, int c, double typed)
    {
        for (const auto& [i, j] : frmMain::EntryFields(r, c))
            EXPECT_DOUBLE_EQ(gColumns(gCurCol).LoadTbl(static_cast<int16_t>(i), static_cast<int16_t>(j)),
                             typed / gUnitFactor)
                << r << "," << c << " LoadTbl(" << i << ", " << j << ")";
    }
};

struct TabCase {
    const char* name;
    int16_t shortByHand, ultByHand;
    int row, col;
    bool back;
    int endRow, endCol;
};

TEST_F(TabKeys, CommitsAndMovesToTheNextCellThatTakesEntry)
{
    // Long-term cells (4,2), (5,2), (5,3), (10,2), (10,3); (4,3) is dark grey,
    // rows 6-9 are results. By hand, the short-term cells 4, 6, 8, 10 and the
    // ultimate ones 12, 14, 16, 18 open too; the odd columns are hidden.
    const TabCase cases[] = {
        {"row end skips the dark grey cell", 0, 0, 4, 2, false, 5, 2},
        {"across the row", 0, 0, 5, 2, false, 5, 3},
        {"row end skips the result rows", 0, 0, 5, 3, false, 10, 2},
        {"last cell stays", 0, 0, 10, 3, false, 10, 3},
        {"back across the row", 0, 0, 10, 3, true, 10, 2},
        {"back over the result rows", 0, 0, 10, 2, true, 5, 3},
        {"back over the dark grey cell", 0, 0, 5, 2, true, 4, 2},
        {"first cell stays", 0, 0, 4, 2, true, 4, 2},
        {"into the short-term cells", 1, 0, 4, 2, false, 4, 4},
        {"over a hidden column", 1, 0, 4, 4, false, 4, 6},
        {"row end past locked ultimate cells", 1, 0, 4, 10, false, 5, 2},
        {"back to the last short-term cell", 1, 0, 5, 2, true, 4, 10},
        {"row end after the ultimate cells", 1, 1, 5, 18, false, 10, 2},
        {"last ultimate cell stays", 1, 1, 10, 18, false, 10, 18},
    };
    const std::string name = "テスト事務所ビル（30本）";
    gCond.Bukken = name;
    w->txtBukken->setText(QString::fromStdString(name));
    double typed = 11.25;
    for (const TabCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        w->setCalcMode(1, tc.shortByHand, 0);
        w->setCalcMode(0, tc.ultByHand, 0);
        clickCell(13, 18);
        clickCell(tc.row, tc.col);
        ASSERT_TRUE(editorOpen());
        ASSERT_EQ(focused(), w->txtInput1);
        typed += 1;
        w->txtInput1->selectAll();
        typeHere(QByteArray::number(typed).constData());
        tab(tc.back);

        EXPECT_EQ(g->TextMatrix(tc.row, tc.col), shown(typed));
        expectStored(tc.row, tc.col, typed);
        EXPECT_EQ(g->Row(), tc.endRow);
        EXPECT_EQ(g->Col(), tc.endCol);
        EXPECT_TRUE(editorOpen());
        EXPECT_EQ(w->mobjFlexInput1->editRow(), tc.endRow);
        EXPECT_EQ(w->mobjFlexInput1->editCol(), tc.endCol);
        EXPECT_EQ(focused(), w->txtInput1);
        // The next key types over the cell's entry.
        EXPECT_EQ(w->txtInput1->selectedText(), w->txtInput1->text());
        EXPECT_EQ(w->txtBukken->text().toStdString(), name);
    }
}

TEST_F(TabKeys, ANumberTypedAfterTabNeverReachesTheProjectName)
{
    ScriptedUi script;
    const ScopedUi scoped(script);
    const std::string name = "テスト事務所ビル（30本）";
    gCond.Bukken = name;
    w->txtBukken->setText(QString::fromStdString(name));

    clickCell(5, 3);
    w->txtInput1->selectAll();
    typeHere("30");
    tab();
    typeHere("900");
    tab();
    typeHere("45.5");
    tab();

    EXPECT_EQ(w->txtBukken->text().toStdString(), name);
    EXPECT_EQ(vb::Trim(gCond.Bukken.value()), name);
    EXPECT_EQ(g->TextMatrix(5, 3), shown(30));
    EXPECT_EQ(g->TextMatrix(10, 2), shown(900));
    EXPECT_EQ(g->TextMatrix(10, 3), shown(45.5));

    // Saved and opened again: each value where it was typed, the name as it was.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("kv tab " + std::to_string(::getpid()) + ".kud")).string();
    std::filesystem::remove(path);
    script.files.push_back(path);
    w->mnuFileSaveAs->trigger();
    ASSERT_TRUE(std::filesystem::exists(path));
    for (const auto& m : script.messages) ADD_FAILURE() << m.text;
    gCond.Bukken = "x";
    for (int16_t i = 1; i <= 8; ++i)
        for (int16_t j = 1; j <= 20; ++j) gColumns(1).LoadTbl(i, j) = 0;
    gDataChanged = false;
    script.files.push_back(path);
    w->mnuFileOpen->trigger();
    for (const auto& m : script.messages) ADD_FAILURE() << m.text;
    std::filesystem::remove(path);
    std::filesystem::remove(RebarCompanionPath(path));

    EXPECT_EQ(vb::Trim(gCond.Bukken.value()), name);
    EXPECT_EQ(w->txtBukken->text().toStdString(), name);
    expectStored(5, 3, 30);
    expectStored(10, 2, 900);
    expectStored(10, 3, 45.5);
    EXPECT_EQ(gColumns(gCurCol).LoadTbl(2, 1), 0);  // (5,2), passed over, untouched
    EXPECT_EQ(g->TextMatrix(5, 3), shown(30));
    EXPECT_EQ(g->TextMatrix(10, 2), shown(900));
    EXPECT_EQ(g->TextMatrix(10, 3), shown(45.5));
}

TEST_F(TabKeys, WindowControlsFollowTheScreen)
{
    // Every control on: heavy snow (the alpha boxes), S route 2 (the gamma
    // box), the refresh button, the detail and input buttons.
    gCond.SMode = kTrue;
    gCond.DesignRootX = gCond.DesignRootY = 2;
    gCond.SCondition = 2;
    w->msub_ShowProject();
    w->cmdFlgReflesh->show();
    w->cmdBDetail->setEnabled(true);
    w->cmdInput->setEnabled(true);
    clickCell(13, 18);  // no editor: the table itself is the stop

    // A group of option buttons is one stop, at its chosen button.
    const QStringList screen = {"txtBukken", "cmdBDetail", "optStruc_0", "chkSymmetry", "cmbDRoot", "txtGamma",
                                "optCalcShortMode_0", "cmbSCondition", "txtAlpha1", "txtAlpha2", "grdList",
                                "txtColName", "cmdFlgReflesh", "cmdInput", "grdView1"};
    w->txtBukken->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    QStringList forward{focused()->objectName()};
    for (int i = 1; i < screen.size(); ++i) {
        tab();
        forward << (focused() ? focused()->objectName() : QString("(none)"));
    }
    EXPECT_EQ(forward.join(' ').toStdString(), screen.join(' ').toStdString());
    // The table keeps Tab.
    tab();
    EXPECT_EQ(focused(), g);

    w->cmdInput->setFocus(Qt::BacktabFocusReason);
    QApplication::processEvents();
    QStringList backward{focused()->objectName()};
    for (int i = screen.size() - 2; i > 1; --i) {
        tab(true);
        backward.prepend(focused() ? focused()->objectName() : QString("(none)"));
    }
    EXPECT_EQ(backward.join(' ').toStdString(), screen.mid(1, screen.size() - 2).join(' ').toStdString());
    // Shift+Tab from the first control goes round to the table.
    tab(true);
    EXPECT_EQ(focused(), w->txtBukken);
    tab(true);
    EXPECT_EQ(focused(), g);
}

// Ctrl+Tab leaves the table as it leaves any table that keeps Tab, the
// value typed kept; Ctrl+Shift+Tab leaves it backwards.
TEST_F(TabKeys, CtrlTabLeavesTheTableKeepingTheValue)
{
    const struct {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        const char* lands;
    } cases[] = {
        {"forward", Qt::ControlModifier, "txtBukken"},
        {"backward", Qt::ControlModifier | Qt::ShiftModifier, "cmdInput"},
    };
    w->cmdInput->setEnabled(true);
    double typed = 12;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clickCell(5, 3);
        w->txtInput1->selectAll();
        typeHere(QString::number(typed).toUtf8().constData());
        ASSERT_TRUE(focused());
        QTest::keyClick(focused(), Qt::Key_Tab, c.modifiers);
        QApplication::processEvents();
        ASSERT_TRUE(focused());
        EXPECT_EQ(focused()->objectName().toStdString(), c.lands);
        EXPECT_EQ(g->TextMatrix(5, 3), shown(typed));
        expectStored(5, 3, typed);
        typed += 1;
    }
}

}  // namespace
