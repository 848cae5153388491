/*
 * Turns the JSON text of an armature file into checked ArmatureData. parse() reads images, then
 * bones, then movements, because each part is checked against the earlier ones: displays name
 * images, and tracks name bones. The helpers throw FormatError at the first problem, and parse()
 * turns that into a null result with an error text. Code that plays the data relies on what is
 * enforced here: parents come before children, display indices are in range, keyframe frames
 * increase, and each movement has one track slot per bone.
 */
#include "engine/anim/ArmatureData.h"

#include <nlohmann/json.hpp>

#include <set>

namespace eng {

namespace {

using nlohmann::json;

// Thrown inside the parser only; parse() turns it into the error text.
struct FormatError {
    std::string what;
};

// Being noreturn, it lets callers use a pointer or value right after the check that calls it,
// without an else branch.
[[noreturn]] void fail(const std::string& what) {
    throw FormatError{what};
}

// Null means the key is absent. A key holding a JSON null counts as present, so it fails the type
// checks of the readers below instead of getting the default.
const json* member(const json& obj, const char* key) {
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

// The default applies only to an absent key; a value of the wrong type is an error. Whole numbers
// are accepted too.
float number(const json& obj, const char* key, float def, const std::string& where) {
    const json* v = member(obj, key);
    if (!v) {
        return def;
    }
    if (!v->is_number()) {
        fail(where + ": \"" + key + "\" must be a number");
    }
    return v->get<float>();
}

int integer(const json& obj, const char* key, int def, const std::string& where) {
    const json* v = member(obj, key);
    if (!v) {
        return def;
    }
    // Stricter than number(): 2.0 is stored as a floating-point value and is refused here, while 2
    // is accepted.
    if (!v->is_number_integer()) {
        fail(where + ": \"" + key + "\" must be an integer");
    }
    return v->get<int>();
}

bool boolean(const json& obj, const char* key, bool def, const std::string& where) {
    const json* v = member(obj, key);
    if (!v) {
        return def;
    }
    if (!v->is_boolean()) {
        fail(where + ": \"" + key + "\" must be true or false");
    }
    return v->get<bool>();
}

// An absent optional string comes back empty, so a caller that must tell absent from empty has to
// check member() itself, as parseDisplay() does for "image".
std::string string(const json& obj, const char* key, const std::string& where, bool required) {
    const json* v = member(obj, key);
    if (!v) {
        if (required) {
            fail(where + ": \"" + key + "\" is missing");
        }
        return std::string();
    }
    if (!v->is_string()) {
        fail(where + ": \"" + key + "\" must be a string");
    }
    return v->get<std::string>();
}

const json& array(const json& obj, const char* key, const std::string& where, bool required) {
    static const json empty = json::array();
    const json* v = member(obj, key);
    if (!v) {
        if (required) {
            fail(where + ": \"" + key + "\" is missing");
        }
        return empty;
    }
    if (!v->is_array()) {
        fail(where + ": \"" + key + "\" must be an array");
    }
    return *v;
}

DisplayData parseDisplay(const json& j, const std::set<std::string>& images, const std::string& dir,
                         const std::string& where) {
    if (!j.is_object()) {
        fail(where + " must be an object");
    }
    DisplayData d;
    d.image = string(j, "image", where, false);
    // A display without "image" is allowed and keeps an empty path, but an image that is given and
    // empty is an error.
    if (member(j, "image") && d.image.empty()) {
        fail(where + ": \"image\" is empty");
    }
    if (!d.image.empty()) {
        if (!images.count(d.image)) {
            fail(where + ": image \"" + d.image + "\" is not in \"images\"");
        }
        // Joined without a separator, so `dir` has to end in its own: "pets/" and "ear.png" give
        // "pets/ear.png".
        d.fullPath = dir + d.image;
    }
    d.x = number(j, "x", 0.f, where);
    d.y = number(j, "y", 0.f, where);
    d.anchorX = number(j, "anchorX", 0.5f, where);
    d.anchorY = number(j, "anchorY", 0.5f, where);
    d.scaleX = number(j, "scaleX", 1.f, where);
    d.scaleY = number(j, "scaleY", 1.f, where);
    d.rotation = number(j, "rotation", 0.f, where);
    return d;
}

// `arm` holds the bones read so far. Both the duplicate check and the parent lookup search only
// those, so the order of the file matters.
BoneData parseBone(const json& j, const ArmatureData& arm, const std::set<std::string>& images,
                   const std::string& dir, size_t index) {
    std::string where = "bone " + std::to_string(index);
    if (!j.is_object()) {
        fail(where + " must be an object");
    }
    BoneData b;
    b.name = string(j, "name", where, true);
    if (b.name.empty()) {
        fail(where + ": \"name\" is empty");
    }
    where = "bone \"" + b.name + "\"";
    if (arm.boneIndex(b.name) >= 0) {
        fail(where + " is defined twice");
    }
    b.parent = string(j, "parent", where, false);
    if (!b.parent.empty()) {
        // A parent must already be in the list, which also rules out a bone being its own parent
        // and any cycle. Armature::updateBoneTransforms() depends on this order to handle parents
        // first in a single pass.
        b.parentIndex = arm.boneIndex(b.parent);
        if (b.parentIndex < 0) {
            fail(where + ": parent \"" + b.parent + "\" is unknown or listed after it");
        }
    }
    b.z = integer(j, "z", 0, where);
    b.x = number(j, "x", 0.f, where);
    b.y = number(j, "y", 0.f, where);
    b.scaleX = number(j, "scaleX", 1.f, where);
    b.scaleY = number(j, "scaleY", 1.f, where);
    b.rotation = number(j, "rotation", 0.f, where);
    const json& displays = array(j, "displays", where, false);
    for (size_t i = 0; i < displays.size(); ++i) {
        b.displays.push_back(
            parseDisplay(displays[i], images, dir, where + " display " + std::to_string(i)));
    }
    // Without "display" the first one is shown, or none (-1) if the bone has no displays.
    b.display = integer(j, "display", b.displays.empty() ? -1 : 0, where);
    // With three displays, -1 to 2 is accepted. The cast keeps the comparison signed; against an
    // unsigned size, -1 would turn into a huge number and be refused.
    if (b.display < -1 || b.display >= static_cast<int>(b.displays.size())) {
        fail(where + ": display index " + std::to_string(b.display) + " is out of range");
    }
    return b;
}

KeyFrameData parseKeyFrame(const json& j, const BoneData& bone, const MovementData& m,
                           const std::string& where) {
    if (!j.is_object()) {
        fail(where + " must be an object");
    }
    if (!member(j, "frame")) {
        fail(where + ": \"frame\" is missing");
    }
    KeyFrameData k;
    k.frame = integer(j, "frame", 0, where);
    // The upper end is included: an ending movement of 10 frames comes to rest on frame 10, so a
    // keyframe there gives its final pose.
    if (k.frame < 0 || k.frame > m.frames) {
        fail(where + ": frame " + std::to_string(k.frame) + " is outside 0.." +
             std::to_string(m.frames));
    }
    k.x = number(j, "x", 0.f, where);
    k.y = number(j, "y", 0.f, where);
    k.scaleX = number(j, "scaleX", 1.f, where);
    k.scaleY = number(j, "scaleY", 1.f, where);
    k.rotation = number(j, "rotation", 0.f, where);
    k.opacity = number(j, "opacity", 255.f, where);
    if (k.opacity < 0.f || k.opacity > 255.f) {
        fail(where + ": opacity must be within 0..255");
    }
    if (member(j, "display")) {
        // Presence is kept apart from the value because -1 is itself a valid choice, meaning no
        // display. A keyframe without the key leaves the shown display as it is.
        k.hasDisplay = true;
        k.display = integer(j, "display", -1, where);
        if (k.display < -1 || k.display >= static_cast<int>(bone.displays.size())) {
            fail(where + ": display index " + std::to_string(k.display) + " is out of range");
        }
    }
    if (member(j, "z")) {
        // Same reason as for the display: 0 is a valid z, so it cannot also stand for "not given".
        k.hasZ = true;
        k.z = integer(j, "z", 0, where);
    }
    std::string tween = string(j, "tween", where, false);
    // Only "none" changes the field, making the pose hold until the next keyframe; "linear" and an
    // absent key both keep the default of KeyFrameData.
    if (tween == "none") {
        k.tween = false;
    } else if (!tween.empty() && tween != "linear") {
        fail(where + ": tween \"" + tween + "\" is neither \"linear\" nor \"none\"");
    }
    return k;
}

MovementData parseMovement(const json& j, const ArmatureData& arm, size_t index) {
    std::string where = "movement " + std::to_string(index);
    if (!j.is_object()) {
        fail(where + " must be an object");
    }
    MovementData m;
    m.name = string(j, "name", where, true);
    if (m.name.empty()) {
        fail(where + ": \"name\" is empty");
    }
    where = "movement \"" + m.name + "\"";
    // `arm` contains only the movements read before this one, so a match means the name is
    // repeated.
    if (arm.movementIndex(m.name) >= 0) {
        fail(where + " is defined twice");
    }
    if (!member(j, "frames")) {
        fail(where + ": \"frames\" is missing");
    }
    m.frames = integer(j, "frames", 1, where);
    if (m.frames < 1) {
        fail(where + ": \"frames\" must be at least 1");
    }
    m.fps = number(j, "fps", 60.f, where);
    if (!(m.fps > 0.f)) {
        fail(where + ": \"fps\" must be above 0");
    }
    m.loop = boolean(j, "loop", false, where);
    m.blend = integer(j, "blend", 0, where);
    if (m.blend < 0) {
        fail(where + ": \"blend\" must not be negative");
    }
    // Sized from the bones, which must therefore be complete by now. Bones the file gives no track
    // keep an empty one, and ArmatureAnimation::applyPose() then uses their rest pose.
    m.tracks.resize(arm.bones.size());
    const json* tracks = member(j, "tracks");
    if (tracks) {
        if (!tracks->is_object()) {
            fail(where + ": \"tracks\" must be an object");
        }
        // Tracks are keyed by bone name, so their order in the file does not matter: each is
        // stored at its bone's index.
        for (auto it = tracks->begin(); it != tracks->end(); ++it) {
            int bone = arm.boneIndex(it.key());
            std::string twhere = where + " track \"" + it.key() + "\"";
            if (bone < 0) {
                fail(twhere + " names an unknown bone");
            }
            if (!it->is_array()) {
                fail(twhere + " must be an array");
            }
            auto& track = m.tracks[static_cast<size_t>(bone)];
            for (size_t k = 0; k < it->size(); ++k) {
                KeyFrameData key = parseKeyFrame((*it)[k], arm.bones[static_cast<size_t>(bone)], m,
                                                 twhere + " keyframe " + std::to_string(k));
                // Equal frames are refused as well: 0, 10, 10 fails at the third keyframe.
                // sampleTrack() divides by the distance between neighbours and stops its search at
                // the first later frame, so it needs a strictly rising order.
                if (!track.empty() && key.frame <= track.back().frame) {
                    fail(twhere + ": keyframe frames must increase");
                }
                track.push_back(key);
            }
        }
    }
    return m;
}

}  // namespace

// Linear search by exact name, -1 if there is none. It also works on a half-filled object, which
// the parser uses to find duplicates and parents.
int ArmatureData::boneIndex(const std::string& name) const {
    for (size_t i = 0; i < bones.size(); ++i) {
        if (bones[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int ArmatureData::movementIndex(const std::string& name) const {
    for (size_t i = 0; i < movements.size(); ++i) {
        if (movements[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::shared_ptr<ArmatureData> ArmatureData::parse(const std::string& text, const std::string& dir,
                                                  std::string& error) {
    // The last argument turns exceptions off: bad syntax yields a discarded value, tested next,
    // instead of a throw outside the try block.
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        error = "not valid JSON";
        return nullptr;
    }
    try {
        if (!root.is_object()) {
            fail("the top level must be an object");
        }
        const json* format = member(root, "format");
        if (!format) {
            fail("\"format\" is missing");
        }
        // The type is tested first, so get<int>() runs only on an integer.
        if (!format->is_number_integer() || format->get<int>() != 1) {
            fail("unsupported \"format\" " + format->dump() + " (expected 1)");
        }
        auto arm = std::make_shared<ArmatureData>();
        arm->name = string(root, "armature", "file", true);
        if (arm->name.empty()) {
            fail("\"armature\" is empty");
        }
        // The set serves the lookups from displays, while arm->images keeps the file's order.
        std::set<std::string> images;
        for (const json& img : array(root, "images", "file", true)) {
            if (!img.is_string() || img.get<std::string>().empty()) {
                fail("\"images\" entries must be non-empty strings");
            }
            arm->images.push_back(img.get<std::string>());
            images.insert(arm->images.back());
        }
        const json& bones = array(root, "bones", "file", true);
        if (bones.empty()) {
            fail("\"bones\" is empty");
        }
        for (size_t i = 0; i < bones.size(); ++i) {
            // The bone is parsed completely before push_back() changes the vector, so parsing bone
            // i sees exactly bones 0 to i-1.
            arm->bones.push_back(parseBone(bones[i], *arm, images, dir, i));
        }
        const json& movements = array(root, "movements", "file", false);
        for (size_t i = 0; i < movements.size(); ++i) {
            // Runs after the bone loop because tracks are matched to bones by name and keyframe
            // displays are checked against their bone's list.
            arm->movements.push_back(parseMovement(movements[i], *arm, i));
        }
        return arm;
    } catch (const FormatError& e) {
        // `error` is written only on failure. The partly built armature is freed as the exception
        // leaves the try block, so a caller gets a complete object or null.
        error = e.what;
    } catch (const json::exception& e) {
        // Numbers out of the int range and similar conversions.
        error = e.what();
    }
    return nullptr;
}

}  // namespace eng
