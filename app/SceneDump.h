// The running scene as one JSON object, for outside programs that play the game by touches
// alone: the screen's class, the open dialog, and every node visible on screen in drawing
// order, with its class, name, tag, z-order, world box in the script's coordinates (design
// units of the visible screen, y up), shown opacity and, for texts, the text.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace eng {
class Scene;
}

namespace kv {

// {"screen": "GameLayer", "dialog": {"message": ...} or null, "size": [w, h],
//  "nodes": [{"class", "name", "tag", "z", "box": [x, y, w, h], "opacity", "text"?}, ...]}
nlohmann::ordered_json dumpScene(eng::Scene* scene);

// A picture's name as the game asks for it ("content/game/point.png"), from the file it was
// loaded from, whichever resource set (plain, double size, a language's) that file is in.
std::string resourceName(const std::string& path);

}  // namespace kv
