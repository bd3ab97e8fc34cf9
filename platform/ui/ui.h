// How the model reaches the user: messages, questions, file choice and
// waiting for another program. The program implements it with Qt widgets;
// tests implement it with scripted answers. No GUI library is used here.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ui {

enum class MessageKind { Information, Warning, Critical, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

// One open or save dialog. Filter pairs are "caption|pattern|caption|pattern".
struct FileRequest {
    bool save = false;
    std::string title;
    std::string initDir;
    std::string filter;
    std::string defaultExt;
    std::string fileName;
};

// How a wait ended.
enum class WaitEnd {
    Finished,   // finished() came true
    Cancelled,  // the user pressed 中止
    Ended,      // the program is ending (its event loop was told to stop)
};

// A wait the user sees: what it waits for, and whether it may be given up.
struct WaitRequest {
    std::function<bool()> finished;
    // What is waited for, in the user's words, asked again at every poll;
    // none or empty: nothing is said.
    std::function<std::string()> status;
    // The wait offers 中止, which ends it before finished().
    bool cancellable = false;
    int intervalMs = 50;
};

// A paragraph of a question, about one thing (a print job, by its
// identity), or about none where `about` is empty.
struct AboutPart {
    std::string about;
    std::string text;
};

// A question's paragraphs, a blank line between each two.
std::string JoinedParts(const std::vector<AboutPart>& parts);

// A question for a user name and password, in the user's words.
struct PasswordRequest {
    std::string title;
    std::string text;
    std::string user;  // the name offered first
};

// Overwrites a secret's characters in memory before it is let go.
void Wipe(std::string& secret);

// What the user answered; the password is overwritten when the answer goes
// (copies and moves leave none behind).
struct PasswordAnswer {
    std::string user;
    std::string password;

    PasswordAnswer() = default;
    PasswordAnswer(std::string u, std::string p) : user(std::move(u)), password(std::move(p)) {}
    PasswordAnswer(const PasswordAnswer& o) : user(o.user), password(o.password) {}
    PasswordAnswer(PasswordAnswer&& o) noexcept : user(std::move(o.user)), password(o.password) { Wipe(o.password); }
    PasswordAnswer& operator=(const PasswordAnswer& o);
    PasswordAnswer& operator=(PasswordAnswer&& o) noexcept;
    ~PasswordAnswer() { Wipe(password); }
};

class UserInterface {
public:
    virtual ~UserInterface() = default;

    virtual void message(const std::string& text, const std::string& title, MessageKind kind) = 0;
    // defaultButton: the button that Enter presses; none given means the
    // first one. Only a button the user pressed (Escape and the window's
    // close button being the one Escape presses) is an answer: a question
    // closed otherwise (the program ends) answers Cancel, whatever its
    // buttons, and the caller leaves everything as it was.
    virtual Answer question(const std::string& text, const std::string& title, Buttons buttons,
                            std::optional<Answer> defaultButton = std::nullopt) = 0;
    // The chosen full path; nullopt when the user cancels.
    virtual std::optional<std::string> chooseFile(const FileRequest& request) = 0;
    // A short word the user reads without answering it (what became of a
    // print). The default writes it to standard error.
    virtual void notice(const std::string& text);
    // The same about one thing (a print job, by its identity): the word
    // takes the place of an earlier one about it that is still shown, and
    // an empty text takes that one away (a box tells of it now). The
    // default tells a text that is not empty through notice.
    virtual void noticeAbout(const std::string& about, const std::string& text);
    // A box about one thing (a print job, by its identity): it takes the
    // word about it away, and closes once a later word or box about that
    // thing comes (the job ended). The default takes the word away and
    // shows the box through message.
    virtual void messageAbout(const std::string& about, const std::string& text, const std::string& title,
                              MessageKind kind);
    // The same for a word the user must have seen (a job told not printed
    // that printed after all): `seen` runs on the window's thread once the
    // user has read it, the box closed by the user or, where an open
    // question's paragraph about that thing takes the text instead, that
    // question answered; never where the program ends first. The default
    // shows it through messageAbout, then calls `seen`.
    virtual void messageSeen(const std::string& about, const std::string& text, const std::string& title,
                             MessageKind kind, std::function<void()> seen);
    // A question whose paragraphs are about things (print jobs): while it
    // is open, a later word or box about one of them takes the place of its
    // paragraph (the job ended: the question says so), the buttons and the
    // default staying. The default asks question() with the joined text.
    virtual Answer questionAbout(const std::vector<AboutPart>& parts, const std::string& title, Buttons buttons,
                                 std::optional<Answer> defaultButton = std::nullopt);
    // An open question's paragraph about one thing now says `text`, and
    // nothing else is told (what became of a job that someone else tells
    // of, or nobody). The default does nothing: its question is not open.
    virtual void retellAbout(const std::string& about, const std::string& text);
    // Asks for a user name and password; nullopt when the user gives up
    // (中止). The default asks nobody and gives up.
    virtual std::optional<PasswordAnswer> askPassword(const PasswordRequest& request);

    // Returns once finished() is true, asking it at once and then every
    // intervalMs; meanwhile the user cannot work in the program. The default
    // blocks the calling thread between the polls.
    virtual void waitUntil(const std::function<bool()>& finished, int intervalMs);
    // The same with what the wait is for and, where it may be given up, a
    // way to give it up. The default waits through waitUntil and says
    // nothing; it ends early only where waitUntil does.
    virtual WaitEnd wait(const WaitRequest& request);
};

// The interface in use. Before one is set, a plain one is used that writes
// messages to stderr, answers Cancel (no answer), chooses no file and blocks
// while it waits.
UserInterface& Current();
// nullptr goes back to the plain one. The caller keeps ownership.
void SetCurrent(UserInterface* ui);

}  // namespace ui
