// A conversation with the print server: the work runs on a thread of its own
// while the calling thread (the window's) waits through ui::Current().wait,
// which says what is waited for and offers 中止, so the window stays alive.
//
// The worker owns every stop. Each of its links polls the conversation from
// the library's time-out callback (every tenth of a second while a document
// goes out, else at the patience) and ends the library's wait when the
// conversation was given up or when the server gave no sign of life (an
// answer, a piece of a document taken) within the patience. Nothing of the
// worker's links is touched from another thread; the waiting thread only
// gives up, and then returns at once, leaving the worker to stop at its next
// poll.
//
// The library asks for a password through a callback on the thread that
// talks; every thread of the program that may talk to the server has one
// (GuardThread), so the library's console prompt is never used. A
// conversation's callback asks the user on the waiting thread; the time the
// user takes to answer is no silence of the server, for the worker's
// patience and the waiting side's backstop alike.
#pragma once

#include "printing/credentials.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

typedef struct _http_s http_t;

namespace printing {

using Clock = std::chrono::steady_clock;

// How long the print server may stay silent before the program gives up on
// it; tests shorten it.
std::chrono::milliseconds Patience();
void SetPatience(std::chrono::milliseconds patience);

// How a conversation ended for its worker, when it did not end by itself.
enum class Stop { None, Silent, Deadline, Abandoned };

class Conversation {
public:
    explicit Conversation(std::chrono::milliseconds patience);

    // ---- The worker's side.

    // What it waits for from now, in the user's words.
    void Say(std::string status);
    // The server showed it lives.
    void Sign();
    // From the library's time-out callback: true while the worker should go
    // on waiting; false once given up, silent past the patience, or past
    // the deadline. The reason is kept (StoppedBy).
    bool KeepWaiting();
    Stop StoppedBy() const;
    bool Abandoned() const;
    // A wait of its own within the conversation ends at `deadline` too.
    void SetDeadline(Clock::time_point deadline);
    void ClearDeadline();
    // The library's own cancel variable for connects and enumerations; set
    // once the conversation is given up. The library reads it as an int
    // while another thread sets it.
    int* CancelFlag();
    // Asks the user on the waiting thread and waits for the answer. From the
    // question until the worker has the answer the user is answering: no
    // side counts that time as the server's silence, and the answer starts
    // the patience afresh and puts the deadline off by that time. nullopt when the user gave up or the
    // conversation ended.
    std::optional<Credentials> AskPassword(const PasswordQuestion& question);
    // The answer kept for this print command, for a link of this
    // conversation that has not yet been given it (asked again on the same
    // link, the server refused it); it is then one of the answers given here.
    std::optional<Credentials> TakeKeptAnswer(const void* link);
    // The answer kept for this print command, if any.
    std::optional<Credentials> KeptAnswer() const;
    // How many answers were given, and whether the user gave up asking.
    int PasswordsGiven() const;
    bool PasswordRefusedByUser() const;
    // Marks a point after which giving up no longer means nothing happened
    // (the last byte of a document goes out); false when given up already.
    bool MarkCommitted();
    // The server refused what went out (it asked who prints): nothing
    // happened after all.
    void Uncommit();
    bool Committed() const;

    // ---- The waiting side.

    std::string Status() const;
    // How long the server has been silent: nothing while the user answers
    // (from the question until the worker has the answer), which both sides
    // read.
    Clock::duration Silence() const;
    bool Done() const;
    void SetDone();
    void Abandon();
    // A question the worker waits on, taken once.
    std::optional<PasswordQuestion> TakeQuestion();
    // The user's answer; kept for the rest of the print command.
    void Answer(std::optional<Credentials> answer);
    // Called on the worker's thread as a question comes, for a waiting side
    // that is not Converse's wait (it then calls AnswerQuestion).
    void OnQuestion(std::function<void()> notify);
    // Whether a waiting side other than Converse's answers its questions.
    bool HeardElsewhere() const;
    // Waits up to `bound` for the work to end or a question to come; true
    // when one of them came.
    bool WaitQuietly(std::chrono::milliseconds bound);

    const std::chrono::milliseconds patience;

private:
    mutable std::mutex m_;
    std::condition_variable cv_;
    std::string status_;
    Clock::time_point lastSign_ = Clock::now();
    std::optional<Clock::time_point> deadline_;
    bool done_ = false;
    bool abandoned_ = false;
    Stop stop_ = Stop::None;
    bool committed_ = false;
    std::atomic<int> cancel_{0};
    // The password question and its answer.
    std::optional<PasswordQuestion> question_;
    bool questionTaken_ = false;
    bool answered_ = false;
    std::optional<Credentials> answer_;
    int given_ = 0;
    bool refusedByUser_ = false;
    const void* keptOn_ = nullptr;
    // Where the answers of its print command are kept (made within one).
    const std::shared_ptr<AnswerPlace> kept_ = CurrentAnswerPlace();
    std::function<void()> onQuestion_;

    Clock::duration SilenceLocked(Clock::time_point now) const;

    template <typename T>
    T Read(const T& field) const
    {
        std::lock_guard lock(m_);
        return field;
    }
};

// On the waiting side's thread: asks the user the question the worker waits
// on, if any, and hands the answer over.
void AnswerQuestion(Conversation& conversation);

// Where no server can be: nothing can listen under /proc.
inline constexpr const char* kNoPrintServer = "/proc/self/no-print-server";

// The print server the calling thread talks to, whole: its socket, or its
// host and port ("host:port", "[v6]:port"), as cupsSetServer takes it back.
// The library keeps the port apart from the name, and a thread made later
// would take the default port for a bare name.
std::string ServerAsReached();

// Sets the calling thread up for the library: the password callback of the
// conversation (none: every question is refused) and, where `server` is
// given, the print server it talks to.
void GuardThread(Conversation* conversation, const char* server = nullptr);

// Points the calling thread (the window's) at no print server: Qt's print
// support on it finds no printers at once and is used to draw pages only;
// the library on it never prompts.
void KeepQtPrintSupportOffTheServer();

// Runs `work` on a worker while this thread waits: quietly at first, then
// through the user interface's wait with what the worker says and 中止.
// Rethrows the worker's failure. A wait that ends otherwise gives the
// conversation up and throws: PrintCancelled (中止), PrintInterrupted (the
// program ends) or PrintServerSilent (the worker did not stop at its
// patience: a library wait outside its poll). `onGiveUp`, where given, is
// asked first (it learns how the wait ended): it may throw instead, or
// return true when what the work had done by then is its result.
void Converse(const std::shared_ptr<Conversation>& conversation, std::function<void(Conversation&)> work,
              const std::function<bool(Stop)>& onGiveUp = {});

// Starts `work` on a worker of its own and does not wait for it: for what
// fills a window as it comes. The library's password questions go to the
// conversation's OnQuestion where it has one; else nobody is there to
// answer them, and they are refused on that worker.
void StartWorker(const std::shared_ptr<Conversation>& conversation, std::function<void(Conversation&)> work);

template <typename Result, typename Work>
Result Converse(std::string status, Work work)
{
    auto c = std::make_shared<Conversation>(Patience());
    c->Say(std::move(status));
    auto result = std::make_shared<std::optional<Result>>();
    Converse(c, [result, work = std::move(work)](Conversation& talk) mutable { result->emplace(work(talk)); });
    return std::move(**result);
}

// Puts the conversation's poll on a link: the library asks it whenever it
// waited `seconds` for the server. An answer read waits that long at most
// between its header and its body without asking, so links that read
// answers wait long (the patience); a document going out is polled often.
void Bound(http_t* http, Conversation& talk);
void Bound(http_t* http, Conversation& talk, double seconds);

// One link to the print server, bounded in its connect and every wait, and
// polled by the conversation.
class Link {
public:
    explicit Link(Conversation& talk);
    ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    http_t* get() const { return http_; }
    Conversation& talk() const { return talk_; }

private:
    Conversation& talk_;
    http_t* http_ = nullptr;
};

}  // namespace printing
