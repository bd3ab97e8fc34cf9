// A conversation's patience and deadline are the server's time: the time a
// person takes to answer a password question counts for neither.
#include "printing/conversation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;
using printing::Clock;
using printing::Stop;

TEST(Conversation, ThePasswordWindowsTimeIsNoPartOfTheDeadlineNorTheSilence)
{
    const struct {
        const char* what;
        bool deadline;
    } cases[] = {{"patience alone", false}, {"patience and a deadline of the same length", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        printing::Conversation talk(300ms);
        if (c.deadline) talk.SetDeadline(Clock::now() + 300ms);
        // The worker asks, and goes on waiting once it has the answer.
        auto worker = std::async(std::launch::async, [&talk] {
            const bool answered = talk.AskPassword(printing::PasswordQuestion{}).has_value();
            return std::make_pair(answered, talk.KeepWaiting());
        });
        while (!talk.TakeQuestion()) std::this_thread::sleep_for(5ms);
        // The user takes longer than the server may.
        std::this_thread::sleep_for(900ms);
        talk.Answer(printing::Credentials{"someone", "secret"});
        const auto [answered, goesOn] = worker.get();
        EXPECT_TRUE(answered);
        EXPECT_TRUE(goesOn) << "stopped as " << static_cast<int>(talk.StoppedBy()) << " right after the answer";
        EXPECT_EQ(talk.StoppedBy(), Stop::None);
    }
}

}  // namespace
