/*
 * Holds the visit's two current injuries and the rectangles of the pet's body areas. The injuries
 * are counted references swapped through one helper. Rectangles come in as world coordinates, are
 * stored without the design offset and get the present offset added on the way out, so they stay
 * right when the screen size changes between recording and reading.
 */
#include "Classes/model/InjureManger.h"

#include "Classes/DesignSpace.h"
#include "engine/anim/Anim.h"

namespace {

eng::Rect shifted(const eng::Rect& r, float dx, float dy) {
    return eng::Rect(r.origin.x + dx, r.origin.y + dy, r.size.width, r.size.height);
}

}  // namespace

const char* const InjureManger::kBoneAreas[kBoneCount] = {"duangu1", "duangu2", "duangu3"};

const char* InjureManger::boneArea(int index) {
    return index >= 0 && index < kBoneCount ? kBoneAreas[index] : "";
}

InjureManger::~InjureManger() {
    // Process-wide: runs at exit only, when the engine's objects may already be gone.
}

// Takes the new reference before dropping the old one, and fills the slot before the release, so
// the slot does not point at a freed object at any moment. Passing null just empties the slot.
void InjureManger::replace(InjureInfo*& slot, InjureInfo* info) {
    if (slot == info) {
        return;
    }
    if (info != nullptr) {
        info->retain();
    }
    InjureInfo* old = slot;
    slot = info;
    if (old != nullptr) {
        old->release();
    }
}

void InjureManger::setExternalInjureInfo(InjureInfo* info) {
    replace(m_pExternalInjureInfo, info);
}

void InjureManger::setInternalInjureInfo(InjureInfo* info) {
    replace(m_pInternalInjureInfo, info);
}

void InjureManger::addBoneRect(eng::Armature* armature, const std::string& name) {
    eng::Bone* bone = armature != nullptr ? armature->getBone(name) : nullptr;
    if (bone == nullptr) {
        eng::logWarning("bone %s can not found", name.c_str());
        return;
    }
    auto it = m_boneRects.find(name);
    if (it != m_boneRects.end()) {
        eng::log("rect name %s is exist, replace it", name.c_str());
        // Erased before the display is checked: a bone that has no display now loses its earlier
        // rectangle too, instead of keeping a stale one.
        m_boneRects.erase(it);
    }
    eng::Node* display = bone->getDisplayRenderNode();
    if (display == nullptr) {
        eng::logWarning("bone %s can not found displayNode", name.c_str());
        return;
    }
    const eng::Vec2 origin = display->convertToWorldSpace(eng::Vec2(0, 0));
    const eng::Size& size = display->getContentSize();
    const eng::Rect rect(origin.x, origin.y, size.width, size.height);
    // With an offset of 100, a world x of 500 is stored as 400; if a resize makes the offset 150,
    // getBoneRect answers 550.
    m_boneRects[name] = shifted(rect, -DESIGN_OFFSET.width, -DESIGN_OFFSET.height);
    eng::log("%s RectToWorld::(%f,%f,%f,%f)", name.c_str(), rect.origin.x, rect.origin.y,
             rect.size.width, rect.size.height);
}

// A zero rectangle can mean an unknown name; hasBoneRect tells the two cases apart.
eng::Rect InjureManger::getBoneRect(const std::string& name) const {
    auto it = m_boneRects.find(name);
    return it != m_boneRects.end() ? shifted(it->second, DESIGN_OFFSET.width, DESIGN_OFFSET.height)
                                   : eng::Rect();
}

std::map<std::string, eng::Rect> InjureManger::getBoneRects() const {
    std::map<std::string, eng::Rect> rects;
    for (const auto& [name, rect] : m_boneRects) {
        rects[name] = shifted(rect, DESIGN_OFFSET.width, DESIGN_OFFSET.height);
    }
    return rects;
}

bool InjureManger::hasBoneRect(const std::string& name) const {
    return m_boneRects.count(name) != 0;
}

void InjureManger::resetBoneRects() {
    m_boneRects.clear();
}
