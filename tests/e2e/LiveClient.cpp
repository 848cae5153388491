#include "LiveClient.h"

#include <sys/wait.h>
#include <unistd.h>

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
    std::fflush(_to);
    nlohmann::json answer = readAnswer();
    return answer;
}

nlohmann::json LiveClient::readAnswer() {
    std::string answer;
    for (int ch; (ch = std::fgetc(_from)) != EOF && ch != '\n';) {
        answer.push_back(static_cast<char>(ch));
    }
    // The bridge prints the saved picture's time stamp on the same output: skip it.
    if (!answer.empty() && answer[0] != '{') {
        return readAnswer();
    }
    return answer.empty() ? nlohmann::json() : nlohmann::json::parse(answer);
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
    int status = -1;
    if (_pid > 0) {
        ::waitpid(_pid, &status, 0);
        _pid = -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace e2e
