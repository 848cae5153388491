// The robot player headless, as fast as the frames step: it reads the scene the way `dump`
// shows it and answers with script commands. With a screenshot folder, each new screen is
// shot; with --chaos, random events come in between its moves (a soak across every screen).
#include <cstdio>
#include <ostream>
#include <random>

#include "app/Autoplay.h"
#include "app/SceneDump.h"
#include "app/Session.h"
#include "app/ScriptRunner.h"
#include "engine/core/Director.h"

namespace kv {

namespace {

double chance(std::mt19937& rng) {
    return std::uniform_real_distribution<double>(0, 1)(rng);
}

// One random event for the chaos soak: a tap, a drag, a lone press, move or lift, the back
// key, or a trip to the background and back, anywhere on the screen and a little beyond it.
ScriptCommand randomCommand(std::mt19937& rng, const nlohmann::ordered_json& scene) {
    const double w = scene["size"][0].get<double>();
    const double h = scene["size"][1].get<double>();
    auto coordinate = [&](double side) {
        return std::uniform_real_distribution<double>(-0.1 * side, 1.1 * side)(rng);
    };
    ScriptCommand c;
    const double r = chance(rng);
    using Kind = ScriptCommand::Kind;
    if (r < 0.35) {
        c.kind = Kind::Tap;
        c.numbers = {coordinate(w), coordinate(h)};
    } else if (r < 0.55) {
        c.kind = Kind::Drag;
        c.numbers = {coordinate(w), coordinate(h), coordinate(w), coordinate(h),
                     static_cast<double>(1 + rng() % 20)};
    } else if (r < 0.8) {
        const Kind lone[] = {Kind::Down, Kind::Move, Kind::Up};
        c.kind = lone[rng() % 3];
        c.numbers = {coordinate(w), coordinate(h)};
    } else if (r < 0.9) {
        c.kind = Kind::Back;
    } else {
        c.kind = rng() % 2 == 0 ? Kind::Background : Kind::Foreground;
    }
    return c;
}

// A picture of every screen as it comes, and every few seconds of play.
class ShotTaker {
public:
    // False (and the reason on the error stream) when the shot could not be taken.
    bool maybeShoot(Session& session, ScriptRunner& runner, const std::string& screen) {
        const double now = eng::Director::getInstance()->getTotalTime();
        if (session.options().screenshotDir.empty() || (screen == _lastScreen && now < _next)) {
            return true;
        }
        _lastScreen = screen;
        _next = now + 6.0;
        char number[16];
        std::snprintf(number, sizeof number, "%02d", ++_number);
        ScriptCommand shot;
        shot.kind = ScriptCommand::Kind::Shot;
        shot.name = "autoplay-" + std::string(number) + "-" + screen;
        std::string why;
        if (!runner.runOne(shot, &why)) {
            session.err() << session.program() << ": " << why << "\n";
            return false;
        }
        return true;
    }

private:
    std::string _lastScreen;
    double _next = 0;
    int _number = 0;
};

}  // namespace

int runAutoplay(Session& session, ScriptRunner& runner) {
    const Options& options = session.options();
    Autoplay::Settings settings;
    settings.pet = options.pet;
    settings.visits = options.visits;
    settings.seed = options.seedSet ? options.seed : 1u;
    Autoplay robot(settings);
    std::mt19937 chaos(settings.seed ^ 0x5eedu);
    long chaosEvents = 0;
    ShotTaker shots;
    // A visit takes a few minutes of game time; far more means the robot is stuck.
    const double budget = 600.0 * options.visits;
    eng::Director* director = eng::Director::getInstance();
    while (!session.exitWasRequested() && !robot.done()) {
        const nlohmann::ordered_json scene = dumpScene(director->getRunningScene());
        if (!shots.maybeShoot(session, runner, scene.value("screen", ""))) {
            return kExitFailure;
        }
        const int finishedBefore = robot.visitsFinished();
        std::vector<ScriptCommand> commands = robot.next(scene);
        if (options.chaos > 0 && chance(chaos) < options.chaos) {
            // Noise before the robot's own move, on whatever screen it has reached.
            commands.insert(commands.begin(), randomCommand(chaos, scene));
            ++chaosEvents;
        }
        for (const ScriptCommand& c : commands) {
            std::string why;
            if (!runner.runOne(c, &why)) {
                session.err() << session.program() << ": " << why << "\n";
                return kExitFailure;
            }
            if (session.exitWasRequested()) {
                break;
            }
        }
        if (robot.visitsFinished() != finishedBefore) {
            session.traceVisit(robot.visitsFinished());
        }
        if (director->getTotalTime() > budget && options.chaos > 0) {
            break;  // the noise may keep the robot from finishing: that is the point
        }
        if (director->getTotalTime() > budget) {
            session.err() << session.program() << ": autoplay stuck after "
                          << robot.visitsFinished() << " visit(s): " << robot.status() << "\n";
            TraceWriter::Fields f = TraceWriter::Fields::object();
            f["status"] = robot.status();
            f["scene"] = TraceWriter::Fields::parse(scene.dump());
            session.trace().write("autoplay_stuck", f);
            session.trace().write("script_failed");
            return kExitFailure;
        }
    }
    if (session.exitWasRequested()) {
        return session.exitStatus();
    }
    TraceWriter::Fields f = TraceWriter::Fields::object();
    f["visits"] = robot.visitsFinished();
    if (options.chaos > 0) {
        f["random_events"] = chaosEvents;
        session.err() << session.program() << ": autoplay: " << robot.visitsFinished()
                      << " visit(s), " << chaosEvents << " random events\n";
    }
    session.trace().write("autoplay_done", f);
    return kExitOk;
}

}  // namespace kv
