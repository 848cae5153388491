/*
 * Feeds the trace from the game's observers: attach() registers a callback with each source, and a
 * callback packs what it is told into a JSON object and passes it to the shared TraceWriter under
 * an event name. The destructor takes the callbacks back out. They capture this object's address,
 * so it must stay alive for as long as the sources can call it. A handle of 0 stands for "not
 * registered", which lets a trace that never attached, or found no audio backend, be destroyed
 * normally.
 */
#include "app/GameTrace.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <typeinfo>
#include <vector>

#include "Classes/events/GameEvents.h"
#include "app/TraceWriter.h"
#include "Classes/bridge/PlatformBridge.h"
#include "Classes/Depends/extend/KDDialog.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/UserDefault.h"

namespace kv {

namespace {

// onLog casts a plain int back to the enum, so a number outside the four levels can arrive here;
// it falls past the switch and comes out as "?".
const char* levelName(eng::LogLevel level) {
    switch (level) {
        case eng::LogLevel::DEBUG:
            return "debug";
        case eng::LogLevel::INFO:
            return "info";
        case eng::LogLevel::WARNING:
            return "warning";
        case eng::LogLevel::ERROR:
            return "error";
    }
    return "?";
}

bool isVolumeCall(eng::AudioCall::Kind kind) {
    return kind == eng::AudioCall::Kind::MusicVolume || kind == eng::AudioCall::Kind::EffectsVolume;
}

}  // namespace

GameTrace::GameTrace(TraceWriter& trace) : _trace(trace) {}

// Each step is guarded by its own handle or flag, so only what attach() really registered is
// removed. A callback left behind would call into a destroyed object.
GameTrace::~GameTrace() {
    // The sink is set without a handle to keep, hence the separate flag. It is cleared to null;
    // attach() does not remember any sink that was there before.
    if (_attachedLog) {
        eng::Log::setSink(nullptr);
    }
    if (_audioObserver) {
        // The backend is looked up again instead of being kept from attach(), because there may be
        // none by now; then there is nothing to unregister from.
        if (eng::RecordingAudio* audio = eng::RecordingAudio::current()) {
            audio->removeObserver(_audioObserver);
        }
    }
    if (_sceneObserver) {
        eng::Director::getInstance()->removeSceneObserver(_sceneObserver);
    }
    if (_flushObserver) {
        eng::UserDefault::getInstance()->removeFlushObserver(_flushObserver);
    }
    if (_saveObserver) {
        DeviceServices::getInstance()->removeSaveObserver(_saveObserver);
    }
    if (_dialogObserver) {
        kids::KDDialog::removeObserver(_dialogObserver);
    }
    if (_gameObserver) {
        GameEvents::removeObserver(_gameObserver);
    }
}

// Call this once per object: a second call would overwrite the handles, and the first set of
// observers could no longer be removed.
void GameTrace::attach() {
    // The level travels as an int because the header only forward-declares engine classes and does
    // not pull in the log header with its enum. The scene kind below is passed the same way.
    eng::Log::setSink([this](eng::LogLevel level, const std::string& line) {
        onLog(static_cast<int>(level), line);
    });
    _attachedLog = true;
    if (eng::RecordingAudio* audio = eng::RecordingAudio::current()) {
        _audioObserver = audio->addObserver([this](const eng::AudioCall& call) {
            // Starts as an empty object, and the fields below are added only when they mean
            // something for this call: no file, a zero id or an empty id list leaves its key out.
            TraceWriter::Fields f = TraceWriter::Fields::object();
            if (!call.file.empty()) {
                f["file"] = call.file;
                f["path"] = call.path;
            }
            if (call.id) {
                f["id"] = call.id;
            }
            using K = eng::AudioCall::Kind;
            if (call.kind == K::PlayMusic || call.kind == K::PlayEffect) {
                f["loop"] = call.loop;
            }
            if (isVolumeCall(call.kind)) {
                // Three decimals are kept so that float noise does not show up in the trace:
                // 0.69999 becomes 699.99, rounds to 700 and is written as 0.7.
                f["volume"] = std::round(call.volume * 1000.0) / 1000.0;
            }
            if (!call.ids.empty()) {
                f["ids"] = call.ids;
            }
            _trace.write(eng::toString(call.kind), f);
        });
    }
    _sceneObserver = eng::Director::getInstance()->addSceneObserver(
        [this](eng::Director::SceneEvent kind, eng::Scene* scene, eng::Scene* previous,
               size_t depth) { onScene(static_cast<int>(kind), scene, previous, depth); });
    _flushObserver = eng::UserDefault::getInstance()->addFlushObserver(
        [this](const std::string& path, bool success) { onSettingsFlushed(path, success); });
    _saveObserver =
        DeviceServices::getInstance()->addSaveObserver([this](const std::string& path, bool ok) {
            TraceWriter::Fields f = TraceWriter::Fields::object();
            f["path"] = path;
            f["success"] = ok;
            _trace.write("album_saved", f);
        });
    _dialogObserver =
        kids::KDDialog::addObserver([this](kids::KDDialog* dialog, kids::KDDialog::Event event) {
            TraceWriter::Fields f = TraceWriter::Fields::object();
            f["message"] = dialog->getMessage();
            // A dialog gives one record when it appears and another when it is answered. The early
            // return keeps the first from also getting an "answer".
            if (event == kids::KDDialog::Event::Shown) {
                f["buttons"] = dialog->getType() == kids::KDDialogTypeOneButton
                                   ? std::vector<std::string>{"yes"}
                                   : std::vector<std::string>{"yes", "no"};
                _trace.write("dialog_shown", f);
                return;
            }
            using E = kids::KDDialog::Event;
            // "closed" is the fallback for every event that is not Yes, No or Dismissed, so a
            // newly added dialog event would be reported as that until it gets a branch here.
            f["answer"] = event == E::Yes         ? "yes"
                          : event == E::No        ? "no"
                          : event == E::Dismissed ? "dismissed"
                                                  : "closed";
            _trace.write("dialog_answered", f);
        });
    // The visit's own events (ailment drawn, finds, tips, cures) go out as they are told.
    _gameObserver =
        GameEvents::addObserver([this](const std::string& event, const GameEvents::Fields& fields) {
            // An event may come with no details, as a JSON null for example; an empty object
            // replaces anything that is not an object, so the record keeps one shape.
            _trace.write(event, fields.is_object() ? fields : TraceWriter::Fields::object());
        });
}

void GameTrace::onLog(int level, const std::string& line) {
    TraceWriter::Fields f = TraceWriter::Fields::object();
    f["level"] = levelName(static_cast<eng::LogLevel>(level));
    f["message"] = line;
    _trace.write("log", f);
}

// typeid on a reference to a polymorphic class gives the type of the real object, not Node. A
// mangled "N3eng5LayerE" comes back as "eng::Layer"; if demangling fails, the mangled name is
// returned as it is.
std::string GameTrace::typeName(const eng::Node& node) {
    const char* mangled = typeid(node).name();
    int status = 0;
    // Given no buffer, the demangler allocates one with malloc, so the pointer has to be released
    // with free and not delete.
    std::unique_ptr<char, void (*)(void*)> plain(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && plain ? std::string(plain.get()) : std::string(mangled);
}

// Searches in order of preference: the first layer outside the eng namespace, then the first
// engine layer, then the first child of any type, then the scene. With children eng::Sprite,
// eng::Layer and kv::GameLayer the answer is "kv::GameLayer"; without the last one it is
// "eng::Layer".
std::string GameTrace::screenName(const eng::Scene* scene) {
    if (!scene) {
        return "";
    }
    // A screen is the game's own layer; engine layers (a colour backdrop) only decorate it.
    const auto& children = scene->getChildren();
    const eng::Node* firstLayer = nullptr;
    for (const eng::Node* child : children) {
        if (!dynamic_cast<const eng::Layer*>(child)) {
            continue;
        }
        std::string name = typeName(*child);
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        if (name.rfind("eng::", 0) != 0) {
            return name;
        }
        if (!firstLayer) {
            firstLayer = child;
        }
    }
    if (firstLayer) {
        return typeName(*firstLayer);
    }
    if (!children.empty()) {
        return typeName(*children.front());
    }
    return typeName(*scene);
}

// Both scenes are turned into names at once and neither pointer is kept, so it does not matter if
// the previous scene is destroyed after the switch.
void GameTrace::onScene(int kind, eng::Scene* scene, eng::Scene* previous, size_t depth) {
    using E = eng::Director::SceneEvent;
    TraceWriter::Fields f = TraceWriter::Fields::object();
    f["screen"] = screenName(scene);
    switch (static_cast<E>(kind)) {
        case E::Run:
            f["depth"] = depth;
            _trace.write("scene_run", f);
            return;
        case E::Pushed:
            f["depth"] = depth;
            _trace.write("scene_pushed", f);
            return;
        case E::Replaced:
            f["replaced"] = screenName(previous);
            f["depth"] = depth;
            _trace.write("scene_replaced", f);
            return;
        case E::Popped:
        case E::Ended:
            // Ended: the last scene went; nothing runs (screen "", depth 0).
            f["popped"] = screenName(previous);
            f["depth"] = depth;
            _trace.write("scene_popped", f);
            return;
    }
}

void GameTrace::onSettingsFlushed(const std::string& path, bool success) {
    if (!success) {
        return;  // nothing was written; the store logged why
    }
    TraceWriter::Fields f = TraceWriter::Fields::object();
    f["path"] = path;
    // What the store wrote, from memory: reading the file back would cost a parse per flush.
    const nlohmann::json& written = eng::UserDefault::getInstance()->getLastWrittenValues();
    // Converts the store's JSON type to the trace's by way of text, which also gives the record
    // its own copy of the values.
    f["values"] = TraceWriter::Fields::parse(written.dump());
    _trace.write("settings_written", f);
}

}  // namespace kv
