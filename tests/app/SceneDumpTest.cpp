// The scene dump names pictures as the game asks for them, whatever resource set the file came
// from: a robot that looks for "content/game/point.png" must find it at every frame size and in
// every language.

#include <gtest/gtest.h>

#include "app/SceneDump.h"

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

}  // namespace
