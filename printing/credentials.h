// Who prints, when the print server asks: the question put to the user, the
// answer that serves one print command (the look at an earlier job and the
// job itself) and is then overwritten, and the `auth-info` a queue that
// passes a name and password on to its printer needs with the job.
#pragma once

#include "platform/ui/ui.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

typedef struct _ipp_s ipp_t;
typedef struct cups_dest_s cups_dest_t;

namespace printing {

class Conversation;

// What the user answers when the server asks who prints; the password is
// overwritten when the answer goes.
using Credentials = ui::PasswordAnswer;

// What a password window is asked to show.
struct PasswordQuestion {
    std::string printer;  // empty: the print server itself
    std::string server;   // where the server is, as the user knows it
    std::string user;     // the name the server was last given
    int tries = 0;        // answers given before in this conversation
};

// The question in the user's words.
ui::PasswordRequest RequestOf(const PasswordQuestion& question);
// Asks the user through the user interface (on the window's thread).
std::optional<Credentials> AskUser(const PasswordQuestion& question);

// Where an answer is kept for the conversations of one print command (the
// look at an earlier job and the job) until the server refuses it. Each
// conversation holds the place of the command it was made in.
class AnswerPlace {
public:
    std::optional<Credentials> Get() const;
    void Keep(const Credentials& answer);
    void Forget();

private:
    mutable std::mutex m_;
    std::optional<Credentials> answer_;
};

// While one lives on a thread, the conversations made on that thread share
// one place for the answer; it is overwritten when this goes (and with the
// last conversation that holds it). Outside one, nothing is kept.
class OnePrintsPassword {
public:
    OnePrintsPassword();
    ~OnePrintsPassword();
    OnePrintsPassword(const OnePrintsPassword&) = delete;
    OnePrintsPassword& operator=(const OnePrintsPassword&) = delete;

private:
    std::shared_ptr<AnswerPlace> place_;
    std::shared_ptr<AnswerPlace> outer_;
};
// The place of the print command under way on this thread; none outside one.
std::shared_ptr<AnswerPlace> CurrentAnswerPlace();

// What a queue wants with each job to pass on to its printer (its
// `auth-info-required`: "username", "password", "domain"); empty where it
// wants nothing or the user's own sign-in (none, negotiate).
std::vector<std::string> AuthInfoRequired(const cups_dest_t& dest);

// For a queue that wants `auth-info`: asks for the name and password
// through the conversation (the kept answer of this print, where there is
// one) and adds them to `request` in the order the queue names them; for
// any other queue it does nothing. Throws PrintCancelled when the user gave
// none. The request holds the values without a copy of its own: they are
// overwritten when this goes, which must be before the request is deleted.
class AuthInfo {
public:
    AuthInfo(Conversation& talk, const cups_dest_t& dest, const std::string& printer, ipp_t* request);
    ~AuthInfo();
    AuthInfo(const AuthInfo&) = delete;
    AuthInfo& operator=(const AuthInfo&) = delete;

private:
    std::vector<std::string> values_;
};

}  // namespace printing
