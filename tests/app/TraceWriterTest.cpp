/*
 * Writes events with kv::TraceWriter to a file in the test temp folder and reads that file back as
 * plain lines, in the first two tests while the writer is still open. Between them the tests fix
 * the order of fields in a line, the rounding of the time, the escaping of text and the report of
 * a path that cannot be opened. File names carry the process id, so runs side by side do not share
 * a file.
 */
#include <unistd.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/TraceWriter.h"

namespace {

using kv::TraceWriter;
using json = nlohmann::json;

std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

TEST(TraceWriter, OneObjectPerLineWithFrameTimeAndEventFirst) {
    std::string path = testing::TempDir() + "trace_basic_" + std::to_string(::getpid()) + ".jsonl";
    TraceWriter w;
    std::string error;
    ASSERT_TRUE(w.open(path, &error)) << error;
    unsigned frame = 7;
    // Three decimals reach the file, so 0.1166666 is expected as 0.117.
    double t = 0.1166666;
    // The clock captures frame and t by reference: setting frame to 8 further down changes the
    // stamp of the next write without another setClock.
    w.setClock([&](unsigned* f, double* s) {
        *f = frame;
        *s = t;
    });
    TraceWriter::Fields f = TraceWriter::Fields::object();
    f["screen"] = "HomeLayer";
    f["depth"] = 1;
    f["frame"] = 99;  // an event's own field never takes the place of the frame count
    w.write("scene_run", f);
    frame = 8;
    w.write("script_done");
    // Flushed at once: readable before the writer closes.
    std::vector<std::string> lines = readLines(path);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              R"({"frame":7,"t":0.117,"event":"scene_run","screen":"HomeLayer","depth":1})");
    EXPECT_EQ(lines[1], R"({"frame":8,"t":0.117,"event":"script_done"})");
}

TEST(TraceWriter, AwkwardTextStaysOnOneParseableLine) {
    const std::vector<std::string> texts = {
        "quote \" backslash \\ slash /",
        "new\nline and\rreturn and\ttab",
        std::string("control \x01\x1f and nul ") + std::string(1, '\0') + " end",
        "unicode: Pirss \xC3\xA9 \xE2\x9C\x93",
        "broken utf-8: \xC3 \xFF\xFE end",
        "",
    };
    std::string path = testing::TempDir() + "trace_escape_" + std::to_string(::getpid()) + ".jsonl";
    TraceWriter w;
    ASSERT_TRUE(w.open(path, nullptr));
    for (const std::string& t : texts) {
        TraceWriter::Fields f = TraceWriter::Fields::object();
        f["message"] = t;
        w.write("log", f);
    }
    std::vector<std::string> lines = readLines(path);
    // A line break written raw would split its event over two lines and make this count too large.
    ASSERT_EQ(lines.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        // With exceptions off, a bad line gives a discarded value, which the next check reports
        // together with the text.
        json j = json::parse(lines[i], nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << lines[i];
        EXPECT_EQ(j["event"], "log");
        // Index 4 is the text with broken UTF-8, which cannot come back unchanged; a text added
        // before it shifts this number.
        if (i != 4) {
            EXPECT_EQ(j["message"].get<std::string>(), texts[i]) << lines[i];
        } else {
            // Invalid bytes are replaced, the valid text around them kept.
            std::string m = j["message"].get<std::string>();
            EXPECT_EQ(m.rfind("broken utf-8: ", 0), 0u);
            EXPECT_NE(m.find(" end"), std::string::npos);
        }
    }
}

TEST(TraceWriter, UnwritablePathIsReported) {
    // A file cannot be a folder, whoever runs the test.
    std::string blocker = testing::TempDir() + "trace_blocker_" + std::to_string(::getpid());
    std::ofstream(blocker) << "x";
    TraceWriter w;
    std::string error;
    EXPECT_FALSE(w.open(blocker + "/trace.jsonl", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(w.isOpen());
    w.write("ignored");  // harmless without a file
}

}  // namespace
