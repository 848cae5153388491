// Connects the trace to what the game does: scene changes (derived from the Director's
// running scene and stack size after every frame, since the Director reports no changes),
// audio calls (through the recording audio backend), log lines, the album save (from the
// bridge's log line), settings writes (the settings file replaced on disk) and dialogs (found
// in the running scene; their answers heard through a delegate put between the dialog and
// its screen, which passes every call on).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

namespace eng {
class Node;
class Scene;
}  // namespace eng
namespace kids {
class KDDialog;
}

namespace kv {

class TraceWriter;

class GameTrace {
public:
    explicit GameTrace(TraceWriter& trace);
    // Detaches everything it attached.
    ~GameTrace();
    GameTrace(const GameTrace&) = delete;
    GameTrace& operator=(const GameTrace&) = delete;

    // Takes over the log sink and observes the installed recording audio backend (if any).
    void attach();
    // The settings file whose writes are reported.
    void watchSettingsFile(const std::string& path);
    // Call after every frame: reports scene changes and settings writes since the last call.
    void afterFrame();

    // The screen's class name for a scene: the type of its first child layer (else of its
    // first child, else of the scene itself), demangled.
    static std::string screenName(const eng::Scene* scene);
    // The demangled dynamic type name of a node.
    static std::string typeName(const eng::Node& node);

private:
    void onLog(int level, const std::string& line);
    void checkScenes();
    void checkSettings();
    void checkDialogs();
    void findDialogs(eng::Node* node, std::vector<kids::KDDialog*>* out) const;

    struct TrackedDialog;

    TraceWriter& m_trace;
    bool m_attachedLog = false;
    int m_audioObserver = 0;
    // Our picture of the Director's stack, bottom first, with each screen's name.
    std::vector<std::pair<const eng::Scene*, std::string>> m_stack;
    std::string m_settingsPath;
    bool m_settingsSeen = false;
    ino_t m_settingsInode = 0;
    long long m_settingsMtime = 0;
    long long m_settingsSize = -1;
    std::map<kids::KDDialog*, std::unique_ptr<TrackedDialog>> m_dialogs;
};

}  // namespace kv
