// Connects the trace to what the game does: scene switches (the Director's scene observer),
// audio calls (through the recording audio backend), log lines, album saves (the bridge's
// save observer), settings writes (the settings store's flush observer) and dialogs (the
// dialog observer), and the game's own events (GameEvents).
#pragma once

#include <cstddef>
#include <string>

namespace eng {
class Node;
class Scene;
}  // namespace eng

namespace kv {

class TraceWriter;

class GameTrace {
public:
    explicit GameTrace(TraceWriter& trace);
    // Detaches everything it attached.
    ~GameTrace();
    GameTrace(const GameTrace&) = delete;
    GameTrace& operator=(const GameTrace&) = delete;

    // Takes over the log sink and observes the installed recording audio backend (if any),
    // the Director, the settings store, the album and the dialogs.
    void attach();

    // The screen's class name for a scene: the type of its first child layer (else of its
    // first child, else of the scene itself), demangled.
    static std::string screenName(const eng::Scene* scene);
    // The demangled dynamic type name of a node.
    static std::string typeName(const eng::Node& node);

private:
    void onLog(int level, const std::string& line);
    void onScene(int kind, eng::Scene* scene, eng::Scene* previous, size_t depth);
    void onSettingsFlushed(const std::string& path, bool success);

    TraceWriter& _trace;
    bool _attachedLog = false;
    int _audioObserver = 0;
    int _sceneObserver = 0;
    int _flushObserver = 0;
    int _saveObserver = 0;
    int _dialogObserver = 0;
    int _gameObserver = 0;
};

}  // namespace kv
