// Live play (`--script -`): commands from the input as they arrive, each answered with one
// JSON line when done; a malformed line is answered with its error and the session goes on.
// The end of the input ends the program (status 0), as does the game's own exit (its status).
#include <istream>
#include <ostream>

#include "app/Session.h"
#include "app/ScriptRunner.h"

namespace kv {

int runLive(Session& session, ScriptRunner& runner) {
    nlohmann::ordered_json scene;
    bool dumped = false;
    runner.setDumpObserver([&](const ScriptCommand&, const nlohmann::ordered_json& s) {
        scene = s;
        dumped = true;
    });
    std::string line;
    int number = 0;
    while (!session.exitWasRequested() && std::getline(session.in(), line)) {
        ++number;
        ScriptCommand command;
        std::string problem;
        nlohmann::ordered_json answer = nlohmann::ordered_json::object();
        answer["line"] = number;
        if (!parseScriptLine(line, number, &command, &problem)) {
            if (problem.empty()) {
                continue;  // blank or a comment: nothing to do, nothing to answer
            }
            answer["ok"] = false;
            answer["error"] = problem;
        } else {
            dumped = false;
            std::string why;
            const bool ok = runner.runOne(command, &why);
            answer["ok"] = ok;
            if (!ok) {
                answer["error"] = why;
            }
            if (dumped) {
                answer["scene"] = std::move(scene);
            }
            if (session.exitWasRequested()) {
                answer["exit"] = session.exitStatus();
            }
        }
        session.out() << answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                      << "\n";
        session.out().flush();
    }
    if (session.exitWasRequested()) {
        return session.exitStatus();
    }
    session.trace().write("script_done");
    return kExitOk;
}

}  // namespace kv
