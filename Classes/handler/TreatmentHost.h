// What a treatment's tool handlers see of the screen they work on: the node their markers and
// animations go on, the tray, the end of a step and the end of the treatment. The treatment
// screens implement it, so the handlers need nothing else of them.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace eng {
class Armature;
class Node;
}  // namespace eng
class ModelLayer;

class TreatmentHost {
public:
    // The screen itself: markers and animations are added to it, positions converted by it.
    virtual eng::Node* getTreatmentNode() = 0;
    // The tray the tools rest on; null once the treatment has ended (or without its picture).
    virtual eng::Node* getTray() const = 0;
    // The treatment is complete: reports the cure (once) and takes the tray away.
    virtual void treatEnd() = 0;
    // Step `step` of a treatment with more than one is complete: the screen goes on.
    virtual void finishStep(int step) = 0;

protected:
    ~TreatmentHost() = default;
};

namespace Treatment {

// Reports one step of a treatment to the trace: {"treatment", "step", ...extra}.
void emitStep(const char* treatment, const char* step,
              const nlohmann::ordered_json& extra = nlohmann::ordered_json::object());

// The pet's tool armature (KdToolUtil) with its anchor at (0.5, 0.5), not yet added or
// playing; null with a log line when the file or its movement `movement` is missing, and the
// caller then finishes the step at once rather than wait for an animation that never ends.
eng::Armature* getToolArmature(ModelLayer* model, const std::string& movement);

}  // namespace Treatment
