#include "printing/credentials.h"

#include "model/failure.h"
#include "printing/conversation.h"
#include "printing/state_reasons.h"

#include <cups/cups.h>

#include <algorithm>
#include <mutex>

namespace printing {

namespace {

// The place of the print command under way on this (the window's) thread.
thread_local std::shared_ptr<AnswerPlace> tPlace;

}  // namespace

ui::PasswordRequest RequestOf(const PasswordQuestion& q)
{
    ui::PasswordRequest r;
    r.title = "プリンタの認証";
    r.text = q.printer.empty() ? "プリントサーバーが" : "プリンタ「" + q.printer + "」への印刷に、プリントサーバーが";
    r.text += "ユーザー名とパスワードを求めています。";
    // A server elsewhere is named: the password is that server's.
    if (!q.server.empty() && q.server.front() != '/') r.text += "\n（プリントサーバー：" + q.server + "）";
    if (q.tries > 0) r.text += "\n\nユーザー名かパスワードが違います。もう一度入力してください。";
    r.user = q.user;
    return r;
}

std::optional<Credentials> AskUser(const PasswordQuestion& question)
{
    return ui::Current().askPassword(RequestOf(question));
}

std::optional<Credentials> AnswerPlace::Get() const
{
    std::lock_guard lock(m_);
    return answer_;
}

void AnswerPlace::Keep(const Credentials& answer)
{
    std::lock_guard lock(m_);
    answer_ = answer;
}

void AnswerPlace::Forget()
{
    std::lock_guard lock(m_);
    answer_.reset();
}

OnePrintsPassword::OnePrintsPassword() : place_(std::make_shared<AnswerPlace>()), outer_(tPlace) { tPlace = place_; }

OnePrintsPassword::~OnePrintsPassword()
{
    place_->Forget();
    tPlace = outer_;
}

std::shared_ptr<AnswerPlace> CurrentAnswerPlace() { return tPlace; }

std::vector<std::string> AuthInfoRequired(const cups_dest_t& dest)
{
    const char* required = cupsGetOption("auth-info-required", dest.num_options, dest.options);
    if (!required) return {};
    std::vector<std::string> words = SplitList(required);
    // What the link's own sign-in answers is no job's business.
    if (words.empty() || words.front() == "none" || words.front() == "negotiate") return {};
    return words;
}

AuthInfo::AuthInfo(Conversation& talk, const cups_dest_t& dest, const std::string& printer, ipp_t* request)
{
    const std::vector<std::string> required = AuthInfoRequired(dest);
    if (required.empty()) return;
    std::optional<Credentials> answer = talk.KeptAnswer();
    if (!answer) {
        PasswordQuestion q;
        q.printer = printer;
        q.server = cupsServer();
        q.user = cupsUser();
        answer = talk.AskPassword(q);
    }
    if (!answer)
        throw model::Failure(model::FailureKind::PrintCancelled,
                             "print server: \"" + printer + "\" passes a name and password on to its printer; the user gave none");
    // "DOMAIN\\user" names the domain too; it is taken apart only for a
    // queue that asks for the domain on its own.
    std::string domain, user = answer->user;
    const bool domainApart = std::find(required.begin(), required.end(), "domain") != required.end();
    if (const auto slash = user.find('\\'); domainApart && slash != std::string::npos) {
        domain = user.substr(0, slash);
        user.erase(0, slash + 1);
    }
    values_.reserve(required.size());
    for (const std::string& word : required)
        values_.push_back(word == "username" ? user : word == "password" ? answer->password : word == "domain" ? domain : "");
    std::vector<const char*> texts;
    for (const std::string& v : values_) texts.push_back(v.c_str());
    // Constant: the request points at these values and copies none.
    ippAddStrings(request, IPP_TAG_JOB, static_cast<ipp_tag_t>(IPP_TAG_TEXT | IPP_TAG_CUPS_CONST), "auth-info",
                  static_cast<int>(texts.size()), nullptr, texts.data());
}

AuthInfo::~AuthInfo()
{
    for (std::string& v : values_) ui::Wipe(v);
}

}  // namespace printing
