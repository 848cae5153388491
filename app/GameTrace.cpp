#include "app/GameTrace.h"

#include <cxxabi.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <typeinfo>

#include "app/TraceWriter.h"
#include "Classes/Depends/extend/KDDialog.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Log.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Scene.h"
#include "engine/ui/Text.h"

namespace kv {

namespace {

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

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool isVolumeCall(eng::AudioCall::Kind kind) {
    return kind == eng::AudioCall::Kind::MusicVolume || kind == eng::AudioCall::Kind::EffectsVolume;
}

}  // namespace

// Stands between a dialog and its screen: reports the answer, then passes it on.
struct GameTrace::TrackedDialog : public KDDialogDelegate {
    TrackedDialog(GameTrace& owner, kids::KDDialog* dialog, std::string message)
        : owner(owner), dialog(dialog), message(std::move(message)) {}

    void answered(const char* answer) {
        TraceWriter::Fields f = TraceWriter::Fields::object();
        f["message"] = message;
        f["answer"] = answer;
        owner.m_trace.write("dialog_answered", f);
    }
    void onPositiveClicked(eng::Node* d) override {
        answer = "yes";
        answered("yes");
        if (inner) {
            inner->onPositiveClicked(d);
        }
    }
    void onNegativeClicked(eng::Node* d) override {
        answer = "no";
        answered("no");
        if (inner) {
            inner->onNegativeClicked(d);
        }
    }
    void onDialogDismiss() override {
        if (answer.empty()) {
            answer = "dismissed";
            answered("dismissed");
        }
        if (inner) {
            inner->onDialogDismiss();
        }
    }

    GameTrace& owner;
    eng::RefPtr<kids::KDDialog> dialog;  // kept until it has left the scene graph
    std::string message;
    std::string answer;
    KDDialogDelegate* inner = nullptr;
};

GameTrace::GameTrace(TraceWriter& trace) : m_trace(trace) {}

GameTrace::~GameTrace() {
    // Dialogs still open get their screens back as delegates.
    for (auto& [dialog, tracked] : m_dialogs) {
        if (dialog->getDelegate() == tracked.get()) {
            dialog->setDelegate(tracked->inner);
        }
    }
    m_dialogs.clear();
    if (m_attachedLog) {
        eng::Log::setSink(nullptr);
    }
    if (m_audioObserver) {
        if (eng::RecordingAudio* audio = eng::RecordingAudio::current()) {
            audio->removeObserver(m_audioObserver);
        }
    }
}

void GameTrace::attach() {
    eng::Log::setSink([this](eng::LogLevel level, const std::string& line) {
        onLog(static_cast<int>(level), line);
    });
    m_attachedLog = true;
    if (eng::RecordingAudio* audio = eng::RecordingAudio::current()) {
        m_audioObserver = audio->addObserver([this](const eng::AudioCall& call) {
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
                f["volume"] = std::round(call.volume * 1000.0) / 1000.0;
            }
            if (!call.ids.empty()) {
                f["ids"] = call.ids;
            }
            m_trace.write(eng::toString(call.kind), f);
        });
    }
}

void GameTrace::onLog(int level, const std::string& line) {
    TraceWriter::Fields f = TraceWriter::Fields::object();
    f["level"] = levelName(static_cast<eng::LogLevel>(level));
    f["message"] = line;
    m_trace.write("log", f);
    // The bridge reports each album save as "saveToAlbum <path> saved|failed".
    const std::string prefix = "saveToAlbum ";
    if (line.rfind(prefix, 0) == 0) {
        bool saved = endsWith(line, " saved");
        if (saved || endsWith(line, " failed")) {
            std::string rest = line.substr(prefix.size());
            TraceWriter::Fields a = TraceWriter::Fields::object();
            a["path"] = rest.substr(0, rest.rfind(' '));
            a["success"] = saved;
            m_trace.write("album_saved", a);
        }
    }
}

std::string GameTrace::typeName(const eng::Node& node) {
    const char* mangled = typeid(node).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> plain(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && plain ? std::string(plain.get()) : std::string(mangled);
}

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

void GameTrace::afterFrame() {
    checkScenes();
    checkDialogs();
    checkSettings();
}

void GameTrace::findDialogs(eng::Node* node, std::vector<kids::KDDialog*>* out) const {
    if (auto* dialog = dynamic_cast<kids::KDDialog*>(node)) {
        out->push_back(dialog);
    }
    for (eng::Node* child : node->getChildren()) {
        findDialogs(child, out);
    }
}

void GameTrace::checkDialogs() {
    // Dialogs that left the scene graph are let go (their answer was heard on the way out).
    for (auto it = m_dialogs.begin(); it != m_dialogs.end();) {
        kids::KDDialog* dialog = it->first;
        if (dialog->getParent() == nullptr) {
            if (dialog->getDelegate() == it->second.get()) {
                dialog->setDelegate(it->second->inner);
            }
            if (it->second->answer.empty()) {
                it->second->answered("closed");
            }
            it = m_dialogs.erase(it);
        } else {
            ++it;
        }
    }
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    if (!running) {
        return;
    }
    std::vector<kids::KDDialog*> found;
    findDialogs(running, &found);
    for (kids::KDDialog* dialog : found) {
        auto it = m_dialogs.find(dialog);
        if (it == m_dialogs.end()) {
            std::string message =
                dialog->getTextWidget() ? dialog->getTextWidget()->getString() : "";
            auto tracked = std::make_unique<TrackedDialog>(*this, dialog, message);
            TraceWriter::Fields f = TraceWriter::Fields::object();
            f["message"] = message;
            f["buttons"] = dialog->getType() == kids::KDDialogTypeOneButton
                               ? std::vector<std::string>{"yes"}
                               : std::vector<std::string>{"yes", "no"};
            m_trace.write("dialog_shown", f);
            it = m_dialogs.emplace(dialog, std::move(tracked)).first;
        }
        // The screen may set (or set again) its delegate after showing the dialog.
        TrackedDialog* tracked = it->second.get();
        KDDialogDelegate* current = dialog->getDelegate();
        if (current != tracked) {
            tracked->inner = current;
            dialog->setDelegate(tracked);
        }
    }
}

void GameTrace::checkScenes() {
    eng::Director* d = eng::Director::getInstance();
    const eng::Scene* running = d->getRunningScene();
    size_t count = d->getSceneCount();
    const eng::Scene* top = m_stack.empty() ? nullptr : m_stack.back().first;
    if (running == top && count == m_stack.size()) {
        return;
    }
    auto report = [this](const char* event, const std::string& screen, size_t depth) {
        TraceWriter::Fields f = TraceWriter::Fields::object();
        f["screen"] = screen;
        f["depth"] = depth;
        m_trace.write(event, f);
    };
    if (!running || count == 0) {
        // The last scene went away: the director ended.
        while (!m_stack.empty()) {
            std::string name = m_stack.back().second;
            m_stack.pop_back();
            report("scene_popped", name, m_stack.size());
        }
        return;
    }
    std::string name = screenName(running);
    if (m_stack.empty()) {
        m_stack.assign(count ? count - 1 : 0, {nullptr, ""});
        m_stack.emplace_back(running, name);
        report("scene_run", name, m_stack.size());
    } else if (count == m_stack.size() + 1) {
        m_stack.emplace_back(running, name);
        report("scene_pushed", name, m_stack.size());
    } else if (count < m_stack.size()) {
        // Popped down to a scene that was below; the screens above it are gone.
        std::string popped = m_stack.back().second;
        m_stack.resize(count);
        m_stack.back() = {running, name};
        TraceWriter::Fields f = TraceWriter::Fields::object();
        f["screen"] = name;
        f["popped"] = popped;
        f["depth"] = count;
        m_trace.write("scene_popped", f);
    } else {
        // Same depth, another scene on top (or a jump we cannot tell apart from one).
        std::string old = m_stack.back().second;
        m_stack.resize(count, {nullptr, ""});
        m_stack.back() = {running, name};
        TraceWriter::Fields f = TraceWriter::Fields::object();
        f["screen"] = name;
        f["replaced"] = old;
        f["depth"] = count;
        m_trace.write("scene_replaced", f);
    }
}

void GameTrace::watchSettingsFile(const std::string& path) {
    m_settingsPath = path;
    struct stat st {};
    m_settingsSeen = ::stat(path.c_str(), &st) == 0;
    if (m_settingsSeen) {
        m_settingsInode = st.st_ino;
        m_settingsMtime =
            static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
        m_settingsSize = static_cast<long long>(st.st_size);
    }
}

void GameTrace::checkSettings() {
    if (m_settingsPath.empty()) {
        return;
    }
    struct stat st {};
    if (::stat(m_settingsPath.c_str(), &st) != 0) {
        return;
    }
    long long mtime = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    long long size = static_cast<long long>(st.st_size);
    // Settings are written to a temporary file and renamed over the old one, so every write
    // shows as a new inode (or at least a new time stamp).
    if (m_settingsSeen && st.st_ino == m_settingsInode && mtime == m_settingsMtime &&
        size == m_settingsSize) {
        return;
    }
    m_settingsSeen = true;
    m_settingsInode = st.st_ino;
    m_settingsMtime = mtime;
    m_settingsSize = size;
    TraceWriter::Fields f = TraceWriter::Fields::object();
    f["path"] = m_settingsPath;
    std::ifstream in(m_settingsPath);
    std::stringstream text;
    text << in.rdbuf();
    TraceWriter::Fields values = TraceWriter::Fields::parse(text.str(), nullptr, false);
    if (!values.is_discarded()) {
        // The store keeps its keys under "values" next to a format number.
        f["values"] = values.contains("values") ? values["values"] : values;
    }
    m_trace.write("settings_written", f);
}

}  // namespace kv
