// The process's environment as it was when kept, put back on demand: a test
// that points the print server, the home folder or the temporary folder
// elsewhere and fails half way leaves the next test the environment it had.
// Only what differs is written again, so that threads still reading a
// variable that did not change are never raced.
#pragma once

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

extern char** environ;

namespace testenv {

class KeptEnvironment {
public:
    KeptEnvironment() : kept_(Now()) {}

    void PutBack() const
    {
        const std::map<std::string, std::string> now = Now();
        for (const auto& [name, value] : now)
            if (!kept_.count(name)) ::unsetenv(name.c_str());
        for (const auto& [name, value] : kept_) {
            const auto it = now.find(name);
            if (it == now.end() || it->second != value) ::setenv(name.c_str(), value.c_str(), 1);
        }
    }

private:
    static std::map<std::string, std::string> Now()
    {
        std::map<std::string, std::string> out;
        for (char** e = environ; e && *e; ++e) {
            const char* eq = std::strchr(*e, '=');
            if (eq) out.emplace(std::string(*e, static_cast<std::size_t>(eq - *e)), std::string(eq + 1));
        }
        return out;
    }

    std::map<std::string, std::string> kept_;
};

}  // namespace testenv
