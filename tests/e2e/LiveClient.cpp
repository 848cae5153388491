/*
 * Starts a program with its standard input and output tied to two pipes and talks to it in turns:
 * send writes one line, then blocks until one line of answer is back. finish closes both pipes and
 * collects the exit status; the destructor calls it again, so it clears each member once it is
 * released.
 */
#include "LiveClient.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace e2e {

LiveClient::LiveClient(const std::vector<std::string>& args) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) {
        return;
    }
    _pid = ::fork();
    if (_pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::close(in[1]);
        ::close(out[0]);
        std::vector<char*> argv;
        for (const std::string& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    _to = ::fdopen(in[1], "w");
    _from = ::fdopen(out[0], "r");
}

nlohmann::json LiveClient::send(const std::string& line) {
    std::fprintf(_to, "%s\n", line.c_str());
    // Without the flush the line could stay in this side's buffer while readAnswer waits for a
    // reply to it.
    std::fflush(_to);
    nlohmann::json answer = readAnswer();
    return answer;
}

nlohmann::json LiveClient::readAnswer() {
    std::string answer;
    for (int ch; (ch = std::fgetc(_from)) != EOF && ch != '\n';) {
        answer.push_back(static_cast<char>(ch));
    }
    if (answer.empty()) {
        return nlohmann::json();
    }
    // Standard output carries the answers alone: anything else is a fault of the program.
    nlohmann::json parsed = nlohmann::json::parse(answer, nullptr, false);
    if (parsed.is_discarded()) {
        ADD_FAILURE() << "not a JSON answer on standard output: " << answer;
        return nlohmann::json();
    }
    return parsed;
}

int LiveClient::finish() {
    if (_to != nullptr) {
        std::fclose(_to);
        _to = nullptr;
    }
    if (_from != nullptr) {
        std::fclose(_from);
        _from = nullptr;
    }
    // When there is no child left to wait for, -1 stays here; WIFEXITED does not take it for a
    // normal exit, so a second call returns -1.
    int status = -1;
    if (_pid > 0) {
        ::waitpid(_pid, &status, 0);
        _pid = -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace e2e
