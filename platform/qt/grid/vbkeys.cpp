/*
 * Translates Qt key events into the key codes, Shift masks and KeyAscii character codes of
 * vbkeys.h. Keys with no mapping give 0, which the text box treats as no KeyDown or no character.
 */
#include "platform/qt/grid/vbkeys.h"

#include <QKeyEvent>

namespace qtgrid {

int VbKeyCodeOf(int k)
{
    // Letters give upper-case codes whatever Shift says: Key_C gives 'A' + 2 = 67.
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return 'A' + (k - Qt::Key_A);
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return '0' + (k - Qt::Key_0);
    // Function keys run on from 112: F3 gives 114.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 112 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace: return vbKeyBack;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return vbKeyTab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vbKeyReturn;
    case Qt::Key_Shift: return vbKeyShift;
    case Qt::Key_Control: return vbKeyControl;
    case Qt::Key_Alt: return vbKeyMenu;
    case Qt::Key_Escape: return vbKeyEscape;
    case Qt::Key_Space: return vbKeySpace;
    case Qt::Key_PageUp: return vbKeyPageUp;
    case Qt::Key_PageDown: return vbKeyPageDown;
    case Qt::Key_End: return vbKeyEnd;
    case Qt::Key_Home: return vbKeyHome;
    case Qt::Key_Left: return vbKeyLeft;
    case Qt::Key_Up: return vbKeyUp;
    case Qt::Key_Right: return vbKeyRight;
    case Qt::Key_Down: return vbKeyDown;
    case Qt::Key_Insert: return vbKeyInsert;
    case Qt::Key_Delete: return vbKeyDelete;
    case Qt::Key_Minus: return 189;
    case Qt::Key_Period: return 190;
    case Qt::Key_Comma: return 188;
    default: return 0;
    }
}

int VbKeyCode(const QKeyEvent& e) { return VbKeyCodeOf(e.key()); }

int VbShiftState(const QKeyEvent& e)
{
    int s = 0;
    const auto m = e.modifiers();
    if (m & Qt::ShiftModifier) s |= vbShiftMask;
    if (m & Qt::ControlModifier) s |= vbCtrlMask;
    if (m & Qt::AltModifier) s |= vbAltMask;
    // Backtab, mapped to the Tab code, always carries the Shift bit, so Shift+Tab gives code 9
    // with shift 1.
    if (e.key() == Qt::Key_Backtab) s |= vbShiftMask;  // Shift+Tab, whatever the platform reports
    return s;
}

int VbKeyAscii(const QKeyEvent& e)
{
    switch (e.key()) {
    case Qt::Key_Backspace: return vbKeyBack;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vbKeyReturn;
    case Qt::Key_Escape: return vbKeyEscape;
    default: break;
    }
    const auto m = e.modifiers();
    // Ctrl+C gives 1 + 2 = 3; with Alt also held, the key falls to the next test and types
    // nothing.
    if ((m & Qt::ControlModifier) && !(m & Qt::AltModifier) && e.key() >= Qt::Key_A && e.key() <= Qt::Key_Z)
        return 1 + (e.key() - Qt::Key_A);
    if (m & (Qt::ControlModifier | Qt::AltModifier)) return 0;
    const QString t = e.text();
    // Text of two UTF-16 units, as a character outside the basic plane gives, types nothing here.
    if (t.size() != 1) return 0;
    const char16_t c = t.at(0).unicode();
    if (c < 0x20 || c == 0x7F) return 0;
    return c;
}

}  // namespace qtgrid
