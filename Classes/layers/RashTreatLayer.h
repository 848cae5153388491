// The rash treatment: dab the rash with the iodine swab until it fades, then choose one of
// the collars from a scrolling column in the tray and drag it onto the pet's neck.
#pragma once

#include "Classes/handler/RashIodineHandler.h"
#include "Classes/layers/TreatLayer.h"

namespace eng {
class Sprite;
namespace ui {
class ListView;
}
}  // namespace eng
class IdoineTweezer;
class ModelLayer;

class RashTreatLayer : public TreatLayer {
public:
    static constexpr const char* kRashName = "rash";
    static constexpr const char* kTipName = "tiptag";
    static constexpr const char* kNecklaceName = "necklace";
    // Collars in the column.
    static constexpr int kCollarCount = 11;
    // Spoken as the collars come.
    static constexpr const char* kCollarLine = "Now give %s a pretty collar!";
    // Seconds the dropped collar flies to the neck, then rests before the treatment ends.
    static constexpr float kSettleFly = 0.3f;
    static constexpr float kSettlePause = 0.3f;

    static RashTreatLayer* create(ModelLayer* model);
    ~RashTreatLayer() override;

    // The collar being dragged; the screen holds a counted reference to it.
    virtual eng::Sprite* getSelTool() const { return m_pSelTool; }
    virtual void setSelTool(eng::Sprite* sprite);
    // TreatLayer::init, the tools, then stepEnd as the end of the dabbing step.
    virtual bool init(ModelLayer* model);
    using TreatLayer::init;
    // A collar is pulled out of the column: its picture follows the finger.
    virtual void onNecklaceTouchBegin(eng::Ref* button);
    virtual void onNecklaceTouchMoved(eng::Ref* button);
    // A tap on a collar icon: nothing.
    virtual void onNecklaceTouch(eng::Ref* button);
    // The collar let go: on the neck it settles there, elsewhere it is lost.
    virtual void onNecklaceTouchEnd(eng::Ref* button);

    // The tray, the swab, the bottle and the rash.
    void createTool();
    // The rash is gone: the collar column appears in the tray.
    void stepEnd(int step);
    // The centre of the neck.
    eng::Vec2 getTipPostion() const;

    IdoineTweezer* getSwab() const { return m_pSwab; }
    eng::Sprite* getBottle() const { return m_pBottle; }
    eng::Sprite* getRash() const { return m_pRash; }
    eng::ui::ListView* getCollarColumn() const { return m_pCollarColumn; }
    const RashIodineHandler& getHandler() const { return m_handler; }

protected:
    RashTreatLayer() = default;

private:
    // The collar has settled: the treatment ends, and no dragged collar or marker stays.
    void necklaceSettled();
    // Takes the dragged collar and its marker off the screen.
    void dropSelTool();

    eng::Sprite* m_pBottle = nullptr;
    ModelLayer* m_pModelLayer = nullptr;
    eng::Sprite* m_pRash = nullptr;
    RashIodineHandler m_handler;
    eng::Sprite* m_pSelTool = nullptr;
    IdoineTweezer* m_pSwab = nullptr;
    eng::ui::ListView* m_pCollarColumn = nullptr;
};
