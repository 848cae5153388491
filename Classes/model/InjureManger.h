// What the whole visit shares: which ailment was drawn, and where on screen each of the pet's
// body areas lies, so handlers and treatment layers can aim at them without knowing the pet.
#pragma once

#include <map>
#include <string>

#include "Classes/model/InjureInfo.h"
#include "engine/core/Core.h"
#include "engine/core/Singleton.h"

namespace eng {
class Armature;
}

class InjureManger : public eng::Singleton<InjureManger> {
public:
    // The pet's three leg bones, in the order an ailment's bone index counts them.
    static constexpr int kBoneCount = 3;
    static const char* const kBoneAreas[kBoneCount];
    // The leg bone's area for `index`, or "" for an index out of range.
    static const char* boneArea(int index);

    virtual ~InjureManger();

    virtual InjureInfo* getExternalInjureInfo() const { return m_pExternalInjureInfo; }
    // Keeps a counted reference to `info` and drops the previous one.
    virtual void setExternalInjureInfo(InjureInfo* info);
    virtual InjureInfo* getInternalInjureInfo() const { return m_pInternalInjureInfo; }
    // Keeps a counted reference to `info` and drops the previous one.
    virtual void setInternalInjureInfo(InjureInfo* info);

    // Records the world rectangle of the bone `name`'s current display (a snapshot, kept in
    // the centred design frame with the pet, so it follows the pet through a resize).
    void addBoneRect(eng::Armature* armature, const std::string& name);
    // The recorded rectangle in world coordinates as they are now, or the zero rectangle.
    eng::Rect getBoneRect(const std::string& name) const;
    // True when a rectangle was recorded under `name`.
    bool hasBoneRect(const std::string& name) const;
    void resetBoneRects();
    // Every recorded area by name, in world coordinates as they are now.
    std::map<std::string, eng::Rect> getBoneRects() const;

protected:
    friend class eng::Singleton<InjureManger>;
    InjureManger() = default;

private:
    static void replace(InjureInfo*& slot, InjureInfo* info);

    InjureInfo* m_pExternalInjureInfo = nullptr;
    InjureInfo* m_pInternalInjureInfo = nullptr;
    std::map<std::string, eng::Rect> m_boneRects;  // in the design frame
};
