// The game as an outside program drives it through live control: started with `--script -`,
// sent one line at a time, each answered by one JSON line.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace e2e {

class LiveClient {
public:
    explicit LiveClient(const std::vector<std::string>& args);
    ~LiveClient() { finish(); }
    LiveClient(const LiveClient&) = delete;
    LiveClient& operator=(const LiveClient&) = delete;

    // Sends one line and returns its answer (null when the game has ended). A line that is no
    // JSON fails the test: standard output carries the answers alone.
    nlohmann::json send(const std::string& line);
    // Ends the input and waits: the game's exit status, -1 when it did not exit by itself.
    int finish();

private:
    nlohmann::json readAnswer();

    pid_t _pid = -1;
    FILE* _to = nullptr;
    FILE* _from = nullptr;
};

}  // namespace e2e
