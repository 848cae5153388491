// The include check: a tree whose includes point down the layers passes, and each kind of
// include that breaks them fails the check with the file, its line and the rule it breaks.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Exit code and combined output of one run; status stays -1 if the process could not be started or
// did not exit normally.
struct Result {
    int status = -1;
    std::string output;
};

Result runCheck(const fs::path& root) {
    // The quotes keep paths with spaces whole, and 2>&1 brings error messages into the output that
    // a failed test prints.
    const std::string command = std::string("'") + KV_PYTHON + "' '" + KV_LAYERS_SCRIPT +
                                "' --root '" + root.string() + "' 2>&1";
    Result result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) {
        // A line longer than the buffer arrives in pieces, and appending joins them again.
        result.output += buffer;
    }
    const int status = pclose(pipe);
    // pclose returns a wait status, not the exit code, so the code has to be extracted before it
    // is compared with 0 or 1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

class LayersTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kv_layers_XXXXXX").string();
        // mkdtemp writes the unique name over the X's in place, so it needs the string's own
        // writable buffer.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        // A tree that keeps the layers: every module and game folder with one include down.
        write("engine/core/Node.cpp", {"engine/core/Node.h"});
        write("engine/render/Sprite.cpp", {"engine/core/Node.h", "engine/core/Renderer.h"});
        write("engine/platform/sdl/Window.cpp",
              {"engine/platform/Platform.h", "engine/render/CairoRenderer.h"});
        // Many of the headers named in this tree are never written, so an include has to be judged
        // by its path alone. A file lying directly in Classes, like this one, is named
        // Classes/shared in the rule the DesignSpace.cpp case expects.
        write("Classes/DesignSpace.h", {"engine/core/Core.h"});
        write("Classes/Depends/extend/KDDialog.cpp",
              {"Classes/Depends/sprites/KDSprite.h", "Classes/DesignSpace.h"});
        write("Classes/handler/XrayHandler.cpp",
              {"Classes/handler/TreatmentHost.h", "Classes/views/Xray.h", "Classes/base/Base.h"});
        // Render.h is open to the game, while CairoRenderer.h is refused to DressLayer.cpp in the
        // cases below.
        write("Classes/layers/GameLayer.cpp",
              {"Classes/handler/XrayHandler.h", "engine/render/Render.h"});
        // Also directly in Classes, yet it may include Classes/layers, which DesignSpace.cpp may
        // not.
        write("Classes/AppDelegate.cpp", {"Classes/layers/HomeLayer.h"});
        write("app/Program.cpp", {"Classes/AppDelegate.h", "engine/render/CairoRenderer.h"});
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code form doesn't throw, so a failed cleanup can't fail a test.
        fs::remove_all(m_root, ec);
    }

    void write(const std::string& path, const std::vector<std::string>& includes) {
        fs::create_directories((m_root / path).parent_path());
        std::ofstream out(m_root / path, std::ios::app);
        out << "// fixture\n#include <vector>\n";
        for (const std::string& include : includes) {
            out << "#include \"" << include << "\"\n";
        }
    }

    fs::path m_root;
};

TEST_F(LayersTest, ATreeThatKeepsTheLayersPasses) {
    const Result result = runCheck(m_root);
    EXPECT_EQ(result.status, 0) << result.output;
}

TEST_F(LayersTest, EachKindOfBadIncludeFailsWithItsFileLineAndRule) {
    struct Case {
        const char* file;
        const char* include;
        const char* rule;
    } cases[] = {
        {"engine/core/Director.cpp", "engine/render/CairoRenderer.h",
         "engine/core may not include engine/render"},
        {"engine/ui/Widget.cpp", "Classes/base/LayerBase.h",
         "engine/ui may not include Classes/base"},
        {"engine/audio/AudioEngine.cpp", "app/Program.h", "engine/audio may not include app"},
        {"engine/render/Sprite.h", "engine/ui/Button.h", "engine/render may not include engine/ui"},
        {"Classes/Depends/extend/KDDialog.h", "Classes/base/LayerBase.h",
         "Classes/Depends/extend may not include Classes/base"},
        {"Classes/Depends/sprites/KDTargetRectSprite.cpp", "Classes/base/ParentsSettings.h",
         "Classes/Depends/sprites may not include Classes/base"},
        {"Classes/handler/NeedleToolHandler.cpp", "Classes/layers/TreatLayer.h",
         "Classes/handler may not include Classes/layers"},
        {"Classes/views/Xray.cpp", "Classes/handler/XrayHandler.h",
         "Classes/views may not include Classes/handler"},
        {"Classes/DesignSpace.cpp", "Classes/layers/GameLayer.h",
         "Classes/shared may not include Classes/layers"},
        {"Classes/model/InjureManger.cpp", "app/Program.h", "Classes/model may not include app"},
        {"Classes/layers/DressLayer.cpp", "engine/render/CairoRenderer.h",
         "the game sees the renderer's interface only"},
        {"Classes/layers/DressLayer.cpp", "engine/platform/sdl/Window.h",
         "Classes/layers may not include engine/platform/sdl"},
    };
    // The trees are rebuilt by calling the fixture's own methods, so each run sees exactly one bad
    // include and earlier cases leave nothing behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " -> " + c.include);
        // A fresh good tree for each case.
        TearDown();
        SetUp();
        // Line 1 is a comment, 2 a system include, 3 the bad one.
        write(c.file, {c.include});
        const Result result = runCheck(m_root);
        EXPECT_EQ(result.status, 1) << result.output;
        // The first case, for example, expects "engine/core/Director.cpp:3: includes
        // engine/render/CairoRenderer.h: engine/core may not include engine/render".
        const std::string line = std::string(c.file) + ":3: includes " + c.include + ": " + c.rule;
        EXPECT_NE(result.output.find(line), std::string::npos) << result.output;
        // The total shows that the rest of the tree added no complaint of its own.
        EXPECT_NE(result.output.find("1 include(s) break the layering"), std::string::npos)
            << result.output;
    }
}

TEST_F(LayersTest, EveryBadIncludeIsListedNotOnlyTheFirst) {
    write("engine/core/Director.cpp", {"engine/render/Sprite.h", "Classes/layers/GameLayer.h"});
    write("Classes/handler/TeethToolHandler.cpp", {"Classes/layers/TreatTools.h"});
    const Result result = runCheck(m_root);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.output.find("engine/core/Director.cpp:3:"), std::string::npos);
    EXPECT_NE(result.output.find("engine/core/Director.cpp:4:"), std::string::npos);
    EXPECT_NE(result.output.find("Classes/handler/TeethToolHandler.cpp:3:"), std::string::npos);
    EXPECT_NE(result.output.find("3 include(s) break the layering"), std::string::npos)
        << result.output;
}

// Runs on the real sources and needs no temporary tree, hence TEST without the fixture. An upward
// include added anywhere the check looks fails here, and the printed output names it.
TEST(LayersOfThisTree, EveryIncludePointsDownTheLayers) {
    const Result result = runCheck(KV_SOURCE_ROOT);
    EXPECT_EQ(result.status, 0) << result.output;
}

}  // namespace
