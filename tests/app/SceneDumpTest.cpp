// The scene dump names pictures as the game asks for them, whatever resource set the file came
// from: a robot that looks for "content/game/point.png" must find it at every frame size and in
// every language.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/Depends/extend/KDDialog.h"
#include "app/SceneDump.h"
#include "engine/core/Core.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/LayerColor.h"
#include "engine/render/RenderTexture.h"

namespace {

TEST(SceneDump, PictureNamesLeaveOutTheResourceSet) {
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"/game/Resources/res-normal/content/game/point.png", "content/game/point.png"},
        {"/game/Resources/res-normal-2x/content/game/point.png", "content/game/point.png"},
        {"/game/Resources/res-normal-de/config/studio_ui/home/home_play_1.png",
         "config/studio_ui/home/home_play_1.png"},
        {"/game/Resources/content/bg/bg_home.jpg", "content/bg/bg_home.jpg"},
        {"/other/place/res-normal-2x/write/close.png", "write/close.png"},
        {"/other/place/picture.png", "/other/place/picture.png"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kv::resourceName(c.path), c.name) << c.path;
    }
}

// The nodes a dump lists, by name, in their order; and one node's box.
std::vector<std::string> names(const nlohmann::ordered_json& scene) {
    std::vector<std::string> out;
    for (const auto& n : scene["nodes"]) {
        if (!n["name"].get<std::string>().empty()) {
            out.push_back(n["name"]);
        }
    }
    return out;
}
nlohmann::ordered_json boxOf(const nlohmann::ordered_json& scene, const std::string& name) {
    for (const auto& n : scene["nodes"]) {
        if (n["name"] == name) {
            return n["box"];
        }
    }
    return nullptr;
}

eng::Node* block(const char* name, float x, float y, float w, float h, eng::Node* parent,
                 int z = 0) {
    eng::Node* n = eng::LayerColor::create(eng::Color4B(200, 40, 40, 255), w, h);
    n->setName(name);
    n->setPosition(x, y);
    parent->addChild(n, z);
    return n;
}

class SceneDumpScene : public testing::Test {
protected:
    void SetUp() override {
        eng::Director::getInstance()->reset();
        eng::Director::getInstance()->getView()->setFrameSize(960, 640);
        eng::Director::getInstance()->getView()->setDesignResolutionSize(
            960, 640, eng::ResolutionPolicy::SHOW_ALL);
        scene = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(scene);
        eng::Director::getInstance()->step(1.f / 60.f);
    }
    void TearDown() override { eng::Director::getInstance()->reset(); }
    eng::Scene* scene = nullptr;
};

// What the dump lists is what is drawn, in the order it is drawn: a child below zero before
// its parent, the parts a clip cuts away left out, a picture by the box it shows.
TEST_F(SceneDumpScene, NodesComeInDrawingOrderWithTheBoxesThatShow) {
    eng::Node* parent = block("parent", 0, 0, 400, 300, scene);
    block("above", 10, 10, 20, 20, parent, 1);
    block("beneath", 10, 10, 20, 20, parent, -1);

    eng::Node* stencil = eng::LayerColor::create(eng::Color4B(255, 255, 255, 255), 100, 80);
    eng::ClippingNode* clip = eng::ClippingNode::create(stencil);
    clip->setPosition(500, 100);
    scene->addChild(clip);
    block("half cut", 50, 40, 200, 200, clip);               // shows 50 x 40 of itself
    block("cut away", 300, 300, 50, 50, clip);               // outside the stencil: nothing shows
    eng::ClippingNode* empty = eng::ClippingNode::create();  // no stencil: nothing inside shows
    scene->addChild(empty);
    block("no stencil", 0, 0, 50, 50, empty);

    eng::RenderTexture* picture = eng::RenderTexture::create(60, 40);
    picture->setName("picture");
    picture->setPosition(800, 500);
    scene->addChild(picture);

    const nlohmann::ordered_json dump = kv::dumpScene(scene);
    EXPECT_EQ(names(dump),
              (std::vector<std::string>{"beneath", "parent", "above", "half cut", "picture"}));
    EXPECT_EQ(boxOf(dump, "half cut"), nlohmann::ordered_json::parse("[550.0, 140.0, 50.0, 40.0]"));
    EXPECT_EQ(boxOf(dump, "picture"), nlohmann::ordered_json::parse("[770.0, 480.0, 60.0, 40.0]"));
}

// Two dialogs open: the dump names the one drawn on top, whichever came first.
TEST_F(SceneDumpScene, TheDialogNamedIsTheOneOnTop) {
    eng::FileUtils::getInstance()->setResourceRoot(KV_SOURCE_RESOURCE_DIR);
    eng::FileUtils::getInstance()->setSearchPaths({"res-normal"});
    kids::KDDialog* top =
        kids::KDDialog::createWithStudio("config/popup.json", kids::KDDialogTypeOneButton);
    kids::KDDialog* beneath =
        kids::KDDialog::createWithStudio("config/popup.json", kids::KDDialogTypeTwoButtons);
    ASSERT_NE(top, nullptr);
    ASSERT_NE(beneath, nullptr);
    top->setMessage("Saved!", "OK");
    beneath->setMessage("Leave the drawing?", "Yes", "No");
    scene->addChild(top, 200);
    scene->addChild(beneath, 100);  // the newer one, beneath
    EXPECT_EQ(kv::dumpScene(scene)["dialog"]["message"], "Saved!");
    eng::FileUtils::getInstance()->reset();
}

}  // namespace
