/*
 * Gives UserInterface's default behaviours, which write to standard error and block between polls,
 * and a process-wide current interface. The "about" variants lead into the plain calls:
 * messageAbout clears the word through noticeAbout and then calls message, messageSeen calls
 * messageAbout and then `seen`, and questionAbout joins its paragraphs for question.
 * PasswordAnswer wipes the old password before taking a new one. Current falls back to a plain
 * stderr implementation while none is set.
 */
#include "platform/ui/ui.h"

#include <string.h>

#include <chrono>
#include <iostream>
#include <thread>

namespace ui {

void UserInterface::waitUntil(const std::function<bool()>& finished, int intervalMs)
{
    // An interval of zero or less becomes 1 ms, so the loop still sleeps between polls instead of
    // spinning.
    const auto interval = std::chrono::milliseconds(intervalMs > 0 ? intervalMs : 1);
    while (!finished()) std::this_thread::sleep_for(interval);
}

void UserInterface::notice(const std::string& text) { std::cerr << text << '\n'; }

void UserInterface::noticeAbout(const std::string&, const std::string& text)
{
    if (!text.empty()) notice(text);
}

void UserInterface::messageAbout(const std::string& about, const std::string& text, const std::string& title,
                                 MessageKind kind)
{
    // Passing empty text takes the word away, and the default noticeAbout prints nothing for empty
    // text.
    noticeAbout(about, {});
    message(text, title, kind);
}

void UserInterface::messageSeen(const std::string& about, const std::string& text, const std::string& title,
                                MessageKind kind, std::function<void()> seen)
{
    messageAbout(about, text, title, kind);
    if (seen) seen();
}

std::string JoinedParts(const std::vector<AboutPart>& parts)
{
    std::string text;
    // Puts "\r\r" only between texts already gathered, so {"a","b"} gives "a\r\rb". An empty first
    // text adds no separator before the next.
    for (const AboutPart& p : parts) text += (text.empty() ? "" : "\r\r") + p.text;
    return text;
}

Answer UserInterface::questionAbout(const std::vector<AboutPart>& parts, const std::string& title, Buttons buttons,
                                    std::optional<Answer> defaultButton)
{
    return question(JoinedParts(parts), title, buttons, defaultButton);
}

void UserInterface::retellAbout(const std::string&, const std::string&) {}

std::optional<PasswordAnswer> UserInterface::askPassword(const PasswordRequest& request)
{
    std::cerr << request.title << ": " << request.text << " (no window to ask in)\n";
    return std::nullopt;
}

void Wipe(std::string& secret)
{
    // The whole buffer: a shorter value may have followed a longer one.
    if (secret.capacity() > 0) ::explicit_bzero(secret.data(), secret.capacity());
    secret.clear();
}

PasswordAnswer& PasswordAnswer::operator=(const PasswordAnswer& o)
{
    if (this != &o) {
        user = o.user;
        // Wipes the old password first, since the assignment below may reuse its buffer.
        Wipe(password);
        password = o.password;
    }
    return *this;
}

PasswordAnswer& PasswordAnswer::operator=(PasswordAnswer&& o) noexcept
{
    if (this != &o) {
        user = std::move(o.user);
        Wipe(password);
        // Copies the password and then wipes the source, so the moved-from object keeps no
        // readable password.
        password = o.password;
        Wipe(o.password);
    }
    return *this;
}

WaitEnd UserInterface::wait(const WaitRequest& request)
{
    waitUntil(request.finished, request.intervalMs);
    // Asks finished() once more for the result. This default never returns Cancelled.
    return request.finished() ? WaitEnd::Finished : WaitEnd::Ended;
}

namespace {

class PlainUserInterface final : public UserInterface {
public:
    void message(const std::string& text, const std::string& title, MessageKind) override
    {
        std::cerr << title << ": " << text << '\n';
    }
    Answer question(const std::string& text, const std::string& title, Buttons,
                    std::optional<Answer> = std::nullopt) override
    {
        std::cerr << title << ": " << text << '\n';
        // Nobody was asked: no answer.
        return Answer::Cancel;
    }
    std::optional<std::string> chooseFile(const FileRequest&) override { return std::nullopt; }
};

PlainUserInterface gPlain;
// Null means Current() hands out gPlain.
UserInterface* gCurrent = nullptr;

}  // namespace

UserInterface& Current() { return gCurrent ? *gCurrent : gPlain; }

void SetCurrent(UserInterface* ui) { gCurrent = ui; }

}  // namespace ui
