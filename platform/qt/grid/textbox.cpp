/*
 * Sits in front of a QLineEdit as its event filter. Keys go through onKeyDown and onKeyPress,
 * after which the filter leaves the key to the box, eats it, or inserts a changed character
 * itself. Committed input-method text goes character by character through TypeChar. On focus
 * arrival the box's own handling runs before onGotFocus, and a pending mouse-focus press is held
 * back until its release, so a selection made in onGotFocus survives.
 */
#include "platform/qt/grid/textbox.h"

#include "platform/qt/grid/vbkeys.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace qtgrid {

VbTextBox::VbTextBox(QLineEdit* edit, QObject* parent) : QObject(parent), edit_(edit)
{
    edit_->installEventFilter(this);
}

VbTextBox::~VbTextBox()
{
    if (edit_) edit_->removeEventFilter(this);
}

QString VbTextBox::Text() const { return edit_->text(); }

void VbTextBox::setText(const QString& s) { edit_->setText(s); }

int VbTextBox::SelStart() const { return edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition(); }

void VbTextBox::setSelStart(int pos)
{
    edit_->deselect();
    edit_->setCursorPosition(pos);
}

int VbTextBox::SelLength() const { return edit_->hasSelectedText() ? edit_->selectionLength() : 0; }

void VbTextBox::setSelLength(int n)
{
    // Read first: with the caret at 3 and n = 2, characters 3 and 4 get selected; n of 0 or less
    // leaves just the caret at 3.
    const int s = SelStart();
    if (n <= 0)
        setSelStart(s);
    else
        edit_->setSelection(s, n);
}

QString VbTextBox::SelText() const { return edit_->selectedText(); }

void VbTextBox::setTextLimit(int limit)
{
    // QLineEdit counts characters; a byte limit is never tighter than that.
    // Setting the limit resets the selection, so it is kept by hand.
    const int max = limit > 0 ? limit : 32767;
    if (edit_->maxLength() == max) return;
    const bool sel = edit_->hasSelectedText();
    const int start = edit_->selectionStart(), length = edit_->selectionLength(), cursor = edit_->cursorPosition();
    edit_->setMaxLength(max);
    if (sel)
        edit_->setSelection(start, length);
    else
        edit_->setCursorPosition(cursor);
}

bool VbTextBox::Locked() const { return edit_->isReadOnly(); }

void VbTextBox::setLocked(bool on) { edit_->setReadOnly(on); }

bool VbTextBox::eventFilter(QObject* watched, QEvent* event)
{
    // forwarding_ is set while the filter hands an event to the box itself, so that event passes
    // untouched.
    if (watched != edit_ || forwarding_) return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        focusClick_ = false;
        return keyPress(event);
    case QEvent::InputMethod:
        return inputMethod(event);
    case QEvent::FocusIn: {
        // The box does its own focus work first; ours comes after it.
        forwarding_ = true;
        static_cast<QObject*>(edit_)->event(event);
        forwarding_ = false;
        if (onGotFocus) onGotFocus();
        // The press that gave the focus arrives next; it would put the caret
        // where it fell and drop the selection just made.
        focusClick_ = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason && edit_->hasSelectedText();
        swallowing_ = false;
        // Eaten, so the box does not handle this focus arrival a second time.
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return mouse(event);
    case QEvent::FocusOut: {
        focusClick_ = swallowing_ = false;
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        const bool validates = reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason ||
                               reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason ||
                               reason == Qt::OtherFocusReason;
        // Window deactivation and popup reasons raise no validation; the box still handles the
        // focus loss.
        if (validates && onValidate) onValidate();
        return false;
    }
    default:
        return false;
    }
}

bool VbTextBox::keyPress(QEvent* event)
{
    auto* ke = static_cast<QKeyEvent*>(event);
    int code = VbKeyCode(*ke);
    int shift = VbShiftState(*ke);
    if (code != 0 && onKeyDown) onKeyDown(code, shift);
    const int original = VbKeyAscii(*ke);
    // true eats the event. A key with no character reaches the box only with a non-zero key code,
    // so clearing the code in onKeyDown keeps an arrow from moving the caret.
    if (original == 0) return code == 0;
    int ascii = original;
    if (onKeyPress) onKeyPress(ascii);
    if (ascii == 0) return true;
    // Backspace, Enter and Esc keep the box's own handling unless KeyDown cleared the key.
    if (ascii == vbKeyBack || ascii == vbKeyReturn || ascii == vbKeyEscape) return code == 0;
    // A changed character, e.g. 'a' made 'A' by onKeyPress, is inserted here; an unchanged one
    // with a live key code is left to the box.
    if (ascii != original || code == 0) {
        if (!edit_->isReadOnly()) edit_->insert(QString(QChar(static_cast<char16_t>(ascii))));
        return true;
    }
    return false;
}

bool VbTextBox::mouse(QEvent* event)
{
    const auto* me = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Only the first left press after a mouse focus arrival is held back; any later press
        // reaches the box.
        swallowing_ = focusClick_ && me->button() == Qt::LeftButton;
        focusClick_ = false;
        return swallowing_;
    case QEvent::MouseMove:
        // No drag selection from a press the box never saw.
        return swallowing_ && (me->buttons() & Qt::LeftButton);
    case QEvent::MouseButtonRelease:
        if (!swallowing_ || me->button() != Qt::LeftButton) return false;
        swallowing_ = false;
        return true;
    default:
        focusClick_ = swallowing_ = false;
        return false;
    }
}

void VbTextBox::TypeChar(int code)
{
    int ascii = code;
    if (onKeyPress) onKeyPress(ascii);
    // Enter is never inserted into this single-line box, and a locked box takes no text.
    if (ascii == 0 || ascii == vbKeyReturn || edit_->isReadOnly()) return;
    edit_->insert(QString(QChar(static_cast<char16_t>(ascii))));
}

bool VbTextBox::inputMethod(QEvent* event)
{
    auto* ie = static_cast<QInputMethodEvent*>(event);
    if (ie->commitString().isEmpty()) return false;
    // A committed text arrives as one key press per character, each judged
    // against the text as the ones before it left it.
    const QString commit = ie->commitString();
    for (QChar ch : commit) TypeChar(ch.unicode());
    // The preedit part goes on to the box without the commit, which was already typed above;
    // forwarding_ lets it through the filter.
    QInputMethodEvent rest(ie->preeditString(), ie->attributes());
    forwarding_ = true;
    QCoreApplication::sendEvent(edit_, &rest);
    forwarding_ = false;
    return true;
}

}  // namespace qtgrid
