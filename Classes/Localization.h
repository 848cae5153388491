#pragma once

#include <string>
#include <vector>

#include "engine/core/Singleton.h"

// Builds the resource search paths from the frame size and the device's language: the
// language folder first, then "res-normal".
class Localization : public eng::Singleton<Localization> {
    friend class eng::Singleton<Localization>;

public:
    // Adds each subfolder to each folder already listed (plain concatenation) and hands the
    // result to the engine.
    void setSearchPaths(const std::vector<std::string>& subfolders);
    // Rebuilds the list from scratch for the current frame and language and hands it to the
    // engine; the first getInstance() runs it.
    void _initSearchPath();

    const std::vector<std::string>& getSearchPaths() const { return m_vSearchPaths; }

private:
    Localization();

    std::string m_sSearchPath = "res";
    std::string m_sDefaultPath = "res-normal";
    std::vector<std::string> m_vSearchPaths;
};
