/*
 * Turns a dump of the scene into the next short batch of touches and waits. Each call of next()
 * takes in the screen size and name, then goes on with a held tool, answers a dialog, or asks the
 * planner for the current screen, in that order. A planner returns one small step and keeps its
 * place in counters, so the caller should play the batch and dump the scene again before the next
 * call. A tool gesture spans several calls: examination() presses, continueGesture() moves and
 * finally lifts, and _holding links them. A resize in between only marks the gesture, which is
 * aimed again once the new layout is there.
 */
#include "app/Autoplay.h"

#include <algorithm>
#include <cmath>

namespace kv {
namespace {

using Json = nlohmann::ordered_json;
using Kind = ScriptCommand::Kind;

ScriptCommand command(Kind kind, std::vector<double> numbers = {}) {
    ScriptCommand c;
    c.kind = kind;
    c.numbers = std::move(numbers);
    return c;
}

// A node without a class reads as the empty string, so it simply does not match.
bool hasClass(const Json& node, const char* name) {
    return node.value("class", "") == name;
}

}  // namespace

// The generator is seeded once and runs through all visits, so the same seed with the same scenes
// picks the same colours, icons and sticker places.
Autoplay::Autoplay(const Settings& settings) : _settings(settings), _rng(settings.seed) {}

// Returns a pointer into the scene, good only while that scene lives, or null when no node has the
// name.
const Autoplay::Json* Autoplay::named(const Json& scene, const std::string& name) const {
    // The last one drawn is the one on top.
    const Json* found = nullptr;
    for (const Json& node : scene["nodes"]) {
        if (node.value("name", "") == name) {
            found = &node;
        }
    }
    return found;
}

// Judges by the centre alone, because that is where the touches aim: a box half off the screen
// still counts, one centred exactly on the edge does not.
bool Autoplay::onScreen(const Box& b) const {
    return b.cx() > 0 && b.cx() < _width && b.cy() > 0 && b.cy() < _height;
}

std::vector<ScriptCommand> Autoplay::tap(double x, double y, double waitAfter) {
    std::vector<ScriptCommand> out = {command(Kind::Tap, {x, y})};
    if (waitAfter > 0) {
        out.push_back(command(Kind::Wait, {waitAfter}));
    }
    return out;
}

std::vector<ScriptCommand> Autoplay::waitFor(double seconds) {
    return {command(Kind::Wait, {seconds})};
}

// Moves the finger in equal steps and leaves _fx, _fy at the end point, where the next move
// starts. The start is copied first because _fx and _fy change inside the loop. From x 100 to 180
// in 8 steps gives 110, 120 and so on to 180.
void Autoplay::moveTo(std::vector<ScriptCommand>& out, double x, double y, int steps) {
    const double x0 = _fx, y0 = _fy;
    for (int i = 1; i <= steps; ++i) {
        _fx = x0 + (x - x0) * i / steps;
        _fy = y0 + (y - y0) * i / steps;
        out.push_back(command(Kind::Move, {_fx, _fy}));
    }
}

// Shakes the finger sideways without touching _fx and _fy, so the last move back to the centre is
// what keeps them true. 70 steps make 71 moves.
void Autoplay::wiggle(std::vector<ScriptCommand>& out, int steps, double amplitude) {
    const double cx = _fx, cy = _fy;
    for (int i = 0; i < steps; ++i) {
        out.push_back(command(Kind::Move, {cx + (i % 2 == 0 ? amplitude : -amplitude), cy}));
    }
    out.push_back(command(Kind::Move, {cx, cy}));
}

// Only sets the state; the caller must send the Down at _fx, _fy itself. Points and targets run in
// parallel, and both are empty for a pull. The tool is copied because the caller's list of tools
// is gone by the next call.
void Autoplay::startGesture(const Tool& tool, std::vector<std::pair<double, double>> points,
                            std::vector<size_t> targets) {
    _holding = true;
    _pull = tool.pull;
    _hintFollowed = false;
    _fx = _pressX = tool.box.cx();
    _fy = _pressY = tool.box.cy();
    _points = std::move(points);
    _targets = std::move(targets);
    _nextPoint = 0;
    _tool = tool;
    _carryX = _carryY = 0;
    // The press is a batch that can be dropped too; from these values resized() then starts again
    // at the first point.
    _batchPoint = 0;
    _batchHint = false;
    _replan = false;
}

void Autoplay::resized(double fingerX, double fingerY, bool dropped) {
    _fx = fingerX;
    _fy = fingerY;
    _holding = true;  // a lift that was dropped did not happen
    // continueGesture() advances _nextPoint while planning, before the moves are played. If the
    // batch for point 2 is dropped, _nextPoint is already 3 and has to go back to 2, or that point
    // would be skipped.
    if (dropped) {
        _nextPoint = _batchPoint;
        _hintFollowed = _batchHint;
    }
    // The new layout is not known here, so the aiming waits for the scene that comes with the next
    // call.
    _replan = true;
}

// Corrects two things after a resize: the carry, used when following a hint, and the points still
// to visit. It finds the held tool in the new scene by its distance from its rest, since the dump
// does not mark it.
void Autoplay::replanGesture(const Json& scene, double oldWidth, double oldHeight) {
    // The held tool: the one lying off its rest by as much as the finger has moved it since
    // the press (a tool and its rest move together, whatever the layout did to them).
    const Json* held = nullptr;
    if (_tool.rests) {
        // The offset from the rest to look for. A tool pressed at its rest, with the finger gone
        // from (100, 300) to (160, 280), should now lie (60, -20) from its home.
        const double ex = _tool.restX + (_fx - _pressX), ey = _tool.restY + (_fy - _pressY);
        // A node further than 40 points from the expected offset is not taken for the held tool.
        // Squared distances are compared, which needs no root.
        double nearest = 40.0 * 40.0;
        for (const Json& node : scene["nodes"]) {
            if (!node.contains("targets") || node["targets"].empty() || !node.contains("home")) {
                continue;
            }
            const Json& b = node["box"];
            const double dx =
                b[0].get<double>() + b[2].get<double>() / 2 - node["home"][0].get<double>() - ex;
            const double dy =
                b[1].get<double>() + b[3].get<double>() / 2 - node["home"][1].get<double>() - ey;
            if (dx * dx + dy * dy < nearest) {
                nearest = dx * dx + dy * dy;
                held = &node;
            }
        }
    }
    // Pulled things always end up here, as they have no rest. The shift is added up because
    // several resizes can come in one gesture: a width going from 1136 to 1336 adds 100 to
    // _carryX.
    if (held == nullptr) {
        // Not to be told apart: it went along with the centred design frame, which moved by
        // half the change of the screen, and the points relative to the finger still hold.
        _carryX += (_width - oldWidth) / 2;
        _carryY += (_height - oldHeight) / 2;
        return;
    }
    const Json& b = (*held)["box"];
    // Measured afresh, not added up. With the tool's middle at 400, the finger at 300 and a grab
    // offset of 20, the carry is 80: the point first taken now lies 80 to the right of the finger.
    _carryX = b[0].get<double>() + b[2].get<double>() / 2 - _fx - _tool.grabX;
    _carryY = b[1].get<double>() + b[3].get<double>() / 2 - _fy - _tool.grabY;
    // Each point left: the finger moves by what lies between the tool's part that must touch
    // and the target, both where they are now.
    const Json& c = (*held)["collision"];
    const double cx = c[0].get<double>() + c[2].get<double>() / 2;
    const double cy = c[1].get<double>() + c[3].get<double>() / 2;
    const Json& targets = (*held)["targets"];
    // Points before _nextPoint are done and stay as they are. A point whose target index no longer
    // exists in the new scene keeps its old place.
    for (size_t i = _nextPoint; i < _points.size() && i < _targets.size(); ++i) {
        if (_targets[i] >= targets.size()) {
            continue;
        }
        const Json& t = targets[_targets[i]];
        // With the finger at 300, the collision box centred on 350 and the target on 500, the
        // finger must go to 450: the tool moves along by the same 150 and meets the target.
        _points[i] = {_fx + t[0].get<double>() + t[2].get<double>() / 2 - cx,
                      _fy + t[1].get<double>() + t[3].get<double>() / 2 - cy};
    }
}

// Plans one batch: the hint if one shows, else the next point, else the lift. A batch without an
// Up leaves the tool held, so the next call sees what the scene made of it. Two points and no hint
// take three calls: first point, second point, lift.
std::vector<ScriptCommand> Autoplay::continueGesture(const Json& scene) {
    std::vector<ScriptCommand> out;
    // Noted before anything is planned, so that resized() can return to this state if the batch is
    // not played out.
    _batchPoint = _nextPoint;
    _batchHint = _hintFollowed;
    // A pulsing hint shows where the held thing goes: follow it, as a child would.
    if (!_hintFollowed) {
        for (const Json& node : scene["nodes"]) {
            // The hint is a pulsing ring around a point.
            if (hasClass(node, "kids::PositionTipNode") ||
                node.value("picture", "") == "content/game/point.png") {
                const Json& b = node["box"];
                // The carry is taken off so that the tool's point arrives at the hint, not the
                // finger: a hint at 500 with a carry of 80 sends the finger to 420.
                moveTo(out, b[0].get<double>() + b[2].get<double>() / 2 - _carryX,
                       b[1].get<double>() + b[3].get<double>() / 2 - _carryY, 10);
                wiggle(out, 6, 2);
                // One hint is followed per gesture. If points are left after it, the tool stays
                // held and the later calls visit them; otherwise it is dropped here.
                _hintFollowed = true;
                if (_pull || _nextPoint >= _points.size()) {
                    out.push_back(command(Kind::Up, {_fx, _fy}));
                    out.push_back(command(Kind::Wait, {0.8}));
                    _holding = false;
                }
                return out;
            }
        }
    }
    if (_nextPoint < _points.size()) {
        const auto [x, y] = _points[_nextPoint++];
        moveTo(out, x, y, 8);
        // Dabbing and brushing count small moves over the spot.
        wiggle(out, 70, 3);
        // The lift joins this batch only after the last point, and only if a hint was already
        // followed. Without one, the next call looks for a hint once more before it lifts.
        if (_nextPoint < _points.size() || !_hintFollowed) {
            return out;  // look again: a hint may have appeared, or the next point waits
        }
    }
    out.push_back(command(Kind::Up, {_fx, _fy}));
    out.push_back(command(Kind::Wait, {0.6}));
    // From here on next() turns to dialogs and the screen's planner again.
    _holding = false;
    return out;
}

// Picks a button by what the visit has reached. With two buttons the answer is no until _saved is
// set; a message with only the yes button is closed with it.
std::vector<ScriptCommand> Autoplay::dialog(const Json& scene) {
    const Json* yes = named(scene, "popup_btn_yes");
    const Json* no = named(scene, "popup_btn_no");
    const Json* choice = no;
    // Messages with one button are read and closed; the question to leave is answered yes
    // only once this visit's picture is saved (then the next visit begins).
    if (no == nullptr && _saveAsked) {
        _saved = true;  // the save's message: the picture is in the album (or was tried)
        _saveAsked = false;
    }
    if (no == nullptr || _saved) {
        choice = yes;
    }
    // The popup has no button to press yet, so look again shortly.
    if (choice == nullptr) {
        return waitFor(0.5);
    }
    const Json& b = (*choice)["box"];
    _status = "dialog: " + scene["dialog"].value("message", "");
    const bool leaving = choice == yes && no != nullptr;
    auto out = tap(b[0].get<double>() + b[2].get<double>() / 2,
                   b[1].get<double>() + b[3].get<double>() / 2, 1.0);
    // The visit counts as finished when this tap is planned, not when the screen changes. Clearing
    // _saved makes later questions answered no until another picture is saved.
    if (leaving && _saved) {
        _saved = false;
        _visitStarted = false;
        ++_visitsFinished;
    }
    return out;
}

// Serves the home screen and the pet selection. Both check the number of visits first, so the
// robot stops before it begins one too many.
std::vector<ScriptCommand> Autoplay::front(const Json& scene) {
    if (_screen == "HomeLayer") {
        if (_visitsFinished >= _settings.visits) {
            _done = true;
            return {};
        }
        if (const Json* play = named(scene, "home_btn_play")) {
            const Json& b = (*play)["box"];
            _status = "home: play";
            return tap(b[0].get<double>() + b[2].get<double>() / 2,
                       b[1].get<double>() + b[3].get<double>() / 2, 1.2);
        }
        return waitFor(0.5);
    }
    // The pet selection.
    if (_visitsFinished >= _settings.visits) {
        _done = true;
        return {};
    }
    // Pets count from 0, their buttons from 1. With no fixed pet, the choice goes round the four:
    // after 5 finished visits 5 % 4 is 1, so select_2 is tapped.
    const int pet = _settings.pet >= 0 ? _settings.pet : _visitsFinished % 4;
    const std::string name = "select_" + std::to_string(pet + 1);
    if (const Json* button = named(scene, name)) {
        const Json& b = (*button)["box"];
        Box box{b[0], b[1], b[2], b[3]};
        // The button must lie within the width as a whole; one cut off by the edge is treated as
        // being on another page.
        if (box.x >= 0 && box.x + box.w <= _width) {
            _status = "selection: " + name;
            _visitStarted = true;
            return tap(box.cx(), box.cy(), 1.0);
        }
    }
    // On another page: swipe towards it.
    _status = "selection: looking for " + name;
    // Pets 2 and 3 are sought by dragging from right to left, pets 0 and 1 the other way. At a
    // width of 1136 the drag runs between about 909 and 227.
    const bool forward = pet >= 2;
    const double y = _height / 2;
    const double a = _width * 0.8, b = _width * 0.2;
    return {command(Kind::Drag, {forward ? a : b, y, forward ? b : a, y, 20}),
            command(Kind::Wait, {1.0})};
}

// Lists what can be grabbed now, picks one by the attempt count and presses it. The strokes that
// follow come from continueGesture() in later calls. Nothing here checks whether a try worked; the
// next attempt just takes another tool or another route.
std::vector<ScriptCommand> Autoplay::examination(const Json& scene) {
    // The doctor talks first: tap once the tip can close.
    for (const Json& node : scene["nodes"]) {
        if (hasClass(node, "DoctorTipLayer")) {
            _status = "examination: the doctor's tip";
            return tap(_width / 2, _height / 2, 0.5);
        }
    }
    std::vector<Tool> tools;
    for (const Json& node : scene["nodes"]) {
        const Json& b = node["box"];
        const Box whole{b[0], b[1], b[2], b[3]};
        // Only the part on screen can be touched (the x-ray plate hangs in from the top).
        const double x0 = std::max(0.0, whole.x), y0 = std::max(0.0, whole.y);
        const double x1 = std::min(_width, whole.x + whole.w);
        const double y1 = std::min(_height, whole.y + whole.h);
        // A strip narrower than 20 points is too little to grab: a node 100 wide at x -90 shows
        // only 10. A node without an opacity counts as invisible.
        if (x1 - x0 < 20 || y1 - y0 < 20 || node.value("opacity", 0) == 0) {
            continue;
        }
        const Box box{x0, y0, x1 - x0, y1 - y0};
        // These have no aims of their own: after the sideways pull, the hint alone tells where
        // they go.
        if (hasClass(node, "ButtonSprite2")) {
            Tool pull;
            pull.box = box;
            pull.pull = true;
            tools.push_back(std::move(pull));
            continue;
        }
        if (!node.contains("targets") || node["targets"].empty()) {
            continue;
        }
        const Json& c = node["collision"];
        // From the collision box's middle to the finger. With the finger at 200 and that middle at
        // 260, dx is -60, so a target at 500 needs the finger at 440.
        const double dx = box.cx() - (c[0].get<double>() + c[2].get<double>() / 2);
        const double dy = box.cy() - (c[1].get<double>() + c[3].get<double>() / 2);
        Tool tool;
        tool.box = box;
        // Zero for a tool wholly on screen. One reaching from x -100 to 200 is grabbed at 100
        // while its middle is 50, which gives -50.
        tool.grabX = whole.cx() - box.cx();
        tool.grabY = whole.cy() - box.cy();
        if (node.contains("home")) {
            tool.rests = true;
            tool.restX = whole.cx() - node["home"][0].get<double>();
            tool.restY = whole.cy() - node["home"][1].get<double>();
        }
        const Json& targets = node["targets"];
        for (size_t i = 0; i < targets.size(); ++i) {
            const Json& t = targets[i];
            const double tx = t[0].get<double>() + t[2].get<double>() / 2;
            const double ty = t[1].get<double>() + t[3].get<double>() / 2;
            // Targets more than a full screen outside the edges are left out; at a width of 1136,
            // x must lie between -1136 and 2272.
            if (tx > -_width && tx < 2 * _width && ty > -_height && ty < 2 * _height) {
                tool.aims.emplace_back(tx + dx, ty + dy);
                // Keeps the index in the node's own list, since left-out targets would shift a
                // plain count and replanGesture() looks the target up by it.
                tool.targets.push_back(i);
            }
        }
        if (!tool.aims.empty()) {
            tools.push_back(std::move(tool));
        }
    }
    if (tools.empty()) {
        _status = "examination: waiting (ribbons, an animation, a tool flying back)";
        return waitFor(0.5);
    }
    // The attempts go through the tools in turn, and each full turn starts a new round. With 3
    // tools, attempt 7 takes the second one in round 2. The list is built anew each call, so the
    // turn shifts when tools come or go.
    const Tool& tool = tools[static_cast<size_t>(_attempt) % tools.size()];
    const int round = _attempt / static_cast<int>(tools.size());
    ++_attempt;
    std::vector<std::pair<double, double>> points;
    std::vector<size_t> targets;
    if (!tool.pull) {
        const size_t k = tool.aims.size();
        // The route changes with the round, in case a tool wants a certain order. With 2 targets,
        // rounds 0, 3 and 6 aim at the first, the second and the first again, and rounds 1 and 2
        // stroke over both, forwards and backwards. A single target needs no such change.
        switch (k == 1 ? 0 : round % 3) {
            case 0: {  // one target, a different one each round
                const size_t one = static_cast<size_t>(round / 3) % k;
                points = {tool.aims[one]};
                targets = {tool.targets[one]};
                break;
            }
            case 1:  // every target in order in one stroke
                points = tool.aims;
                targets = tool.targets;
                break;
            default:  // every target, the other way round
                points.assign(tool.aims.rbegin(), tool.aims.rend());
                targets.assign(tool.targets.rbegin(), tool.targets.rend());
                break;
        }
    }
    _status = "examination: tool " + std::to_string((_attempt - 1) % tools.size() + 1) + " of " +
              std::to_string(tools.size());
    // Must come before the Down below, which takes its place from the _fx and _fy set here.
    startGesture(tool, std::move(points), std::move(targets));
    std::vector<ScriptCommand> out = {command(Kind::Down, {_fx, _fy})};
    if (tool.pull) {
        moveTo(out, _fx - 50, _fy, 6);  // out of the column sideways
    } else {
        // The aims are absolute finger positions, so this small shift does not put the later
        // points off.
        moveTo(out, _fx - 4, _fy + 4, 2);
    }
    return out;
}

// Walks through fixed steps, one per call: clothes, accessories, stickers, plate, photo. A step is
// used up even when its button or icon is not there, so a missing one cannot hold the robot up.
std::vector<ScriptCommand> Autoplay::dressUp(const Json& scene) {
    auto press = [&](const char* name, double after) -> std::vector<ScriptCommand> {
        if (const Json* n = named(scene, name)) {
            const Json& b = (*n)["box"];
            return tap(b[0].get<double>() + b[2].get<double>() / 2,
                       b[1].get<double>() + b[3].get<double>() / 2, after);
        }
        return waitFor(0.5);
    };
    // Icons of an open picker, and stickers lying on the screen.
    std::vector<Box> icons;
    std::vector<Box> stickers;
    for (const Json& node : scene["nodes"]) {
        const std::string picture = node.value("picture", "");
        const Json& b = node["box"];
        Box box{b[0], b[1], b[2], b[3]};
        if (!onScreen(box)) {
            continue;
        }
        // Tested first, so a decoration's icon in a picker is not mistaken for a sticker on the
        // screen, whose picture path begins with decoration/.
        if (picture.find("/icon/") != std::string::npos) {
            icons.push_back(box);
        } else if (picture.rfind("decoration/", 0) == 0) {
            stickers.push_back(box);
        }
    }
    _status = "dress-up: step " + std::to_string(_dressStep);
    switch (_dressStep++) {
        case 0: {
            // The buttons take no tap while the screen comes in.
            std::vector<ScriptCommand> out = waitFor(1.0);
            for (ScriptCommand& c : press("clothes_1", 1.0)) {
                out.push_back(std::move(c));
            }
            return out;
        }
        // Step 1 picks from what clothes_1 opened, steps 3 and 4 from what accessories_1 opened.
        case 1:
        case 3:
        case 4:
            if (!icons.empty()) {
                const Box& icon =
                    icons[std::uniform_int_distribution<size_t>(0, icons.size() - 1)(_rng)];
                return tap(icon.cx(), icon.cy(), 1.0);
            }
            return waitFor(0.5);
        case 2:
            return press("accessories_1", 1.0);
        case 5:
        case 6:
            // Stickers land where the picker put them; put them on the pet.
            if (!stickers.empty()) {
                // The last in the dump is the one on top, so the drag takes hold of it. On a 1136
                // by 640 screen it goes to x 448 to 688 and y 260 to 440.
                const Box& s = stickers.back();
                const double x =
                    _width / 2 + std::uniform_real_distribution<double>(-120, 120)(_rng);
                const double y =
                    _height / 2 + std::uniform_real_distribution<double>(-60, 120)(_rng);
                return {command(Kind::Drag, {s.cx(), s.cy(), x, y, 15}),
                        command(Kind::Wait, {0.4})};
            }
            return waitFor(0.3);
        case 7:
            return press("plate_1", 3.5);
        default:
            // Undoes the increment, so the photo button is pressed on each further call until the
            // screen changes.
            _dressStep = 8;
            return press("public_btn_photo", 1.5);
    }
}

// Goes through six pens, then the frame, then the save. After the save's message dialog() has set
// _saved, and the next call here presses back.
std::vector<ScriptCommand> Autoplay::design(const Json& scene) {
    auto centreOf = [](const Json& node) {
        const Json& b = node["box"];
        return std::make_pair(b[0].get<double>() + b[2].get<double>() / 2,
                              b[1].get<double>() + b[3].get<double>() / 2);
    };
    auto press = [&](const std::string& name, double after) -> std::vector<ScriptCommand> {
        if (const Json* n = named(scene, name)) {
            const auto [x, y] = centreOf(*n);
            return tap(x, y, after);
        }
        return waitFor(0.5);
    };
    bool pickerOpen = false;
    std::vector<const Json*> colours;
    const Json* close = nullptr;
    for (const Json& node : scene["nodes"]) {
        const std::string picture = node.value("picture", "");
        // Noted before the on-screen test, so the picker counts as open wherever its own box is
        // centred.
        pickerOpen = pickerOpen || hasClass(node, "PenSelectLayer");
        const Json& b = node["box"];
        Box box{b[0], b[1], b[2], b[3]};
        if (!onScreen(box)) {
            continue;
        }
        if (picture.rfind("write/", 0) == 0 && picture.find("/icon_") != std::string::npos) {
            colours.push_back(&node);
        } else if (picture == "write/close.png") {
            close = &node;
        }
    }
    // An open picker is dealt with before all else. One colour is taken per pen; if the picker is
    // still open after that, or shows no colours, it is closed.
    if (pickerOpen) {
        if (_penPhase == 1 && !colours.empty()) {
            _penPhase = 2;
            _status = "design: a colour for pen " + std::to_string(_pen + 1);
            const Json* c =
                colours[std::uniform_int_distribution<size_t>(0, colours.size() - 1)(_rng)];
            const auto [x, y] = centreOf(*c);
            return tap(x, y, 0.6);
        }
        if (close != nullptr) {
            _penPhase = 2;
            const auto [x, y] = centreOf(*close);
            return tap(x, y, 0.5);
        }
        return waitFor(0.3);
    }
    if (_pen < 6) {
        _status =
            "design: pen " + std::to_string(_pen + 1) + ", phase " + std::to_string(_penPhase);
        switch (_penPhase) {
            case 0:
                _penPhase = 1;
                // The digits are joined as text: pen 0 presses Button_51, pen 5 Button_56.
                return press("Button_5" + std::to_string(_pen + 1), 0.8);
            case 1:  // no picker came: draw with the pen as it is
                _penPhase = 2;
                return waitFor(0.1);
            default: {
                // Each pen draws lower or higher than the last by 0.07 of the height, so the
                // strokes lie apart: at 640 they start at y 192 for pen 0 and 416 for pen 5.
                const double y = _height * (0.3 + 0.07 * _pen);
                ++_pen;
                _penPhase = 0;
                return {command(Kind::Drag, {_width * 0.25, y, _width * 0.55, y + 40, 25}),
                        command(Kind::Wait, {0.3})};
            }
        }
    }
    if (_saved) {
        _status = "design: saved, back to the pets";
        return press("public_btn_back", 0.8);
    }
    if (!_framed) {
        _framed = true;
        _status = "design: a frame";
        return press("design_btn_photoframe", 0.5);
    }
    // Tells dialog() that the next message with one button is the save's. The button is pressed
    // again on later calls until that message has come.
    _saveAsked = true;
    _status = "design: save";
    return press("design_btn_save", 1.0);
}

// The scene must hold size, nodes and dialog, the last being null when none is open: they are read
// without a check.
std::vector<ScriptCommand> Autoplay::next(const Json& scene) {
    if (_done) {
        return {};
    }
    // Kept for replanGesture(), which may need to know by how much the screen changed.
    const double oldWidth = _width, oldHeight = _height;
    _width = scene["size"][0].get<double>();
    _height = scene["size"][1].get<double>();
    const std::string screen = scene.value("screen", "");
    // A new screen starts its plan from the beginning. _saved is left alone, because it has to
    // last until the question to leave is answered.
    if (screen != _screen) {
        _screen = screen;
        _attempt = 0;
        if (screen == "DressLayer") {
            _dressStep = 0;
        } else if (screen == "DesignLayer") {
            _pen = 0;
            _penPhase = 0;
            _framed = false;
            _saveAsked = false;
        }
    }
    // Comes before dialogs and screens: the finger is still down, and a tap planned now would fall
    // into the middle of the gesture.
    if (_holding) {
        if (_replan) {
            _replan = false;
            replanGesture(scene, oldWidth, oldHeight);
        }
        return continueGesture(scene);
    }
    if (!scene["dialog"].is_null()) {
        return dialog(scene);
    }
    if (screen == "HomeLayer" || screen == "SelectLayer") {
        return front(scene);
    }
    if (screen == "GameLayer") {
        return examination(scene);
    }
    if (screen == "DressLayer") {
        return dressUp(scene);
    }
    if (screen == "DesignLayer") {
        return design(scene);
    }
    if (screen == "GalleryLayer") {
        // Reached by a stray touch: back closes a picture shown, then goes home.
        _status = "gallery: back";
        return {command(Kind::Back), command(Kind::Wait, {0.5})};
    }
    _status = "waiting on " + screen;
    return waitFor(0.5);
}

}  // namespace kv
