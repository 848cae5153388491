// A robot player: plays whole visits the way a child would, from the pet selection through
// the doctor's tips, the outer injuries, the instruments, the treatment, dress-up, the photo
// and the drawing to the saved picture, and back to the pet selection for the next visit.
// It sees only what the scene dump shows (classes, names, boxes, pictures, a tool's targets,
// the pulsing hint) and acts only through script commands (touches, waits, the back key), so
// it plays the game exactly as an outside program would.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Script.h"

namespace kv {

class Autoplay {
public:
    struct Settings {
        int pet = -1;    // 0-3: always this pet; -1: a different pet each visit
        int visits = 1;  // visits to play before stopping on the pet selection
        uint32_t seed = 0;
    };

    explicit Autoplay(const Settings& settings);

    // The next commands to run, given the scene as `dump` shows it now. Empty when done.
    std::vector<ScriptCommand> next(const nlohmann::ordered_json& scene);

    // The frame changed size while the finger held a tool at (x, y) (design points, where the
    // caller left it): the next call plans the rest of the gesture again from the new layout.
    // `dropped`: the caller did not play what was left of the commands it was last given, and
    // the gesture goes on from where they began.
    void resized(double fingerX, double fingerY, bool dropped);

    bool done() const { return _done; }
    int visitsFinished() const { return _visitsFinished; }
    // What the robot is doing, for logs and failures ("GameLayer: tool 2 of 3").
    const std::string& status() const { return _status; }

private:
    using Json = nlohmann::ordered_json;
    struct Box {
        double x = 0, y = 0, w = 0, h = 0;
        double cx() const { return x + w / 2; }
        double cy() const { return y + h / 2; }
    };

    std::vector<ScriptCommand> front(const Json& scene);
    std::vector<ScriptCommand> examination(const Json& scene);
    std::vector<ScriptCommand> dressUp(const Json& scene);
    std::vector<ScriptCommand> design(const Json& scene);
    std::vector<ScriptCommand> dialog(const Json& scene);
    std::vector<ScriptCommand> continueGesture(const Json& scene);

    // A tool on the examination screen, as the dump shows it.
    struct Tool {
        Box box;  // the part on screen, where the finger takes it
        std::vector<std::pair<double, double>> aims;  // finger points that put it on a target
        std::vector<size_t> targets;                  // the target each aim is for
        double grabX = 0, grabY = 0;                  // its middle, from where the finger takes it
        double restX = 0, restY = 0;                  // its middle, from where it rests
        bool rests = false;                           // it has a place to rest (a draggable sprite)
        bool pull = false;
    };
    // A tool gesture: press on the tool, then visit the planned points (wiggling on each),
    // following the pulsing hint when one appears, and lift at the end. `targets` are the
    // indices in the tool's targets the points aim at, in order.
    void startGesture(const Tool& tool, std::vector<std::pair<double, double>> points,
                      std::vector<size_t> targets);
    // After a resize under the held tool: the rest of the points aimed again at the tool's
    // targets as the new layout has them.
    void replanGesture(const Json& scene, double oldWidth, double oldHeight);

    std::vector<ScriptCommand> tap(double x, double y, double waitAfter = 0.3);
    std::vector<ScriptCommand> waitFor(double seconds);
    void moveTo(std::vector<ScriptCommand>& out, double x, double y, int steps);
    void wiggle(std::vector<ScriptCommand>& out, int steps, double amplitude);

    const Json* named(const Json& scene, const std::string& name) const;
    bool onScreen(const Box& box) const;

    Settings _settings;
    std::mt19937 _rng;
    double _width = 1136, _height = 640;
    bool _done = false;
    int _visitsFinished = 0;
    std::string _screen;
    std::string _status;
    int _attempt = 0;    // tool gestures tried on the current screen
    int _dressStep = 0;  // where the dress-up and design screens are
    int _pen = 0;        // the design screen: the pen being tried (0-5), then frame and save
    int _penPhase = 0;   // 0 press its button, 1 pick a colour, 2 draw
    bool _framed = false;
    bool _saveAsked = false;
    bool _saved = false;  // the picture of this visit is saved: leave for the next visit
    bool _visitStarted = false;

    bool _holding = false;
    bool _pull = false;  // the gesture began with a sideways pull (a collar from its column)
    bool _hintFollowed = false;
    double _fx = 0, _fy = 0;  // the finger
    std::vector<std::pair<double, double>> _points;
    std::vector<size_t> _targets;  // which of the tool's targets each point aims at
    size_t _nextPoint = 0;
    Tool _tool;  // the held one, as it was at the press
    double _pressX = 0, _pressY = 0;
    // How far resizes have carried the held tool since the press, while the game kept the
    // finger where it was: the tool's point once under the finger is now this far from it.
    double _carryX = 0, _carryY = 0;
    // Where the last batch of the gesture began, to play it again when it was dropped.
    size_t _batchPoint = 0;
    bool _batchHint = false;
    bool _replan = false;
};

}  // namespace kv
