// The robot player holding a tool while the frame changes size: played against a small
// stand-in for the examination (one tool, two targets), whose layout moves with the centred
// design frame while the finger stays where it was, as the game does. Whatever moved, the
// tool ends where the new layout wants it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Autoplay.h"

namespace {

using Json = nlohmann::ordered_json;
using Kind = kv::ScriptCommand::Kind;

struct Rect {
    double x, y, w, h;
    double cx() const { return x + w / 2; }
    double cy() const { return y + h / 2; }
    bool contains(double px, double py) const {
        return px >= x && px <= x + w && py >= y && py <= y + h;
    }
};

// The examination as the dump shows it, and a tool that follows the finger's moves.
class StandIn {
public:
    Json scene() const {
        Json tool = {{"class", "kids::KDTargetRectSprite"},
                     {"name", ""},
                     {"box", {_tool.x, _tool.y, _tool.w, _tool.h}},
                     {"opacity", 255},
                     {"collision", {_tool.x + 60, _tool.y + 20, 20, 20}},
                     {"home", {_home.first, _home.second}}};
        tool["targets"] = Json::array();
        for (const Rect& t : targets) {
            tool["targets"].push_back({t.x, t.y, t.w, t.h});
        }
        Json nodes = Json::array({tool});
        if (hint) {
            nodes.push_back({{"class", "kids::PositionTipNode"},
                             {"name", ""},
                             {"box", {hint->x, hint->y, hint->w, hint->h}},
                             {"opacity", 255}});
        }
        return {{"screen", "GameLayer"},
                {"size", {_width, 640}},
                {"dialog", nullptr},
                {"nodes", nodes}};
    }
    // The tool's part that must touch a target, its middle.
    double partX() const { return _tool.x + 70; }
    double partY() const { return _tool.y + 30; }
    // The point of the tool the finger took it by.
    double heldX() const { return _tool.cx(); }
    double heldY() const { return _tool.cy(); }
    double fingerX() const { return _fx; }
    double fingerY() const { return _fy; }

    // Plays one command; false once it was the lift.
    bool play(const kv::ScriptCommand& c) {
        if (c.kind == Kind::Down) {
            _fx = c.numbers[0];
            _fy = c.numbers[1];
        } else if (c.kind == Kind::Move) {
            _tool.x += c.numbers[0] - _fx;
            _tool.y += c.numbers[1] - _fy;
            _fx = c.numbers[0];
            _fy = c.numbers[1];
        }
        return c.kind != Kind::Up;
    }
    // The screen grows wider and the finger stays; the layout follows the centred frame, the
    // targets by `pet` beyond it (the pet laid out anew) and the tool with its rest by `tray`
    // (the tools keeping to the screen's edge).
    void widen(double width, double pet, double tray) {
        const double move = (width - _width) / 2;
        _width = width;
        _tool.x += move + tray;
        _home.first += move + tray;
        for (Rect& t : targets) {
            t.x += move + pet;
        }
    }

    std::vector<Rect> targets = {{400, 300, 60, 60}, {600, 300, 60, 60}};
    std::optional<Rect> hint;

private:
    double _width = 1136;
    Rect _tool{900, 500, 100, 60};
    std::pair<double, double> _home{950, 530};
    double _fx = 0, _fy = 0;
};

TEST(Robot, AToolHeldThroughAResizeEndsOnItsTargetAsTheNewLayoutHasIt) {
    struct Case {
        const char* what;
        int batches;  // the robot's looks played before the resize (the press is one)
        size_t cut;   // of the last one, how many commands were played: 0 all
        double pet;   // how far the targets moved beyond the frame
        double tray;  // how far the tool moved beyond it
        bool hint;    // a hint shows where the tool goes once the frame has changed
    };
    const Case cases[] = {
        {"the layout moved with the frame", 1, 0, 0, 0, false},
        {"the pet laid out anew", 1, 0, 80, 0, false},
        {"the tools kept to the screen's edge", 1, 0, 0, 130.2, false},
        {"the rest of the way to the target dropped", 2, 3, 80, -40, false},
        {"the target reached, then a hint", 2, 0, 0, 130.2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StandIn game;
        kv::Autoplay robot(kv::Autoplay::Settings{});
        for (int b = 0; b < c.batches; ++b) {
            std::vector<kv::ScriptCommand> commands = robot.next(game.scene());
            const size_t played = b + 1 == c.batches && c.cut > 0 ? c.cut : commands.size();
            ASSERT_FALSE(commands.empty());
            ASSERT_EQ(commands.front().kind, b == 0 ? Kind::Down : Kind::Move);
            for (size_t i = 0; i < played; ++i) {
                ASSERT_TRUE(game.play(commands[i])) << "lifted before the resize";
            }
        }
        game.widen(1396.4, c.pet, c.tray);
        const Rect target = game.targets[0];
        if (c.hint) {
            game.hint = Rect{target.cx() - 20, target.cy() + 40, 40, 40};
        }
        robot.resized(game.fingerX(), game.fingerY(), c.cut > 0);
        bool lifted = false;
        for (int look = 0; look < 10 && !lifted; ++look) {
            for (const kv::ScriptCommand& command : robot.next(game.scene())) {
                if (!game.play(command)) {
                    lifted = true;
                    break;
                }
            }
        }
        ASSERT_TRUE(lifted) << "the robot never lifted the tool";
        if (c.hint) {
            // Lifted on the hint, by the point the finger took it by.
            EXPECT_TRUE(game.hint->contains(game.heldX(), game.heldY()))
                << game.heldX() << ", " << game.heldY();
        } else {
            EXPECT_TRUE(target.contains(game.partX(), game.partY()))
                << game.partX() << ", " << game.partY() << " off the target at " << target.x << ", "
                << target.y;
        }
    }
}

}  // namespace
