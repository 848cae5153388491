// Where most of a visit happens. It runs the stages in turn (doctor's tip, splinter and wound
// with the tray's tools, the search with the instruments, the treatment layer on top) and
// hands over to dress-up once the treatment layer calls back with the cure.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Classes/ModelName.h"
#include "Classes/ZOrder.h"
#include "Classes/base/LayerBase.h"
#include "Classes/handler/BandageHandler.h"
#include "Classes/handler/IodineHandler.h"
#include "Classes/handler/MandifingGlassHandler.h"
#include "Classes/handler/Thernineterhandler.h"
#include "Classes/handler/TweezerHandler.h"
#include "Classes/handler/XrayHandler.h"
#include "Classes/views/InjureSprite.h"
#include "engine/core/Core.h"
#include "engine/ui/UI.h"

class CoverLayer;
class Magnify;
class ModelLayer;
class TreatLayer;

namespace eng {
class Sprite;
}

class GameLayer : public LayerBase {
public:
    // Depths on the screen.
    static constexpr int kZBackground = zorder::kBackground;
    static constexpr int kZModel = zorder::kPet;
    static constexpr int kZInjure = kZModel + 1;
    static constexpr int kZTreat = kZModel + 10;
    static constexpr int kZTools = zorder::kLayout - 2;
    static constexpr int kZLayout = zorder::kLayout;
    static constexpr int kZRibbon = zorder::kLayout;
    // The doctor's tips lie over the pet and the instruments but under the layout, whose only
    // button in sight while one speaks is the back button (the tray is out then): it stays in
    // sight and in reach, as the back key does.
    static constexpr int kZTip = zorder::kLayout - 1;
    // Seconds from the cure to the dress-up screen.
    static constexpr float kDressDelay = 4.5f;
    // Tag of that delayed hand-over on the screen.
    static constexpr int kTagGotoDress = 4500;
    // The back dialog's name and message.
    static const char* const kBackDialogName;
    static const char* const kBackMessage;
    static const char* const kMusic;
    // Spoken (no pop-up) as the instruments arrive.
    static const char* const kInstrumentsLine;
    // Name of the falling ribbons at the cure.
    static const char* const kRibbonsName;

    // Where the examination goes once the pet is cured: by default openDressLayer; tests
    // replace it to see the hand-over.
    static std::function<void(ModelName)> s_fOpenDressLayer;
    // Replaces the running scene with the dress-up screen of `model`; when that screen cannot
    // be built the visit stays where it is (logged).
    static void openDressLayer(ModelName model);

    KV_CREATE_FUNC(GameLayer)
    ~GameLayer() override;

    // The background picture.
    bool init() override;
    // Stage 0: layout, injuries, the hidden ailment, the pet and the first tip.
    void buildModelByIndex(ModelName model);
    // A new scene holding this screen.
    eng::Scene* createScene();

    // The layout "config/game.json": the tray off the right edge and the back button.
    void confgStudioByModelIndex();
    // The two outer injuries and the hidden ailment.
    void createExternalInjury();
    // Stage 1: tweezers, iodine cotton and band-aid on the tray, which slides in.
    void createExternalInjuryTools();
    // Stage 2: x-ray plate, magnifying glass, thermometer and their viewers.
    void createInternalInjureyCheckTools();

    // Stage callbacks.
    void doctorTipLayerCloseCallback(CoverLayer* cover);
    void didExternalInjureCure();
    void externalInjuredidFound();
    void didCureFinish();
    void gotoDressLayer();

    // The back key and the back button: "are you sure?" at depth 400.
    bool onKeyReleased() override;
    // "back" confirmed: a new pet selection.
    void onPositiveClicked(eng::Node* dialog) override;
    void onNegativeClicked(eng::Node* dialog) override;

    // Back-key registration and the music.
    void onEnter() override;
    // Keeps the viewers on their instruments.
    void update(float dt) override;

    using LayerBase::onKeyReleased;

    ModelName getModelName() const { return m_eModelName; }
    eng::ui::Widget* getUIRoot() const { return m_pUIRoot; }
    eng::ui::Widget* getSurgicalTray() const { return m_pSurgicalTray; }
    eng::Layer* getInjureLayer() const { return m_pInjureLayer; }
    const std::vector<eng::RefPtr<InjureSprite>>& getInjureSprites() const {
        return m_vInjureSprites;
    }
    ModelLayer* getModelLayer() const { return m_pModelLayer; }
    eng::Layer* getToolLayer() const { return m_pToolLayer; }
    eng::Layer* getViewLayer() const { return m_pViewLayer; }
    eng::Sprite* getXrayMask() const { return m_pXrayMask; }
    kids::KDTargetRectSprite* getXrayTool() const { return m_pXrayTool; }
    kids::KDTargetRectSprite* getMagnifierTool() const { return m_pMagnifierTool; }
    kids::KDTargetRectSprite* getThermometerTool() const { return m_pThermometerTool; }
    Magnify* getMagnify() const { return m_pMagnify; }
    ModelLayer* getXrayModel() const { return m_pXrayModel; }
    ModelLayer* getMagnifyModel() const { return m_pMagnifyModel; }
    TreatLayer* getTreatLayer() const { return m_pTreatLayer; }
    BandageHandler& getBandageHandler() { return m_bandageHandler; }
    // The tray's off-screen and on-screen positions.
    static eng::Vec2 trayOutPosition();
    static eng::Vec2 trayInPosition();
    // Where the magnifying glass and the thermometer rest, for the screen as it is now.
    static eng::Vec2 magnifierStart();
    static eng::Vec2 thermometerStart();
    // Where the ribbons fall from.
    static eng::Vec2 ribbonsPosition();

protected:
    GameLayer() = default;

    ModelName m_eModelName = MODEL_DOG1;
    eng::ui::Widget* m_pUIRoot = nullptr;
    eng::ui::Widget* m_pSurgicalTray = nullptr;
    eng::Layer* m_pInjureLayer = nullptr;
    std::vector<eng::RefPtr<InjureSprite>> m_vInjureSprites;
    IodineHandler m_iodineHandler;
    BandageHandler m_bandageHandler;
    ModelLayer* m_pModelLayer = nullptr;
    Thernineterhandler m_thermometerHandler;
    MandifingGlassHandler m_magnifyHandler;
    XrayHandler m_xrayHandler;
    eng::Layer* m_pToolLayer = nullptr;
    eng::Layer* m_pViewLayer = nullptr;
    eng::Sprite* m_pXrayMask = nullptr;
    kids::KDTargetRectSprite* m_pXrayTool = nullptr;
    kids::KDTargetRectSprite* m_pMagnifierTool = nullptr;
    kids::KDTargetRectSprite* m_pThermometerTool = nullptr;
    Magnify* m_pMagnify = nullptr;
    TweezerHandler m_tweezerHandler;

protected:
    // After a resize: the tray keeps to the right edge, in or out as it was; the glass and
    // the thermometer to the left; parked instruments stay parked; the lens shows the screen
    // as it is now.
    void relayout(const ScreenChange& change) override;

private:
    std::vector<InjureSprite*> injureSprites() const;
    // The recorded rectangle of a body area as the tool's next target; an area without a
    // rectangle becomes a target no drag can reach (logged once per area).
    void addBodyAreaTarget(kids::KDTargetRectSprite* tool, const std::string& area);
    // The lens's content (background and the outer injuries' picture) for SCREEN_SIZE.
    void fitMagnifyContent();
    // One instrument resting at `start`, taking touches and gliding back when let go; null
    // when its picture cannot be read.
    static kids::KDTargetRectSprite* makeInstrument(const char* picture, const eng::Vec2& start,
                                                    const eng::Rect& collision, int moveOut);
    // The instruments of stage 2, each with its viewer and handler.
    void createXray();
    void createMagnifier();
    void createThermometer();

    ModelLayer* m_pXrayModel = nullptr;
    ModelLayer* m_pMagnifyModel = nullptr;
    eng::Layer* m_pMagnifyContent = nullptr;
    eng::Sprite* m_pMagnifyBackground = nullptr;
    eng::Node* m_pMagnifySnapshot = nullptr;
    TreatLayer* m_pTreatLayer = nullptr;
    bool m_bOuterCured = false;
    bool m_bTrayIn = false;  // the outer-injury tools are on the tray, slid in or sliding
    bool m_bAilmentFound = false;
    bool m_bCured = false;
    std::set<std::string> m_missingAreas;
};
