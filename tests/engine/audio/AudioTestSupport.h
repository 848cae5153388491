#pragma once

#include <string>
#include <vector>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

namespace kvtest {

// Points the search paths at the audio fixtures and collects log lines for one test.
class AudioFixtureScope {
public:
    AudioFixtureScope() {
        m_savedPaths = eng::FileUtils::getInstance()->getSearchPaths();
        eng::FileUtils::getInstance()->setSearchPaths({KV_TEST_FIXTURES});
        eng::Log::setSink(
            [this](eng::LogLevel, const std::string& line) { m_lines.push_back(line); });
    }
    ~AudioFixtureScope() {
        eng::Log::setSink(nullptr);
        eng::FileUtils::getInstance()->setSearchPaths(m_savedPaths);
    }
    AudioFixtureScope(const AudioFixtureScope&) = delete;
    AudioFixtureScope& operator=(const AudioFixtureScope&) = delete;

    const std::vector<std::string>& lines() const { return m_lines; }
    // How many log lines mention `text`.
    int linesWith(const std::string& text) const {
        int n = 0;
        for (const auto& l : m_lines) {
            n += l.find(text) != std::string::npos ? 1 : 0;
        }
        return n;
    }
    // The full path of a fixture.
    static std::string fixture(const std::string& name) {
        return std::string(KV_TEST_FIXTURES) + "/" + name;
    }

private:
    std::vector<std::string> m_savedPaths;
    std::vector<std::string> m_lines;
};

}  // namespace kvtest
