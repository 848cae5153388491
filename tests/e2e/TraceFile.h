// Reads a kidsvet trace for the end-to-end tests.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace e2e {

// Every line as a JSON object; a line that does not parse fails the test.
inline std::vector<nlohmann::json> readTrace(const std::string& path) {
    std::vector<nlohmann::json> events;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        EXPECT_TRUE(!j.is_discarded() && j.contains("event") && j.contains("frame") &&
                    j.contains("t"))
            << line;
        if (!j.is_discarded()) {
            events.push_back(j);
        }
    }
    return events;
}

// The events of the given kinds in order, as "event screen" / "event file" / "event answer".
inline std::vector<std::string> summary(const std::vector<nlohmann::json>& events,
                                        const std::vector<std::string>& kinds) {
    std::vector<std::string> out;
    for (const nlohmann::json& e : events) {
        std::string kind = e.value("event", "");
        if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) {
            continue;
        }
        std::string what;
        for (const char* key : {"screen", "file", "answer"}) {
            if (e.contains(key) && e[key].is_string()) {
                what = e[key].get<std::string>();
                break;
            }
        }
        out.push_back(what.empty() ? kind : kind + " " + what);
    }
    return out;
}

}  // namespace e2e
