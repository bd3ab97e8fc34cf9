// The main window's commands: toolbar, menu bar, hot keys and buttons, the
// status bar's mode toggles, the design-condition handlers and the switch
// between steel and SRC projects.
#include "mainwin/frmMain.h"
#include "mainwin/scope_flags.h"

#include "drawing/nm_diagram.h"
#include "drawing/print_out.h"
#include "engine/kv.h"
#include "model/column_check.h"
#include "model/format.h"
#include "model/globals.h"
#include "model/project_file.h"
#include "model/rebar_handover.h"
#include "model/shell.h"
#include "mainwin/flmImmunity.h"
#include "mainwin/frmAbout.h"
#include "mainwin/frmNowLoading.h"
#include "platform/qt/grid/flexgrid.h"
#include "platform/qt/picture_box.h"
#include "platform/text/utf8.h"
#include "platform/text/vb.h"
#include "platform/ui/ui.h"
#include "resources/strings/res_strings.h"
#include "widgets/cIconMenu.h"
#include "widgets/dialog_kit.h"
#include "widgets/zDLCtlProc_Vendra.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include <cmath>
#include <utility>

using namespace model;

namespace {

// Any stored value other than kFalse reads as S mode; optStruc_Click writes kTrue for index 0 and
// kFalse for index 1.
QString Q(const std::string& s) { return QString::fromStdString(s); }

bool SMode() { return gCond.SMode != kFalse; }

// The maker's download page; an address of our own.
constexpr const char* kHomePage = "https://www.example.com/vendra/download/";

// The toolbar: key, caption, tool tip, menu picture id (0: none), checkable;
// a null key is a separator.
struct ToolDef {
    const char* key;
    const char* caption;
    const char* tip;
    // Compared as a decimal string with the tags of the menu images in MenuPicture; 0, or an id
    // that no image carries, leaves the button without an icon.
    int picture;
    bool checkable;
};
// The array's order is the toolbar's order, and each key becomes its action's object name, which
// ToolButton, CurveFlag and tbToolBar_ButtonClick compare as plain strings, so a renamed key must
// be renamed there as well.
constexpr ToolDef kTools[] = {
    {"New", "新規", "新規作成", 1001, false},
    {"Open", "開く", "開く", 1002, false},
    {"Save", "保存", "上書き保存", 1004, false},
    {nullptr, nullptr, nullptr, 0, false},
    {"Print", "印刷", "印刷", 1010, false},
    {nullptr, nullptr, nullptr, 0, false},
    {"AddCol", "追加", "柱追加", 1151, false},
    {"CopyCol", "ｺﾋﾟｰ", "柱コピー", 1152, false},
    {"DelCol", "削除", "柱削除", 1153, false},
    {nullptr, nullptr, nullptr, 0, false},
    {"MoveColLeft", "上", "柱上移動", 1154, false},
    {"MoveColRight", "下", "柱下移動", 1155, false},
    {nullptr, nullptr, nullptr, 0, false},
    {"DispNMLong", "長期", "長期N-M関係の表示", 0, true},
    {"DispNMShort", "短期", "短期N-M関係の表示", 0, true},
    {"DispNMUltimate", "終局", "終局N-M関係の表示", 0, true},
    {nullptr, nullptr, nullptr, 0, false},
    {"DispNMCol", "柱性能", "柱性能の表示", 0, true},
    {nullptr, nullptr, nullptr, 0, false},
    {"DispSI", "SI/従", "SI/従来単位の表示切替え", 0, true},
    {"Rebar", "配筋", "", 0, false},
    {"end", "終了", "終了", 1012, false},
};

// The curve flag a curve key switches: (2) long-term, (1) short-term, (0) ultimate.
int CurveFlag(const QString& key)
{
    if (key == QLatin1String("DispNMLong")) return 2;
    if (key == QLatin1String("DispNMShort")) return 1;
    if (key == QLatin1String("DispNMUltimate")) return 0;
    // Any other key gives -1, which tbToolBar_ButtonClick and RedrawAfterCommand both read as a
    // button that is not a curve.
    return -1;
}

QPixmap MenuPicture(int id)
{
    if (id == 0) return {};
    // The image list is built afresh for every lookup and searched in order, and the first image
    // whose tag equals the id is used.
    const auto images = MakeMenuImages();
    for (int i = 0; i < images->Count(); ++i)
        if (images->Tag(i) == QString::number(id)) return images->Picture(i);
    return {};
}

}  // namespace

// ---- Building ----

void frmMain::BuildCommands()
{
    // Help documents and the web page are opened through this member, and OpenProgramFile takes
    // its bool result as whether the file was shown.
    mOpenUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    // Refusing the terms ends the program: unsaved changes are offered for
    // saving first, as closing the window does.
    mShowImmunity = [this] { flmImmunity::ShowModal(this, [this] { return ConfirmLeavingProject(); }); };
    mShowAbout = [this] { frmAbout::ShowModal(this); };

    // Toolbar.
    tbToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tbToolBar->setIconSize(QSize(16, 16));
    for (const ToolDef& t : kTools) {
        // A null key marks a separator entry; its other fields are not read.
        if (!t.key) {
            tbToolBar->addSeparator();
            continue;
        }
        QAction* a = tbToolBar->addAction(QString::fromUtf8(t.caption));
        a->setObjectName(QString::fromLatin1(t.key));
        // An empty tip, as the rebar button has, leaves the action's default tool tip, which Qt
        // takes from its caption.
        if (*t.tip) a->setToolTip(QString::fromUtf8(t.tip));
        const QPixmap picture = MenuPicture(t.picture);
        if (!picture.isNull()) a->setIcon(QIcon(picture));
        a->setCheckable(t.checkable);
        const QString key = a->objectName();
        // The key is copied into the slot so each click passes its own button's key, and the
        // handler runs inside UserOperation.
        connect(a, &QAction::triggered, this, [this, key] { UserOperation([&] { tbToolBar_ButtonClick(key); }); });
    }
    // Deleting and moving columns start disabled, while adding and copying are usable from the
    // start.
    for (const char* key : {"DelCol", "MoveColLeft", "MoveColRight"}) ToolButton(QString::fromLatin1(key))->setEnabled(false);
    // The three N-M curve buttons share one group whose exclusivity SetCurveButtons sets, off in S
    // and on in SRC; the call below starts them in the S layout.
    curveGroup_ = new QActionGroup(this);
    for (const char* key : {"DispNMLong", "DispNMShort", "DispNMUltimate"})
        curveGroup_->addAction(ToolButton(QString::fromLatin1(key)));
    SetCurveButtons(true);

    // Menus around the Edit and View menus.
    const auto item = [this](QMenu* menu, const char* name, const char* caption, void (frmMain::*handler)()) {
        return AddMenuItem(menu, name, caption, handler);
    };
    // Unlike item, the action calls a std::function member read at click time, so a window handed
    // in after this build is reached without reconnecting, and a click while the member is empty
    // does nothing.
    auto hook = [this](QMenu* menu, const char* name, const char* caption, std::function<void()> frmMain::*member) {
        QAction* a = menu->addAction(QString::fromUtf8(caption));
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, [this, member] {
            UserOperation([&] {
                if (this->*member) (this->*member)();
            });
        });
        return a;
    };
    mnuFile = new QMenu(QStringLiteral("1000"), this);
    mnuFile->setObjectName("mnuFile");
    // File goes in before Edit so it is the first menu in the bar; Tools and Help are appended
    // after the menus already there.
    menuBar()->insertMenu(mnuEdit->menuAction(), mnuFile);
    mnuFileNew = item(mnuFile, "mnuFileNew", "1001", &frmMain::mnuFileNew_Click);
    mnuFileNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuFileOpen = item(mnuFile, "mnuFileOpen", "1002", &frmMain::mnuFileOpen_Click);
    mnuFile->addSeparator();
    mnuFileSave = item(mnuFile, "mnuFileSave", "1004", &frmMain::mnuFileSave_Click);
    mnuFileSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuFileSaveAs = item(mnuFile, "mnuFileSaveAs", "名前を付けて保存(&A)...", &frmMain::mnuFileSaveAs_Click);
    mnuFile->addSeparator();
    // Hook items stay disabled by EnableWaitingCommands until their member is set; the immunity
    // and about members are set at the top of this method, so those two start enabled.
    mnuDevFileOut = hook(mnuFile, "mnuDevFileOut", "1190", &frmMain::mShowDevFileOut);
    mnuFile->addSeparator();
    mnuFileImport = hook(mnuFile, "mnuFileImport", "1269", &frmMain::mImportAnalysisFile);
    mnuFile->addSeparator();
    mnuFilePageSetup = hook(mnuFile, "mnuFilePageSetup", "ﾌﾟﾘﾝﾀ設定(&U)...", &frmMain::mShowPageSetup);
    mnuFilePrint = hook(mnuFile, "mnuFilePrint", "1010", &frmMain::mShowPrintDialog);
    mnuFile->addSeparator();
    mnuFileExit = item(mnuFile, "mnuFileExit", "1012", &frmMain::mnuFileExit_Click);

    mnuTools = menuBar()->addMenu(QStringLiteral("1025"));
    mnuTools->setObjectName("mnuTools");
    mnuToolsOptions = item(mnuTools, "mnuToolsOptions", "ｵﾌﾟｼｮﾝ(&O)...", &frmMain::mnuToolsOptions_Click);

    mnuHelp = menuBar()->addMenu(QStringLiteral("1033"));
    mnuHelp->setObjectName("mnuHelp");
    mnuHelpContents = item(mnuHelp, "mnuHelpContents", "目次(&C)", &frmMain::mnuHelpContents_Click);
    mnuHelpSearchForHelpOn =
        item(mnuHelp, "mnuHelpSearchForHelpOn", "ﾄﾋﾟｯｸの検索(&S)...", &frmMain::mnuHelpSearchForHelpOn_Click);
    mnuHelp->addSeparator();
    mnuHelpJumpToKinou = item(mnuHelp, "mnuHelpJumpToKinou", "機能概要(pdf)の表示(&K)", &frmMain::mnuHelpJumpToKinou_Click);
    mnuHelpJumpToSendan =
        item(mnuHelp, "mnuHelpJumpToSendan", "せん断検討(pdf)の表示(&Q)", &frmMain::mnuHelpJumpToSendan_Click);
    mnuHelp->addSeparator();
    mnuHelpJumpToHomePage =
        item(mnuHelp, "mnuHelpJumpToHomePage", "ホームページへ(&H)", &frmMain::mnuHelpJumpToHomePage_Click);
    mnuHelp->addSeparator();
    mnuHelpImmunity = hook(mnuHelp, "mnuHelpImmunity", "利用規定", &frmMain::mShowImmunity);
    mnuHelpAbout = hook(mnuHelp, "mnuHelpAbout", "ﾊﾞｰｼﾞｮﾝ情報(&A)", &frmMain::mShowAbout);

    // Project details beside the project name.
    cmdBDetail = new QPushButton(QStringLiteral("詳細"), Frame5);
    cmdBDetail->setObjectName("cmdBDetail");
    // The project-name box is placed again together with the new button so that both fit in
    // Frame5.
    Place(cmdBDetail, 1380, 285, 435, 345);
    Place(txtBukken, 120, 300, 1215, 315);
    connect(cmdBDetail, &QPushButton::clicked, this, [this] { UserOperation([this] { cmdBDetail_Click(); }); });

    // Hidden hot keys, seen before the controls.
    auto hotKey = [this](int key, int code) {
        // Each key reaches Form_KeyDown with 6 as the shift value that handler tests, so the
        // numbers here and there must agree.
        auto* s = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | key), this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, [this, code] { UserOperation([&] { Form_KeyDown(code, 6); }); });
    };
    // 66 and 83 are the codes Form_KeyDown tests: Ctrl+Alt+B runs the rebar tool and Ctrl+Alt+S
    // writes the column list as CSV.
    hotKey(Qt::Key_B, 66);
    hotKey(Qt::Key_S, 83);

    for (QLabel* p : sbPanels) p->installEventFilter(this);
    ConnectConditionHandlers();
    // Comes last because it reaches the menu items, the Print button and cmdBDetail made above;
    // called before them, it would find them unset.
    EnableWaitingCommands();
}

QAction* frmMain::ToolButton(const QString& key) const
{
    // Searches the toolbar's actions by object name and gives null for an unknown key; the callers
    // in this file dereference the result at once, so they pass only keys listed in kTools.
    for (QAction* a : tbToolBar->actions())
        if (a->objectName() == key) return a;
    return nullptr;
}

// Commands whose windows come from elsewhere are offered once they are there.
void frmMain::EnableWaitingCommands()
{
    // Each command is enabled exactly while its function member is set, and import also needs S
    // mode; calling this again after a member is installed brings the items up to date.
    mnuDevFileOut->setEnabled(static_cast<bool>(mShowDevFileOut));
    cmdInput->setEnabled(static_cast<bool>(mShowStressInputDialog));
    mnuFileImport->setEnabled(static_cast<bool>(mImportAnalysisFile) && SMode());
    mnuFilePageSetup->setEnabled(static_cast<bool>(mShowPageSetup));
    mnuFilePrint->setEnabled(static_cast<bool>(mShowPrintDialog));
    // The Print button follows the modal print member, while the Print menu item above follows the
    // other one.
    ToolButton(QStringLiteral("Print"))->setEnabled(static_cast<bool>(mShowPrintDialogModal));
    mnuToolsOptions->setEnabled(static_cast<bool>(mShowOptionsDialog));
    cmdBDetail->setEnabled(static_cast<bool>(mShowBukkenDialog));
    mnuHelpImmunity->setEnabled(static_cast<bool>(mShowImmunity));
    mnuHelpAbout->setEnabled(static_cast<bool>(mShowAbout));
}

void frmMain::ConnectConditionHandlers()
{
    auto guarded = [this](void (frmMain::*handler)()) {
        // Runs a member handler inside UserOperation; the handlers take no arguments, so any value
        // the signal carries is dropped.
        return [this, handler] { UserOperation([&] { (this->*handler)(); }); };
    };
    // textChanged fires on every keystroke and also on setText, feeding the _Change handlers; the
    // editingFinished slots below commit the entry and may recheck.
    connect(txtGamma, &QLineEdit::textChanged, this, guarded(&frmMain::txtGamma_Change));
    connect(txtAlpha1, &QLineEdit::textChanged, this, guarded(&frmMain::txtAlpha1_Change));
    connect(txtAlpha2, &QLineEdit::textChanged, this, guarded(&frmMain::txtAlpha2_Change));
    connect(txtGamma, &QLineEdit::editingFinished, this, [this] {
        // Gamma writes both GammaX and GammaY through the twin pointer, while the α factors have
        // none; the name given is used in the range warning.
        UserOperation([this] { EndFactorEntry(txtGamma, gammaEntry_, gCond.GammaX, &gCond.GammaY, "γ"); });
    });
    connect(txtAlpha1, &QLineEdit::editingFinished, this, [this] {
        UserOperation([this] { EndFactorEntry(txtAlpha1, alpha1Entry_, gCond.Alpha1, nullptr, "α1"); });
    });
    connect(txtAlpha2, &QLineEdit::editingFinished, this, [this] {
        UserOperation([this] { EndFactorEntry(txtAlpha2, alpha2Entry_, gCond.Alpha2, nullptr, "α2"); });
    });
    connect(txtBukken, &QLineEdit::textChanged, this, guarded(&frmMain::txtBukken_Change));
    connect(txtColName, &QLineEdit::textChanged, this, guarded(&frmMain::txtColName_Change));
    connect(chkSymmetry, &QCheckBox::toggled, this, guarded(&frmMain::chkSymmetry_Click));
    connect(cmbSCondition, &QComboBox::currentIndexChanged, this, [this](int index) {
        // currentIndexChanged reports -1 when the box is emptied, which is not a user's choice and
        // is skipped.
        if (index >= 0) UserOperation([this] { cmbSCondition_Click(); });
    });
    for (int i = 0; i < 3; ++i)
        connect(optCalcShortMode[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) UserOperation([this, i] { optCalcShortMode_Click(i); });
        });
    for (int i = 0; i < 2; ++i)
        connect(optStruc[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) UserOperation([this, i] { optStruc_Click(i); });
        });
    // The whole text is selected on entry, also after a click placed the caret.
    for (QLineEdit* box : {txtGamma, txtAlpha1, txtAlpha2, txtBukken, txtColName}) box->installEventFilter(this);
}

model::ProjectCommands& frmMain::Commands()
{
    // Made on first use and kept, so every later call reaches the same object, which is given this
    // window.
    if (!commands_) commands_ = std::make_unique<ProjectCommands>(*this);
    return *commands_;
}

// ---- Status bar ----

void frmMain::sbStatusBar_PanelClick(int Panel)
{
    // Only a click on panel 1 while the snow condition is 2, the index ShowSnowFactors treats as
    // heavy snow, shows the two resource texts; every other click does nothing.
    if (Panel != 1 || gCond.SCondition != 2) return;
    ui::Current().message(LoadResString(1298).toStdString(), LoadResString(1299).toStdString(),
                          ui::MessageKind::Information);
}

void frmMain::sbStatusBar_PanelDblClick(int Panel)
{
    QCoreApplication::processEvents();
    if (Panel == 2) {
        // Panel 2 toggles the short-term calculation mode and panel 3 the ultimate one: any
        // nonzero mode becomes 0 and 0 becomes 1, so a mode of 2 also turns to 0.
        setCalcMode(1, gCond.ShortCalcMode != 0 ? 0 : 1, 999);
        gDataChanged = true;
    } else if (Panel == 3) {
        setCalcMode(0, gCond.UltCalcMode != 0 ? 0 : 1, 999);
        gDataChanged = true;
    }
    // The mode gives every column other design stresses, verdicts and zones.
    if (Panel == 2 || Panel == 3) RecheckForFactors();
    // The view refresh runs after a double click on any panel, not only on the two mode panels.
    grdView1_RowColChange();
}

// ---- Design conditions ----

// The factors take only numbers a saved project opens with again.
void frmMain::txtGamma_Change()
{
    // Runs on every keystroke and setText; gammaEntry_ decides whether the text is taken into
    // GammaX and GammaY, and only a reported change marks the project changed; the α handlers
    // follow the same pattern for one value each.
    if (gammaEntry_.changed(txtGamma->text(), gCond.GammaX, &gCond.GammaY)) gDataChanged = true;
}

void frmMain::txtAlpha1_Change()
{
    if (alpha1Entry_.changed(txtAlpha1->text(), gCond.Alpha1, nullptr)) gDataChanged = true;
}

void frmMain::txtAlpha2_Change()
{
    if (alpha2Entry_.changed(txtAlpha2->text(), gCond.Alpha2, nullptr)) gDataChanged = true;
}

void frmMain::EndFactorEntry(QLineEdit* box, FactorEntry& entry, double& value, double* twin, const char* name)
{
    // Read before finished, which may replace it; with no earlier value, or the same value, an
    // accepted entry ends without a recheck, so leaving a box unchanged costs nothing.
    const std::optional<double> before = entry.before();
    if (entry.finished(box->text(), value, twin)) {
        if (!before || *before == value) return;
        // The box shows what the check now uses.
        if (box->text() != FactorText(value)) box->setText(FactorText(value));
        RecheckForFactors();
        return;
    }
    // Shown before the message, whose window takes the focus and ends the entry again.
    box->setText(FactorText(value));
    // Reached when the text is refused: the value in use is put back first, and the warning names
    // the factor through DesignFactorRangeText.
    ui::Current().message(DesignFactorRangeText(name), "注意", ui::MessageKind::Warning);
}

// A committed factor (or snow handling, or calculation mode) changes the
// design stresses of every column: the list's verdicts and zones and the
// current column are checked again, as after a route change.
// The result rows wait for the refresh button while automatic refresh is off.
void frmMain::RecheckForFactors()
{
    RefillColumnList();
    msub_ShowCurrentColumn();
}

void frmMain::chkSymmetry_Click()
{
    const int16_t value = chkSymmetry->isChecked() ? kTrue : kFalse;
    // The one box sets the symmetry of both axes.
    gCond.SymmetryX = gCond.SymmetryY = value;
    // A display that set the box goes on showing the project itself.
    if (mblnShowingProject) return;
    msub_ShowCurrentColumnQuiet();
    msub_ShowProject();
    gDataChanged = true;
}

void frmMain::cmbSCondition_Click()
{
    // The index itself is the stored condition; 2 is the one treated as heavy snow.
    const int index = cmbSCondition->currentIndex();
    const bool changed = gCond.SCondition != index;
    gCond.SCondition = static_cast<int16_t>(index);
    // The α boxes and the caution follow the index even while mblnShowingProject is raised, so a
    // loaded condition displays as stored; only a user's change goes on to mark the data changed.
    ShowSnowFactors(index == 2);
    if (mblnShowingProject) return;
    // Picking the index already stored refreshes only the current column.
    if (!changed) {
        msub_ShowCurrentColumn();
        return;
    }
    gDataChanged = true;
    // Heavy snow gives every column other design stresses, verdicts and zones.
    RecheckForFactors();
}

void frmMain::optCalcShortMode_Click(int Index)
{
    // The radio index is stored directly as gShortLoadKind, so the order of optCalcShortMode must
    // match the kinds' numbering.
    gShortLoadKind = static_cast<int16_t>(Index);
    if (mblnShowingProject) return;
    msub_ShowCurrentColumnQuiet();
    // RaisedFlag keeps mblnSkipRouteSync raised only until this method returns, so the project
    // redisplay below runs with it up, and it is lowered even if that redisplay throws.
    const RaisedFlag skip(mblnSkipRouteSync);
    msub_ShowProject();
}

void frmMain::txtBukken_Change()
{
    // The box's text is cut to the stored field's size, so Bukken holds what the project file can
    // keep.
    gCond.Bukken = dlgkit::TakeStoredText(txtBukken, gCond.Bukken.size());
    gDataChanged = true;
}

void frmMain::txtColName_Change()
{
    // Without a current column in 1..ColCount, for example in a project with no columns, the typed
    // name is stored nowhere.
    if (gCurCol < 1 || gCurCol > gCond.ColCount) return;
    // The name as the project file holds it, so that the list, the rebar
    // record and a fresh open all show the same name.
    const std::string t = dlgkit::TakeStoredText(txtColName, gColumns(gCurCol).ColName.size());
    // The list's row number is the column number, and its column 1 shows the name.
    grdList->setTextMatrix(gCurCol, 1, Q(t));
    gColumns(gCurCol).ColName = t;
    // The record carries the name as the column stores it.
    RenameColumnRebar(gCurCol, gColumns(gCurCol).ColName.value());
    gDataChanged = true;
}

// ---- Structure switch ----

void frmMain::optStruc_Click(int Index)
{
    // These run on every call, including the re-entrant one absorbed below, so the display is
    // reset whatever follows.
    gDispMode = 0;
    mnuDispNMX_Click();
    // Putting the old button back in the Cancel branch checks it and so calls this method again
    // while the flag is up; that call lowers the flag and returns. Example: with unsaved data,
    // clicking SRC and answering Cancel checks optStruc[0], and optStruc_Click(0) ends here,
    // leaving the project alone.
    if (mblnSettingStructure) {
        mblnSettingStructure = false;
        return;
    }
    // Lowered at the latest when the switch ends, also when it fails.
    const RaisedFlag setting(mblnSettingStructure);
    if (gDataChanged) {
        // The file name is compared case-insensitively with untitled.kud to choose between asking
        // to register and asking to overwrite.
        const bool untitled = vb::LCase(gFileName) == "untitled.kud";
        const std::string text =
            std::string("データが変更されています。\r") + (untitled ? "登録しますか？" : "上書きしますか？");
        const ui::Answer a = ui::Current().question(text, "確認", ui::Buttons::YesNoCancel);
        bool keep = a == ui::Answer::Cancel;
        if (a == ui::Answer::Yes) {
            Commands().msub_SaveProject();
            // A save that wrote nothing keeps the project as a Cancel does.
            keep = gDataChanged;
        }
        if (keep) {
            optStruc[SMode() ? 0 : 1]->setChecked(true);
            mblnSettingStructure = false;
            return;
        }
    }
    // The old project is now saved or given up, so the flag is cleared before the new project is
    // made.
    gDataChanged = false;
    // During loading, or if this button is no longer checked, the mode and Fc of the current and
    // default conditions are left as they are.
    if (!mblnLoading && optStruc[Index]->isChecked()) {
        // The default strength follows the unit shown: S gives 21 in SI and 210 otherwise, SRC 24
        // or 240, the same factor of 10 that SwitchUnits applies.
        const double fc = Index == 0 ? (gSIDisp ? 21 : 210) : (gSIDisp ? 24 : 240);
        // Writing the default conditions too makes later new projects start in the chosen
        // structure.
        gCond.SMode = gCondDefault.SMode = Index == 0 ? kTrue : kFalse;
        gCond.Fc = gCondDefault.Fc = fc;
    }
    const bool sMode = SMode();
    // The curve buttons are set for the mode before the new project is made, and the route box
    // after it.
    SetCurveButtons(sMode);
    Commands().msub_NewProject();
    set_cmbDRoot();
    mblnSettingStructure = false;
    mnuFileImport->setEnabled(sMode && static_cast<bool>(mImportAnalysisFile));
    ShowGammaForRoute(sMode);
    // Cleared again last, so the fresh project starts unchanged whatever the steps above marked.
    gDataChanged = false;
}

// The gamma box follows the route in S (kept for other codes); SRC has none.
void frmMain::ShowGammaForRoute(bool sMode)
{
    if (sMode) {
        // Routes 2 and 12 show the gamma box with its label, and routes 3 and 11 hide both; any
        // other route leaves them as they were.
        if (gCond.DesignRootX == 2 || gCond.DesignRootX == 12) {
            Label2->show();
            txtGamma->show();
        } else if (gCond.DesignRootX == 3 || gCond.DesignRootX == 11) {
            Label2->hide();
            txtGamma->hide();
        }
    } else {
        txtGamma->hide();
    }
    // The route box is shown in both structures.
    cmbDRoot->show();
}

// The snow factors are entered only for heavy snow, which also shows its
// caution in the status bar.
void frmMain::ShowSnowFactors(bool heavy)
{
    // The two α boxes and their labels are enabled only for heavy snow.
    for (QWidget* c : std::initializer_list<QWidget*>{txtAlpha1, txtAlpha2, Label1, Label4}) c->setEnabled(heavy);
    // Panel 0 carries the caution text and is emptied for any other condition.
    sbPanels[0]->setText(heavy ? LoadResString(1297) : QString());
}

// The curve buttons: independent in S, one at a time in SRC; short-term and
// (in S) ultimate shown.
void frmMain::SetCurveButtons(bool sMode)
{
    // Exclusive only in SRC, where one curve is shown at a time.
    curveGroup_->setExclusive(!sMode);
    ToolButton(QStringLiteral("DispNMLong"))->setChecked(false);
    ToolButton(QStringLiteral("DispNMShort"))->setChecked(true);
    ToolButton(QStringLiteral("DispNMUltimate"))->setChecked(sMode);
    // The flags use CurveFlag's numbering (0 ultimate, 1 short-term, 2 long-term) and match the
    // checks set just above.
    gNMCurveShow(0) = sMode;
    gNMCurveShow(1) = true;
    gNMCurveShow(2) = false;
}

// ---- Toolbar ----

void frmMain::tbToolBar_ButtonClick(const QString& key)
{
    if (key == QLatin1String("New")) {
        mnuFileNew_Click();
    } else if (key == QLatin1String("Open")) {
        mnuFileOpen_Click();
    } else if (key == QLatin1String("Save")) {
        mnuFileSave_Click();
    } else if (key == QLatin1String("Print")) {
        // Nothing is printed over results that could not be brought up to date.
        if (!gAutoRefresh && !UserOperation([this] { cmdFlgReflesh_Click(); })) return;
        if (mShowPrintDialogModal) mShowPrintDialogModal();
        QCoreApplication::processEvents();
        // The print branch returns before the redraw, as closing and the rebar tool do below.
        return;
    } else if (key == QLatin1String("AddCol") || key == QLatin1String("CopyCol") || key == QLatin1String("DelCol") ||
               key == QLatin1String("MoveColLeft") || key == QLatin1String("MoveColRight")) {
        if (key == QLatin1String("AddCol")) msub_AddColumn(0);
        if (key == QLatin1String("CopyCol")) msub_AddColumn(1);
        if (key == QLatin1String("DelCol")) msub_DeleteColumn();
        if (key == QLatin1String("MoveColLeft")) msub_MoveColumn(0);
        if (key == QLatin1String("MoveColRight")) msub_MoveColumn(1);
        // Keeps the list's current cell in view after columns were added, removed or moved.
        grdList->ShowCell(grdList->Row(), grdList->Col());
    } else if (const int flag = CurveFlag(key); flag >= 0) {
        if (SMode()) {
            // In S each curve button switches its own flag from its checked state, so any mix of
            // curves can be shown.
            gNMCurveShow(flag) = ToolButton(key)->isChecked();
        } else {
            // In SRC only the pressed curve's flag is set, whatever the button's own state.
            for (int f = 0; f <= 2; ++f) gNMCurveShow(f) = f == flag;
            // The group knows only its last checked button: set all three.
            for (QAction* a : curveGroup_->actions()) a->setChecked(a->objectName() == key);
        }
    } else if (key == QLatin1String("DispNMCol")) {
        // Flag 3 is the column performance display; it lies outside the 0 to 2 range in which
        // RedrawAfterCommand requires at least one curve.
        gNMCurveShow(3) = ToolButton(key)->isChecked();
    } else if (key == QLatin1String("DispSI")) {
        SwitchUnits(ToolButton(key)->isChecked());
    } else if (key == QLatin1String("end")) {
        close();
        return;
    } else if (key == QLatin1String("Rebar")) {
        msub_RunFendralTool();
        return;
    }
    // All other branches, the file commands and column edits among them, end with a redraw.
    RedrawAfterCommand(key);
}

void frmMain::RedrawAfterCommand(const QString& key)
{
    // At least one of the three curves must stay shown: if any flag is set, the current N-M
    // diagram is drawn and nothing else happens.
    for (int f = 0; f <= 2; ++f) {
        if (gNMCurveShow(f)) {
            DrawCurrentNM();
            return;
        }
    }
    // With all three off the user is warned, and a curve key has its button checked and its flag
    // set again. Example: in S with only short-term shown, unchecking it clears flag 1, and this
    // puts the button and flag 1 back; for another key, such as DispNMCol, only the warning is
    // given.
    ui::Current().message("全ての応力状態のN-M関係を非表示にできません。", "注意", ui::MessageKind::Warning);
    const int flag = CurveFlag(key);
    if (flag >= 0) {
        ToolButton(key)->setChecked(true);
        gNMCurveShow(flag) = true;
    }
}

void frmMain::SwitchUnits(bool si)
{
    // Nothing is converted when the unit does not change, so repeated clicks cannot scale the
    // strengths twice.
    if (si == gSIDisp) return;
    gSIDisp = si;
    // Outside SI the factor is 1.0; in SI it is the project's GFactor.
    gUnitFactor = si ? gCond.GFactor : 1.0;
    kv::KV& kv = *gKv;
    kv.setSIFlag(gSIDisp);
    // Strengths are held in the shown unit; the switch uses the factor 10.
    const auto convert = [si](double& v) { v = si ? v / 10 : v * 10; };
    for (long i = 1; i <= gCond.ColCount; ++i) {
        convert(gColumns(i).Fc);
        convert(gColumns(i).SlabFc);
    }
    // The project's and the templates' defaults follow, so that a column or
    // project made later is in the shown unit too.
    convert(gCond.Fc);
    convert(gCondDefault.Fc);
    for (ColumnDataTbl* t : {&gColumnDefault, &gColumnDefaultSrc}) {
        convert(t->Fc);
        convert(t->SlabFc);
    }
    // The Fc upper limit is held in the shown unit as well.
    convert(gFcUpperLimit);
    // The engine is given the current column's strengths after their conversion.
    kv.setFc(gColumns(gCurCol).Fc);
    kv.setSlabFc(gColumns(gCurCol).SlabFc);
    kv.setSIFlag(gSIDisp);
    msub_ShowColumnDetail();
    FillCurrentColumnTables();
    // Column 6 of the list shows each column's Fc as trimmed text in the new unit.
    for (int i = 1; i <= gCond.ColCount; ++i) grdList->setTextMatrix(i, 6, Q(vb::Trim(vb::Str(gColumns(i).Fc))));
}

void frmMain::showLoading(bool on)
{
    if (on)
        ShowNowLoading(this);
    else
        HideNowLoading();
}

// ---- Hot keys, file commands, buttons ----

void frmMain::Form_KeyDown(int KeyCode, int Shift)
{
    // Only the value 6 that the hidden hot keys pass is handled; 83 writes the column list as CSV
    // and 66 runs the rebar tool.
    if (Shift != 6) return;
    if (KeyCode == 83) Commands().msub_WriteColumnListCsv();
    if (KeyCode == 66) msub_RunFendralTool();
}

void frmMain::mnuFileNew_Click() { Commands().msub_NewProject(); }
void frmMain::mnuFileOpen_Click() { Commands().msub_OpenProject(); }
void frmMain::mnuFileSave_Click() { Commands().msub_SaveProject(); }
void frmMain::mnuFileSaveAs_Click() { Commands().msub_SaveProjectAs(); }

void frmMain::mnuToolsOptions_Click()
{
    // Without an options dialog nothing happens, not even the relayout.
    if (!mShowOptionsDialog) return;
    mShowOptionsDialog();
    // After the dialog the window is laid out again and the view refreshed.
    Form_Resize();
    grdView1_RowColChange();
}

void frmMain::cmdBDetail_Click()
{
    if (!mShowBukkenDialog) return;
    mShowBukkenDialog();
    // setText fires textChanged when the text differs, so txtBukken_Change stores it back and
    // marks the project changed.
    txtBukken->setText(Q(vb::Trim(gCond.Bukken.value())));
}

void frmMain::msub_RunFendralTool()
{
    zDLShell shell;
    // With no runner installed, a local zDLShell serves for this one call.
    IProcessRunner& runner = mProcessRunner ? *mProcessRunner : shell;
    // Only an Updated result from the tool marks the project changed.
    if (RunFendralTool(programFolder, runner) == FendralToolResult::Updated) gDataChanged = true;
}

// ---- Help, documents, web page ----

void frmMain::OpenProgramFile(const char* name, bool reportFailure)
{
    // The file is looked for in the program folder, joined with a forward slash.
    const QString path = QString::fromStdString(programFolder) + QLatin1Char('/') + QString::fromLatin1(name);
    // A file that does not exist is never handed to mOpenUrl.
    const bool opened = QFileInfo::exists(path) && mOpenUrl(QUrl::fromLocalFile(path));
    if (opened || !reportFailure) return;
    // Existence is checked again to tell a missing file from one whose viewer could not be
    // started; the message ends with the full path.
    const std::string why = QFileInfo::exists(path) ? "表示するプログラムを起動できませんでした。"
                                                    : "ファイルが見つかりません。";
    ui::Current().message(why + "\r\n" + path.toStdString(), kAppTitle, ui::MessageKind::Critical);
}

// Both help commands open the same help file and report failures, while the two PDF documents fail
// without a message.
void frmMain::mnuHelpContents_Click() { OpenProgramFile("Kolvan.chm", true); }
void frmMain::mnuHelpSearchForHelpOn_Click() { OpenProgramFile("Kolvan.chm", true); }
void frmMain::mnuHelpJumpToKinou_Click() { OpenProgramFile("okv_soft_05.pdf", false); }
void frmMain::mnuHelpJumpToSendan_Click() { OpenProgramFile("shear_01.pdf", false); }

void frmMain::mnuHelpJumpToHomePage_Click()
{
    // The wait cursor covers the hand-off to the browser and is restored whatever mOpenUrl
    // returns.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    mOpenUrl(QUrl(QString::fromLatin1(kHomePage)));
    QApplication::restoreOverrideCursor();
}
