// The dress-up screen: the cured pet in one of its six outfits, stickers dragged onto the
// picture (and thrown away on the delete button), the pet's plate animation, and the photo
// that goes on to the design screen.
#pragma once

#include <string>

#include "Classes/ModelName.h"
#include "Classes/base/StudioLayer.h"
#include "Classes/handler/DecorationHandler.h"

class DressSelectLayer;
class ModelLayer;

namespace eng {
class RenderTexture;
}

class DressLayer : public StudioLayer {
public:
    // The music of the screen.
    static const char* const kMusic;
    // The message of the leave confirmation (with its trailing blank).
    static const char* const kBackMessage;
    // Name of the plate animation while it plays.
    static const char* const kPlateName;
    // The pet's movement while it eats from the plate.
    static const char* const kEatMovement;
    // Sounds: a picker opening, an outfit put on, a sticker added, the pet fed.
    static const char* const kPickerSound;
    static const char* const kOutfitSound;
    static const char* const kStickerSound;
    static const char* const kFeedSound;
    // Names of the curtain rail and the bunting under it, which hang from the screen's top.
    static const char* const kRailName;
    static const char* const kBuntingName;

    // The screen for `model` from `layoutFile`; null (logged) when it cannot be built.
    static DressLayer* create(const std::string& layoutFile, ModelName model);
    ~DressLayer() override;
    // A new scene holding this screen.
    eng::Scene* createScene();

    // Layout, background, buttons, the picker box and the pet without an outfit.
    virtual bool initWithFile(const std::string& layoutFile, ModelName model);
    using StudioLayer::initWithFile;

    // Routes the touch events of the layout's button `name` to onUIButtonClicked.
    void bindButtonEvent(const std::string& name);
    // The button dispatcher (touch ended only).
    virtual void onUIButtonClicked(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
    // The picker's callback: a sticker for "decoration", otherwise an outfit.
    void onGridItemClick(const std::string& type, int index);

    // Sound, then the leave confirmation; false while it is already open.
    bool onKeyReleased() override;
    using StudioLayer::onKeyReleased;
    // "Yes" of the leave confirmation goes back to the pet selection.
    void onPositiveClicked(eng::Node* dialog) override;
    void onNegativeClicked(eng::Node* dialog) override;

    // Back-key registration, the music, and (on arrival) the doctor's word on what to do here.
    void onEnter() override;
    // Back-key removal; unused pictures are dropped.
    void onExit() override;

    // The outfit category of a pet ("clothes1" .. "clothes4"); empty for an unknown value.
    static std::string getClothesType(ModelName model);
    // Renders the screen without its buttons and picker into a new picture of SCREEN_SIZE
    // (autoreleased); null when it cannot be made.
    eng::RenderTexture* takePhoto();

    ModelLayer* getModelLayer() const { return m_pModelLayer; }
    DressSelectLayer* getSelectLayer() const { return m_pSelectLayer; }
    eng::ui::Widget* getBoxSub() const { return m_pBoxSub; }
    ModelName getModelName() const { return m_eModelName; }
    DecorationHandler& getDecorationHandler() { return m_decorationHandler; }

protected:
    DressLayer() = default;

    // Where the pet stands: at home, or moved left as far as a picker open at the right
    // edge needs to leave it whole (never off the left edge).
    eng::Vec2 petPlace() const;

protected:
    // After a resize: the pet where petPlace() puts it; stickers aim at the bin where it is.
    void relayout(const ScreenChange& change) override;

private:
    static constexpr int kTagPetMove = 4701;
    // Moves the pet to petPlace(), gliding when `glide`.
    void placePet(bool glide);
    bool pickerOpen() const;
    void openPicker(const std::string& type);
    void playPlate();
    void gotoDesign();

    eng::ui::Widget* m_pBoxSub = nullptr;
    ModelName m_eModelName = MODEL_DOG1;
    ModelLayer* m_pModelLayer = nullptr;
    eng::Rect m_petBox;  // the pet's box at rest, relative to its position
    DressSelectLayer* m_pSelectLayer = nullptr;
    DecorationHandler m_decorationHandler;
    bool m_bGreeted = false;
};
