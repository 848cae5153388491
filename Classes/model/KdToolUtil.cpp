/*
 * Finds a pet's tool animation in a fixed table and loads or unloads it through the shared
 * armature cache. Each public method goes through toolFile(), so a value outside the table yields
 * null or an empty string, or does nothing, instead of reading past the end.
 */
#include "Classes/model/KdToolUtil.h"

#include "engine/anim/Anim.h"

namespace {

struct ToolFile {
    const char* file;
    const char* name;
};

// The ModelName value is the index, so the order matters. The armature name is stored apart
// because it can differ from the folder, as "model_2" in dog1_tools does.
const ToolFile kToolFiles[] = {
    {"ani/dog2_tools/dog2_tools.ExportJson", "dog2_tools"},
    {"ani/cat2_tools/cat2_tools.ExportJson", "cat2_tools"},
    {"ani/dog1_tools/model_2.ExportJson", "model_2"},
    {"ani/cat_tools/cat_tools.ExportJson", "cat_tools"},
};

const ToolFile* toolFile(ModelName model) {
    const int index = static_cast<int>(model);
    return index >= 0 && index < 4 ? &kToolFiles[index] : nullptr;
}

}  // namespace

std::string KdToolUtil::getToolFile(ModelName model) {
    const ToolFile* tool = toolFile(model);
    return tool != nullptr ? tool->file : "";
}

std::string KdToolUtil::getToolName(ModelName model) {
    const ToolFile* tool = toolFile(model);
    return tool != nullptr ? tool->name : "";
}

eng::Armature* KdToolUtil::getToolArmture(ModelName model) {
    const ToolFile* tool = toolFile(model);
    if (tool == nullptr) {
        return nullptr;
    }
    // The file has to be registered first, since the armature is then created by name alone.
    if (!eng::ArmatureDataManager::getInstance()->addArmatureFileInfo(tool->file)) {
        return nullptr;  // the cache has logged what is wrong with the file
    }
    return eng::Armature::create(tool->name);
}

void KdToolUtil::releaseArmture(ModelName model) {
    if (const ToolFile* tool = toolFile(model)) {
        eng::ArmatureDataManager::getInstance()->removeArmatureFileInfo(tool->file);
    }
}
