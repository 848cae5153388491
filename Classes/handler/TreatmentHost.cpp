/*
 * Serves the tool handlers with two stateless helpers: one turns a treatment step into a trace
 * event, the other fetches a pet's tool armature after checking that it can play the movement
 * wanted. A null armature is an expected result, not an error that stops the treatment.
 */
#include "Classes/handler/TreatmentHost.h"

#include "Classes/events/GameEvents.h"
#include "Classes/model/KdToolUtil.h"
#include "Classes/model/ModelLayer.h"
#include "engine/anim/Anim.h"

namespace Treatment {

void emitStep(const char* treatment, const char* step, const nlohmann::ordered_json& extra) {
    GameEvents::Fields fields = {{"treatment", treatment}, {"step", step}};
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        // A key in `extra` named "treatment" or "step" replaces the value set above, because the
        // later assignment wins.
        fields[it.key()] = it.value();
    }
    GameEvents::emit("treatment_step", fields);
}

eng::Armature* getToolArmature(ModelLayer* model, const std::string& movement) {
    const ModelName name = model->getModelName();
    eng::Armature* armature = KdToolUtil::getToolArmture(name);
    if (armature == nullptr) {
        eng::logWarning("Treatment: no tool animation for model %d: the %s animation is skipped",
                        static_cast<int>(name), movement.c_str());
        return nullptr;
    }
    if (!armature->getAnimation()->hasMovement(movement)) {
        eng::logWarning("Treatment: %s has no movement %s: the %s animation is skipped",
                        KdToolUtil::getToolFile(name).c_str(), movement.c_str(), movement.c_str());
        return nullptr;
    }
    armature->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    return armature;
}

}  // namespace Treatment
