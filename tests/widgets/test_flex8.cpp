// Grid in-cell editor: opening, committing, reverting and following the grid.
#include "editor_fixture.h"

#include "../platform/qt_grid/glyph_ink.h"
#include "platform/qt/font_map.h"
#include "../platform/qt_grid/grid_layouts.h"

#include <QScrollBar>
#include <vector>

namespace {

// Fixture for the editor tests: it builds on EditorFixture and adds a spy on the editor's Validate
// signal, so that each test can count commits and read their arguments.
struct Flex8 : EditorFixture {
    QSignalSpy* validate = nullptr;
    void SetUp() override
    {
        EditorFixture::SetUp();
        // The spy has to be made after EditorFixture::SetUp(), because the editor it connects to
        // is built there.
        validate = new QSignalSpy(editor.get(), &zDLFlex8_Vendra::Validate);
    }
    void TearDown() override
    {
        // The spy is deleted before the base TearDown runs, so it never outlives the editor it
        // listens to.
        delete validate;
        EditorFixture::TearDown();
    }
};

TEST(Flex8Creation, NeedsTheSystemMetrics)
{
    // Construction needs the global model::gzDLGetSys, and with it reset the constructor throws.
    // EXPECT_THROW does not end the test, so the restore below runs in either outcome and later
    // tests still find the metrics.
    auto saved = model::gzDLGetSys;
    model::gzDLGetSys.reset();
    EXPECT_THROW(zDLFlex8_Vendra{}, std::runtime_error);
    model::gzDLGetSys = saved;
}

TEST_F(Flex8, OpensOverTheCellWithItsText)
{
    // plainGrid fills each data cell with its row and column digits, which is why (2,3) reads "23"
    // here and (1,1) reads "11" elsewhere.
    plainGrid(6, 6);
    showWindow();
    open(2, 3);
    // inputMode 3 is the open state. The same value appears after every successful open in these
    // tests, and 0 after a reset.
    EXPECT_EQ(editor->inputMode(), 3);
    EXPECT_TRUE(editorShown());
    EXPECT_TRUE(editorFocused());
    EXPECT_EQ(txtInput1->text(), "23");
    EXPECT_EQ(txtInput1->selectedText(), "23");
    EXPECT_EQ(fraInput1->parentWidget(), grid->viewport());
    // The grid gives cell positions in twips. They are converted to pixels to compare them with
    // the frame, which sits in the viewport at the cell's top left.
    EXPECT_EQ(fraInput1->x(), grid->TwipsToPixelsX(grid->CellLeft(2, 3)));
    EXPECT_EQ(fraInput1->y(), grid->TwipsToPixelsY(grid->CellTop(2, 3)));
    EXPECT_EQ(filter.textBox()->Text(), "23");  // the filter guards the box
}

// In a 600-twip cell a value wider than the box is shown whole, condensed,
// rather than scrolled to its last digits; a short one keeps the box's face.
TEST_F(Flex8, WideValuesShowWholeInTheEditor)
{
    window.setFont(QFont(vbqt::mapVbFontName(QStringLiteral("ＭＳ Ｐゴシック")), 9));  // the windows' face
    plainGrid(3, 6);
    // At 600 twips per data column, the four longer values are wider than the box in the window's
    // face, so the editor has to condense them.
    for (int c = 1; c < 6; ++c) grid->setColWidth(c, 600);
    // There is one value per data column, 1 to 5. Only "0.00" fits without a change of font, which
    // the check on the face below relies on.
    const QString texts[] = {"-99999.99", "-1305.00", "1338.19", "999999.99", "0.00"};
    for (int c = 1; c < 6; ++c) grid->setTextMatrix(1, c, texts[c - 1]);
    showWindow();
    // This is the box's face before any cell is opened. Every open is compared against it.
    const QFont face = txtInput1->font();
    // The glyphs the box shows whole; no selection and no caret in the
    // picture, so that only the glyphs are ink.
    const auto glyphsShown = [&] {
        txtInput1->deselect();
        // The box is read-only only while it is rendered, and is made editable again before
        // returning, so the typing at the end still reaches it.
        txtInput1->setReadOnly(true);
        const QImage img = inkread::Render(*txtInput1);
        txtInput1->setReadOnly(false);
        const inkread::Ink ink = inkread::InkIn(img, txtInput1->rect());
        // The box is shrunk by one pixel on each side. Ink that touches the outermost pixel
        // columns counts as clipped, and -1 is returned, which can never equal a character count.
        const bool inside = img.rect().adjusted(1, 0, -1, 0).contains(ink.box);
        return inside ? ink.runs : -1;
    };
    for (int c = 1; c < 6; ++c) {
        const QString& text = texts[c - 1];
        open(1, c);
        ASSERT_EQ(txtInput1->text(), text);
        // Every glyph has to be a separate ink run. For example, "-99999.99" has 9 characters, so
        // 9 runs must be counted.
        EXPECT_EQ(glyphsShown(), text.size()) << text.toStdString();
        // The font changes exactly for the four wide values, and "0.00" keeps the window's face.
        EXPECT_EQ(txtInput1->font() == face, text == "0.00") << text.toStdString();
    }
    // A value being typed stays whole too.
    txtInput1->selectAll();
    // Column 5 ("0.00") is still open with its text selected, so the ten typed characters replace
    // it. They must give ten runs, which shows that condensing also follows text being typed, not
    // only text shown on open.
    QTest::keyClicks(txtInput1, "-99999.125");
    ASSERT_EQ(txtInput1->text(), "-99999.125");
    EXPECT_EQ(glyphsShown(), 10);
}

TEST_F(Flex8, TypingAndEnterCommitWithGeneralNumberText)
{
    plainGrid(6, 6);
    // In move mode 4, Enter moves to the right. This is why the column is 2 after the commit.
    editor->setprpMoveMode(4);
    showWindow();
    open(1, 1);
    QTest::keyClicks(txtInput1, "12.50");
    QTest::keyClick(txtInput1, Qt::Key_Return);
    ASSERT_EQ(validate->count(), 1);
    const auto args = validate->at(0);
    EXPECT_EQ(args[0].toInt(), 1);
    EXPECT_EQ(args[1].toInt(), 1);
    // A numeric entry arrives as a double, not as the typed string. Compare the empty entry below,
    // which arrives as a QString.
    EXPECT_EQ(args[2].typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(args[2].toDouble(), 12.5);
    EXPECT_TRUE(args[3].toBool());
    // The written-back text is the value in general number form: the typed "12.50" becomes "12.5".
    EXPECT_EQ(grid->TextMatrix(1, 1), "12.5");
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(editor->editCol(), 2);
    EXPECT_TRUE(editorFocused());
    // The log fixes the order: validate on the old cell comes before the editor enters the next
    // one.
    EXPECT_EQ(log, (QStringList{"validate 1,1=12.5", "enter 1,2"}));
}

TEST_F(Flex8, EqualNumbersRaiseNothing)
{
    plainGrid(6, 6);
    grid->setTextMatrix(1, 1, "1.5");
    grid->setTextMatrix(1, 2, "2.000");
    showWindow();
    // Both comma settings of the filter are run, and the numeric comparison must find the values
    // equal either way.
    for (bool comma : {false, true}) {
        filter.setprpComma(comma);
        open(1, 1);
        // The open selects the whole text, so "1.50" replaces "1.5". It equals the old value
        // numerically, and so nothing is raised.
        QTest::keyClicks(txtInput1, "1.50");
        // RaiseValidate commits in place without moving the cell, which keeps the next open on a
        // known cell.
        editor->RaiseValidate();
        open(1, 2);
        QTest::keyClicks(txtInput1, "2");
        editor->RaiseValidate();
    }
    // Neither "1.50" over "1.5" nor "2" over "2.000" raises anything, and the grid text keeps its
    // original form.
    EXPECT_EQ(validate->count(), 0);
    EXPECT_EQ(grid->TextMatrix(1, 1), "1.5");
    EXPECT_EQ(grid->TextMatrix(1, 2), "2.000");
}

TEST_F(Flex8, EmptyEntryAndDotMarks)
{
    plainGrid(6, 6);
    grid->setTextMatrix(1, 2, ".");
    showWindow();
    filter.setprpAllowEmpty(true);
    filter.setprpDotMark(true);
    open(1, 1);
    // The whole "11" is selected on open, so one Backspace empties the box. AllowEmpty lets that
    // empty entry through the filter.
    QTest::keyClick(txtInput1, Qt::Key_Backspace);
    editor->RaiseValidate();
    ASSERT_EQ(validate->count(), 1);
    // An empty entry is passed as an empty QString, not as a number.
    EXPECT_EQ(validate->at(0)[2].typeId(), QMetaType::QString);
    EXPECT_EQ(validate->at(0)[2].toString(), "");
    EXPECT_EQ(grid->TextMatrix(1, 1), "");
    open(1, 2);
    QTest::keyClick(txtInput1, Qt::Key_Period);  // "." over "." is still raised
    editor->RaiseValidate();
    ASSERT_EQ(validate->count(), 2);
    EXPECT_EQ(validate->at(1)[2].toString(), ".");
    EXPECT_EQ(grid->TextMatrix(1, 2), ".");
}

TEST_F(Flex8, InvalidEntryShowsTheCellAgain)
{
    plainGrid(6, 6);
    showWindow();
    open(1, 1);
    // setText bypasses the per-key filtering that QTest::keyClicks would go through.
    txtInput1->setText("150000");  // pasted: the filter judges it on commit
    editor->RaiseValidate();
    EXPECT_EQ(validate->count(), 0);
    // The refused entry leaves the cell at "11", shows "11" again in the box, and keeps the editor
    // open in mode 3.
    EXPECT_EQ(grid->TextMatrix(1, 1), "11");
    EXPECT_EQ(txtInput1->text(), "11");
    EXPECT_EQ(editor->inputMode(), 3);
}

TEST_F(Flex8, EscRestoresAndStaysOpen)
{
    plainGrid(6, 6);
    showWindow();
    open(2, 2);
    // The open selected "22", so "99" replaces it. Esc then brings back the text from the open and
    // selects it again, without any commit.
    QTest::keyClicks(txtInput1, "99");
    QTest::keyClick(txtInput1, Qt::Key_Escape);
    EXPECT_EQ(txtInput1->text(), "22");
    EXPECT_EQ(txtInput1->selectedText(), "22");
    EXPECT_EQ(editor->inputMode(), 3);
    EXPECT_TRUE(editorShown());
    EXPECT_EQ(validate->count(), 0);
}

TEST_F(Flex8, ClickOnAnotherCellCommitsToTheOldCellFirst)
{
    plainGrid(6, 6);
    showWindow();
    open(1, 1);
    log.clear();
    QTest::keyClicks(txtInput1, "5");
    // The click lands on cell (3,3) through the viewport, as a user's click would.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellPoint(3, 3));
    // Events are processed so that the work the click sets off has run before the log is read.
    QApplication::processEvents();
    // The old cell's commit is logged before the editor enters the clicked cell.
    EXPECT_EQ(log, (QStringList{"validate 1,1=5", "enter 3,3"}));
    EXPECT_EQ(grid->TextMatrix(1, 1), "5");
    EXPECT_EQ(editor->editRow(), 3);
    EXPECT_TRUE(editorFocused());
    EXPECT_EQ(txtInput1->text(), "33");
}

// The x in the box where a click puts the caret before character `pos`: the
// middle of the points that give that place.
int CaretX(QLineEdit* box, int pos)
{
    // The scan uses the middle row of the box, the same y at which the test later presses.
    const int y = box->height() / 2;
    int first = -1, last = -1;
    // Each x across the box is tried, and the first and last x that give position `pos` are kept.
    // If x 10 to 17 give position 2, the result is 13.
    for (int x = 0; x < box->width(); ++x) {
        if (box->cursorPositionAt(QPoint(x, y)) != pos) continue;
        if (first < 0) first = x;
        last = x;
    }
    // -1 means that no point in the box places the caret before that character.
    return first < 0 ? -1 : (first + last) / 2;
}

// The press, move and release that give the editor the focus leave the whole
// entry selected, so that typing replaces it, however the mouse moved while
// held; a press into the focused editor places the caret where it falls (and
// a drag there selects as in any box).
TEST_F(Flex8, AClickIntoTheEditorSelectsTheWholeEntryOnlyWhenItBringsTheFocus)
{
    // A press before character `at`, moved with the button held to before
    // character `to` (-1: not moved), and released there.
    struct Press {
        int at, to;
    };
    struct Case {
        const char* what;
        bool focusElsewhere;
        std::vector<Press> presses;
        const char* selected;  // after the presses; "" no selection, the caret at `caret`
        int caret;
        const char* shown;     // after typing "9"
    } cases[] = {
        {"focus elsewhere, one click", true, {{2, -1}}, "1234", -1, "9"},
        {"focus elsewhere, a press moved a few pixels, released", true, {{2, 3}}, "1234", -1, "9"},
        {"focus elsewhere, a press moved back to the start, released", true, {{3, 0}}, "1234", -1, "9"},
        {"focus elsewhere, one click, a second click", true, {{2, -1}, {2, -1}}, "", 2, "12934"},
        {"focus elsewhere, a moved press, a second click", true, {{1, 2}, {3, -1}}, "", 3, "12394"},
        {"focus in the editor already, one click", false, {{2, -1}}, "", 2, "12934"},
        {"focus in the editor already, a drag", false, {{1, 3}}, "23", -1, "194"},
    };
    // A four-character value gives caret positions 0 to 4, and the cases press before characters 0
    // to 3.
    const QString value = "1234";
    plainGrid(6, 6);
    grid->setColWidth(1, 1500);  // the value shows whole in the box's own face
    showWindow();
    // Each case sets the value again and reopens (1,1), so no case depends on where the last one
    // left the caret.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        grid->setTextMatrix(1, 1, value);
        open(1, 1);
        ASSERT_TRUE(editorFocused());
        ASSERT_EQ(txtInput1->text(), value);
        // Tab focus to `other` leaves the editor shown. The first press then is the one that
        // brings the focus back.
        if (k.focusElsewhere) other->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(editorShown());
        for (const Press& p : k.presses) {
            const QPoint at(CaretX(txtInput1, p.at), txtInput1->height() / 2);
            // A -1 from CaretX would put the press outside the box, so the case stops there.
            ASSERT_GE(at.x(), 0) << "no place before character " << p.at;
            QTest::mousePress(txtInput1, Qt::LeftButton, {}, at);
            QPoint up = at;
            // Only when `to` is set does the mouse move with the button held. The release happens
            // at the moved point, or at the press point otherwise.
            if (p.to >= 0) {
                up.setX(CaretX(txtInput1, p.to));
                ASSERT_GE(up.x(), 0) << "no place before character " << p.to;
                QTest::mouseMove(txtInput1, up);
            }
            QTest::mouseRelease(txtInput1, Qt::LeftButton, {}, up);
            QApplication::processEvents();
            EXPECT_TRUE(editorFocused());
        }
        EXPECT_EQ(txtInput1->selectedText().toStdString(), k.selected);
        if (k.caret >= 0) {
            EXPECT_EQ(txtInput1->cursorPosition(), k.caret);
        }
        // The typed "9" shows what the presses left. A whole selection gives "9", a caret at 2
        // gives "12934", and the selection "23" gives "194".
        QTest::keyClicks(txtInput1, "9");
        EXPECT_EQ(txtInput1->text().toStdString(), k.shown);
        // The box is put back to the value. The next case reopens the cell in any case.
        txtInput1->setText(value);
    }
}

// The grid tells a cell change only: a current cell that never had the
// editor (placed before its owner listened) takes a click or a key all the
// same, and a refused key is told.
TEST_F(Flex8, TheCurrentCellWithoutAnEditorTakesAClickOrAKey)
{
    struct Case {
        const char* what;
        bool editableCell;
        bool byClick;
        const char* typed;
        bool opens;
        const char* shown;
        int beeps;
    } cases[] = {
        {"a click, then typing", true, true, "5", true, "5", 0},
        {"typing on the grid", true, false, "5", true, "5", 0},
        {"a key the filter refuses", true, false, "x", true, "11", 1},
        {"a click on a cell that takes no entry", false, true, "5", false, "", 0},
        {"typing on a cell that takes no entry", false, false, "5", false, "", 0},
    };
    for (const Case& k : cases) {
        int beeps = 0;
        // The filter's beep sink is counted for each case. The refused "x" has to give exactly one
        // beep.
        filter.setBeepSink([&beeps] { ++beeps; });
        // Every cell answers alike for a given case, so (1,1) either takes entry or takes none.
        editable = [&k](int, int) { return k.editableCell; };
        plainGrid(6, 6);  // (1, 1) current without a notification
        showWindow();
        // The editor is closed, so (1,1) is current while no editor is shown, as the assert below
        // requires.
        editor->Input_Reset(false);
        grid->setFocus();
        ASSERT_EQ((std::pair{grid->Row(), grid->Col()}), (std::pair{1, 1}));
        ASSERT_FALSE(editorShown());
        if (k.byClick) QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellPoint(1, 1));
        // Keys go to whichever widget holds the focus: the grid itself, or the editor if the click
        // already opened it.
        QTest::keyClicks(QApplication::focusWidget(), k.typed);
        QApplication::processEvents();
        EXPECT_EQ(editorShown(), k.opens) << k.what;
        EXPECT_EQ(beeps, k.beeps) << k.what;
        // For a cell that takes no entry, only "not shown" and the beep count are checked.
        if (!k.opens) continue;
        EXPECT_TRUE(editorFocused()) << k.what;
        EXPECT_EQ(txtInput1->text(), k.shown) << k.what;
        // The commit writes the shown text back. After the refused key the cell keeps "11".
        editor->RaiseValidate();
        EXPECT_EQ(grid->TextMatrix(1, 1), k.shown) << k.what;
    }
}

TEST_F(Flex8, FocusLeavingForAnotherControlCommits)
{
    plainGrid(6, 6);
    showWindow();
    open(1, 1);
    QTest::keyClicks(txtInput1, "8");
    // Moving the focus by Tab to another control commits once, without RaiseValidate being called.
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(validate->count(), 1);
    EXPECT_EQ(grid->TextMatrix(1, 1), "8");
}

TEST_F(Flex8, ResetDropsAPendingEntry)
{
    plainGrid(6, 6);
    showWindow();
    open(1, 1);
    QTest::keyClicks(txtInput1, "77");
    // Input_Reset(true) drops the typed "77" with no Validate. It closes the editor in mode 0 and
    // gives the focus back to the grid.
    editor->Input_Reset(true);
    EXPECT_EQ(validate->count(), 0);
    EXPECT_EQ(grid->TextMatrix(1, 1), "11");
    EXPECT_FALSE(editorShown());
    EXPECT_EQ(editor->inputMode(), 0);
    EXPECT_TRUE(grid->hasFocus());
}

TEST_F(Flex8, LockedEditorNeverCommits)
{
    plainGrid(6, 6);
    showWindow();
    grid->setFocus();
    grid->Select(2, 2);
    // The editor is reset first, and then the locked open shows it read-only on the current cell
    // (2,2).
    editor->Input_Reset(true);
    editor->Input_TextLocked();
    EXPECT_TRUE(editorShown());
    EXPECT_TRUE(txtInput1->isReadOnly());
    QTest::keyClicks(txtInput1, "4");
    EXPECT_EQ(txtInput1->text(), "22");
    // setText still changes a read-only QLineEdit. Together with RaiseValidate and the focus
    // change below, this checks that no commit path writes the text while the editor is locked.
    txtInput1->setText("4");
    editor->RaiseValidate();
    other->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(validate->count(), 0);
    EXPECT_EQ(grid->TextMatrix(2, 2), "22");
}

TEST_F(Flex8, EditTextOnlyWhileOpen)
{
    plainGrid(6, 6);
    showWindow();
    // While no editor is open, EditText leaves the current cell untouched.
    editor->EditText("9");
    EXPECT_EQ(grid->TextMatrix(grid->Row(), grid->Col()), "11");
    open(2, 2);
    // While the editor is open, EditText writes both the grid and the box with no Validate, and
    // oldText keeps the text from the open.
    editor->EditText("9");
    EXPECT_EQ(grid->TextMatrix(2, 2), "9");
    EXPECT_EQ(txtInput1->text(), "9");
    EXPECT_EQ(validate->count(), 0);
    EXPECT_EQ(editor->oldText(), "22");
}

TEST_F(Flex8, HiddenCellOpensWithoutShowingAndRowModeClosesIt)
{
    plainGrid(6, 6);
    grid->setColHidden(3, true);
    showWindow(560, 400);
    // A cell in a hidden column still enters mode 3, but its frame is not shown.
    open(4, 3);  // a hidden column
    EXPECT_EQ(editor->inputMode(), 3);
    EXPECT_FALSE(editorShown());
    open(4, 2);
    EXPECT_TRUE(editorShown());
    // In listbox selection mode, Input_Text does not open the editor. It closes it, going to mode
    // 0.
    grid->setSelectionMode(qtgrid::flexSelectionListBox);
    editor->Input_Text(&filter);
    EXPECT_EQ(editor->inputMode(), 0);
    EXPECT_FALSE(editorShown());
}

TEST_F(Flex8, MergedCellStartsAtTheFirstCellOfTheRange)
{
    plainGrid(6, 6);
    grid->setMergeCells(qtgrid::flexMergeFree);
    // Row 2 may merge, and (2,2) and (2,3) hold the same text, so they form one merged range that
    // starts at column 2.
    grid->setMergeRow(2, true);
    grid->setTextMatrix(2, 2, "A");
    grid->setTextMatrix(2, 3, "A");
    showWindow();
    open(2, 3);
    EXPECT_EQ(fraInput1->x(), grid->TwipsToPixelsX(grid->CellLeft(2, 2)));
    // The width expected is the grid's CellWidth for (2,3) less one pixel's worth of twips,
    // converted to pixels.
    EXPECT_EQ(fraInput1->width(), grid->TwipsToPixelsX(grid->CellWidth(2, 3) - grid->TwipsPerPixelX()));
}

struct Flex8Scroll : Flex8 {
    void layout(int height)
    {
        gridtest::LayoutStressInput(*grid, false);
        // 32 rows of 300 twips each, rows 0 to 31, make the last row 31. The BottomRow check
        // relies on this.
        for (int r = 0; r < 32; ++r) grid->setRowHeight(r, 300);
        showWindow(360, height);
    }
};

TEST_F(Flex8Scroll, LastRowHiddenBeforeResizeShownAfter)
{
    // At 900 pixels high, every row fits, so row 31 is visible without scrolling.
    layout(900);  // every row fits: the last row is BottomRow
    ASSERT_EQ(grid->BottomRow(), 31);
    zDLFlex8_Vendra fresh;  // never resized
    fresh.setprpFlex(grid);
    // The frame and box are parented to the window, which deletes them with it.
    auto* frame = new QFrame(&window);
    auto* box = new QLineEdit(frame);
    fresh.setprpInputContainer(frame);
    fresh.setprpInputTextBox(box);
    // The fixture's editor is detached from the grid, so only `fresh` reacts to the grid's
    // notifications.
    editor->setprpFlex(nullptr);
    grid->Select(31, 2);
    fresh.Input_Text(&filter);
    EXPECT_TRUE(frame->isVisible());
    // A column width change is a layout notification. A `fresh` that has never been resized hides
    // its frame on it, and the frame only shows again after Resize().
    grid->setColWidth(3, 700);  // a layout notification
    EXPECT_FALSE(frame->isVisible());
    fresh.Resize();
    EXPECT_TRUE(frame->isVisible());
}

TEST_F(Flex8Scroll, ScrolledOutCommitsAndTheEditorComesBack)
{
    layout(260);
    open(3, 2);
    QTest::keyClicks(txtInput1, "6");
    // Putting row 12 at the top scrolls row 3 out of view. This commits the pending "6", hides the
    // editor and moves the focus to the grid, while mode 3 stays.
    grid->setTopRow(12);
    QApplication::processEvents();
    ASSERT_EQ(validate->count(), 1);
    EXPECT_EQ(grid->TextMatrix(3, 2), "6");
    EXPECT_FALSE(editorShown());
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_EQ(editor->inputMode(), 3);
    // When the cell comes back into view, the editor is shown and focused again, with no second
    // Validate.
    grid->setTopRow(2);
    QApplication::processEvents();
    EXPECT_TRUE(editorShown());
    EXPECT_TRUE(editorFocused());
    EXPECT_EQ(validate->count(), 1);
}

TEST_F(Flex8Scroll, ScrollBarDragGoesOnWhileTheFocusMoves)
{
    layout(260);
    open(3, 2);
    QTest::keyClicks(txtInput1, "6");
    QScrollBar* bar = grid->verticalScrollBar();
    // The bar needs room for the drag to move its value, both midway and further on.
    ASSERT_GT(bar->maximum(), bar->minimum() + 5);
    // The press is at mid-width and just below one bar-width from the top, which the test takes to
    // be on the handle, past a square arrow button.
    const QPoint handle(bar->width() / 2, bar->width() + 4);
    QTest::mousePress(bar, Qt::LeftButton, {}, handle);
    // The button is held while the mouse moves in 10-pixel steps. The commit and the focus change
    // happen during these steps.
    for (int dy = 10; dy <= 80; dy += 10) QTest::mouseMove(bar, handle + QPoint(0, dy));
    const int midway = bar->value();
    EXPECT_GT(midway, bar->minimum());
    EXPECT_EQ(validate->count(), 1);  // committed when the cell left the view
    EXPECT_TRUE(grid->hasFocus());
    // After the focus has moved to the grid, a further move must still scroll. The focus change
    // does not end the drag.
    QTest::mouseMove(bar, handle + QPoint(0, 120));
    EXPECT_GT(bar->value(), midway);  // the drag is still on
    QTest::mouseRelease(bar, Qt::LeftButton, {}, handle + QPoint(0, 120));
}

}  // namespace
