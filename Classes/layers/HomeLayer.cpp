/*
 * Builds the front screen on top of the layout that the base class loads, and leads from it to the
 * pet selection or the gallery. init adds the background under its lens, the halo and the buttons,
 * and relayout fits the background and lens to a changed screen. Both ways out replace the running
 * scene, and if the next screen cannot be built, home simply stays. A flag shared by the whole
 * process keeps the news call to the first entry, unless setFirstEntry sets it again.
 */
#include "Classes/layers/HomeLayer.h"

#include "Classes/DesignSpace.h"
#include "Classes/base/KDAudioPlayer.h"
#include "Classes/bridge/PlatformBridge.h"
#include "Classes/layers/GalleryLayer.h"
#include "Classes/layers/SelectLayer.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"

namespace {
// Set until the home screen has entered the running scene once.
bool s_bFirstEntry = true;
}  // namespace

const char* const HomeLayer::kLayoutFile = "config/home.json";
const char* const HomeLayer::kMusic = "bg/step-by-step.m4a";

// The layer comes first, so a layout that fails to load returns null before any scene is made.
eng::Scene* HomeLayer::createScene() {
    HomeLayer* layer = HomeLayer::create();
    if (layer == nullptr) {
        return nullptr;
    }
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(layer);
    return scene;
}

// Being in the destructor, the purge happens whether home gave way to the selection or to the
// gallery.
HomeLayer::~HomeLayer() {
    eng::Director::getInstance()->purgeCachedData();
}

// Only the layout is essential. Each picture is checked after loading, and a missing one leaves
// out its part while init still succeeds.
bool HomeLayer::init() {
    if (!initWithStudio(kLayoutFile)) {
        return false;
    }

    m_pBackground = eng::Sprite::create("content/bg/bg_home.jpg");
    if (m_pBackground != nullptr) {
        scaleToCover(m_pBackground);
        // Drawn through the grid node, which bends it with a lens in the top-right corner.
        m_pLensGrid = eng::NodeGrid::create();
        m_pLensGrid->setTarget(m_pBackground);
        addChild(m_pLensGrid, 0);
        startLens();
    }  // else the file reader has said which picture and what is wrong

    m_pHalo = eng::Sprite::create("config/studio_ui/home/home_play_2.png");
    if (m_pHalo != nullptr) {
        m_pHalo->setPosition(CFVec2InDesignFrame(480, 222));
        // Same z-order as the background but added after it, and well below the menu at 100, so
        // the play button sits on top of its halo.
        addChild(m_pHalo, 0);
        // A full turn every three seconds ends at the angle it began with, so the repeat shows no
        // jump.
        m_pHalo->runAction(eng::RepeatForever::create(eng::RotateBy::create(3.0f, 360.0f)));
    }

    const char* play = "config/studio_ui/home/home_play_1.png";
    m_pPlayItem = eng::MenuItemImage::create(play, play, [this](eng::Ref*) { onPlay(); });
    if (m_pPlayItem != nullptr) {
        m_pPlayItem->setPosition(CFVec2InDesignFrame(480, 222));
        m_pPlayItem->setName("home_btn_play");  // found by name from outside (scene dump)
        guardTap(m_pPlayItem);
        eng::Menu* menu = eng::Menu::create(m_pPlayItem, nullptr);
        // With the menu at the origin, the positions of its items are also positions on this
        // layer.
        menu->setPosition(0.0f, 0.0f);
        addChild(menu, 100);
        // The child's saved pictures, on the grass left of the play button.
        const char* gallery = "config/studio_ui/home/home_gallery.png";
        m_pGalleryItem =
            eng::MenuItemImage::create(gallery, gallery, [this](eng::Ref*) { openGallery(); });
        if (m_pGalleryItem != nullptr) {
            m_pGalleryItem->setPosition(CFVec2InDesignFrame(150, 200));
            m_pGalleryItem->setName("home_btn_gallery");
            guardTap(m_pGalleryItem);
            menu->addChild(m_pGalleryItem);
        }
    }
    return true;
}

void HomeLayer::startLens() {
    if (m_pLensGrid == nullptr) {
        return;
    }
    // relayout calls this again while a lens is running. The old action and its grid have to go
    // first, or two endless lenses would work on the same node.
    m_pLensGrid->stopAllActions();
    m_pLensGrid->clearGrid();
    auto* lens = eng::Lens3D::create(
        2.0f, CFSize(32, 24), CFVec2FromBottomLeft(SCREEN_SIZE.width, SCREEN_SIZE.height), 45.0f);
    lens->setLensEffect(0.9f);
    lens->setConcave(true);
    m_pLensGrid->runAction(eng::RepeatForever::create(lens));
}

void HomeLayer::relayout(const ScreenChange& change) {
    HomeLayerBase::relayout(change);
    // The grid covers the screen from its corner; the picture in it and the lens in the
    // top-right corner follow the screen.
    if (m_pLensGrid != nullptr) {
        m_pLensGrid->setPosition(0.0f, 0.0f);
        // The background needs no check of its own: the grid node is created only when the
        // background has loaded.
        scaleToCover(m_pBackground);
        startLens();
    }
}

void HomeLayer::onPlay() {
    gotoNextScene();
    KDAudioPlayer::getInstance()->playEffect("ui/button_play.mp3");
}

void HomeLayer::openGallery() {
    KDAudioPlayer::getInstance()->playEffect("ui/button_common.mp3");
    if (eng::Scene* gallery = GalleryLayer::createScene()) {
        eng::Director::getInstance()->replaceScene(gallery);
    } else {
        eng::logWarning("HomeLayer::openGallery: the gallery could not be built");
    }
}

void HomeLayer::gotoNextScene() {
    SelectLayer* select = SelectLayer::create();
    if (select == nullptr) {
        return;  // its layout's reader has said what is wrong; home stays
    }
    // replaceScene is reached only with a finished selection layer, so a failed one never costs
    // the player the running screen.
    eng::Director::getInstance()->replaceScene(select->createScene());
}

void HomeLayer::onUIButtonClicked(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
    // The base acts first, opening the parents' gate for these two buttons; what follows only adds
    // the click sound. Other tags pass through silently.
    HomeLayerBase::onUIButtonClicked(sender, type);
    if (type != eng::ui::Widget::TouchEventType::ENDED) {
        return;
    }
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (node == nullptr) {
        return;
    }
    switch (node->getTag()) {
        case TAG_HOME_MORE:
        case TAG_HOME_SET:
            KDAudioPlayer::getInstance()->playEffect("ui/button_common.mp3");
            break;
        default:
            break;
    }
}

void HomeLayer::onEnter() {
    HomeLayerBase::onEnter();
    if (s_bFirstEntry) {
        // Cleared before the call, so a later return to home in the same process skips the news.
        // The music, in contrast, is requested on each entry.
        s_bFirstEntry = false;
        DeviceServices::getInstance()->doNewsBlast();
    }
    KDAudioPlayer::getInstance()->playBackGroundMusic(kMusic);
}

void HomeLayer::onExit() {
    HomeLayerBase::onExit();
}

bool HomeLayer::isFirstEntry() {
    return s_bFirstEntry;
}

void HomeLayer::setFirstEntry(bool first) {
    s_bFirstEntry = first;
}
