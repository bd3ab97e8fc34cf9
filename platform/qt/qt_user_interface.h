// The program's user interface on Qt widgets: message boxes, file dialogs and
// a modal wait.
#pragma once

#include "platform/ui/ui.h"

#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace ui {

// The title of a box that is given none.
extern const char* const kProgramTitle;

// "caption|pattern|caption|pattern" (patterns joined by ';') as Qt name
// filters "caption (pattern pattern)"; a caption without a pattern is left out.
QStringList NameFiltersFromPairs(const std::string& filter);

class QtUserInterface final : public UserInterface {
public:
    // owner: the window the boxes belong to while none of the program's is
    // active; they stand over the active one.
    explicit QtUserInterface(QWidget* owner = nullptr);
    ~QtUserInterface() override;
    void setOwner(QWidget* owner) { owner_ = owner; }
    // Boxes that return at once (messageAbout, messageSeen) wait from now on
    // until the owner is shown with nothing over it that the start put
    // there (the terms of use), then stand over it; one that a later word
    // about its thing overtakes meanwhile is never shown.
    void holdBoxesUntilOwnerFree();
    // Tests drive Qt's own file dialog; the program takes the platform's.
    void setNativeFileDialogs(bool on) { nativeFileDialogs_ = on; }

    void message(const std::string& text, const std::string& title, MessageKind kind) override;
    // A box about a job closes once a later word or box about the job
    // comes: the word that it printed is then the only thing about it.
    // It opens its box and returns at once: a wait or a print underway goes
    // on under it. A thing an open question has a paragraph about is told
    // there instead, in no box of its own.
    void messageAbout(const std::string& about, const std::string& text, const std::string& title,
                      MessageKind kind) override;
    // The same; `seen` runs once the user closed the box (OK, Escape, the
    // window's close button), or answered the question that took the text;
    // not where a later word about the thing closed it, nor where the
    // program closed it or never showed it as it ended.
    void messageSeen(const std::string& about, const std::string& text, const std::string& title, MessageKind kind,
                     std::function<void()> seen) override;
    Answer question(const std::string& text, const std::string& title, Buttons buttons,
                    std::optional<Answer> defaultButton = std::nullopt) override;
    // The open question's paragraph about a job takes the text of a later
    // word or box about it.
    Answer questionAbout(const std::vector<AboutPart>& parts, const std::string& title, Buttons buttons,
                         std::optional<Answer> defaultButton = std::nullopt) override;
    void retellAbout(const std::string& about, const std::string& text) override;
    std::optional<std::string> chooseFile(const FileRequest& request) override;
    // In the status bar of the program's main window and, where the user
    // works in another window of the program that has a place for words
    // ("noticeWord", dlgkit::WordPlace), there as well, at once. Words that
    // come within kWordSeenMs of each other are shown together, the newest
    // first; a word about a job (noticeAbout) takes the place of the one
    // about it shown before, and an empty one takes that away.
    void notice(const std::string& text) override;
    void noticeAbout(const std::string& about, const std::string& text) override;
    static constexpr int kWordSeenMs = 5000;
    // The password window ("passwordDialog"), modal over the active window.
    std::optional<PasswordAnswer> askPassword(const PasswordRequest& request) override;
    void waitUntil(const std::function<bool()>& finished, int intervalMs) override;
    // The wait window: what is waited for, a busy bar and, where the wait may
    // be given up, 中止 (also Escape). Its objects: "waitWindow",
    // "waitStatus", "cmdAbort".
    WaitEnd wait(const WaitRequest& request) override;

private:
    struct Words;
    QWidget* owner() const;
    void showWord(const QString& text);
    void showBox(const std::string& text, const std::string& title, MessageKind kind);
    // A box that returns at once, over the window the user works in.
    void openBox(const QString& about, const std::string& text, const std::string& title, MessageKind kind,
                 std::function<void()> seen);
    // An open question's paragraph about `about` now says `text`; whether
    // one has such a paragraph. `seen` runs once that question is answered.
    bool retell(const QString& about, const std::string& text, std::function<void()> seen = {});

    // Whether a box that returns at once waits now (holdBoxesUntilOwnerFree).
    bool holding();
    // Shows a box made by openBox over the window the user works in.
    void showOpenBox(QMessageBox& box);

    QPointer<QWidget> owner_;
    bool holdForOwner_ = false;
    // Boxes made while holding(), in the order they came.
    std::vector<QPointer<QMessageBox>> held_;
    std::unique_ptr<QTimer> heldTimer_;
    bool nativeFileDialogs_ = true;
    std::unique_ptr<Words> words_;
    int waits_ = 0;  // waits running now, one inside another
    // False once this is gone: a box still open then tells no one.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ui
