#pragma once

#include <string>
#include <vector>

#include "Classes/Depends/extend/KDAdapter.h"

namespace eng {
class Sprite;
}

namespace kids {

// The adapter of every picker: one picture per item, all of one category. Items are 120 x 95
// whatever the pictures' sizes.
class IAPAdapter : public KDAdapter {
public:
    static constexpr float kItemWidth = 120.0f;
    static constexpr float kItemHeight = 95.0f;

    // An adapter over `sprites` (shared; null entries become holes) of category `typeName`.
    static IAPAdapter* create(const std::vector<eng::Sprite*>& sprites,
                              const std::string& typeName);
    virtual bool initWithData(const std::vector<eng::Sprite*>& sprites,
                              const std::string& typeName);

    // Replaces the pictures and the category.
    void setData(const std::vector<eng::Sprite*>& sprites, const std::string& typeName);
    // The category handed back to the picker's callback.
    const std::string& getTypeName() const { return m_strTypeName; }
    // Picture `index`, or null.
    eng::Sprite* getSprite(int index) const;

    int getCount() override;
    bool isEmpty() override;
    float getItemWidth() override;
    float getItemHeight() override;
    // A menu item showing picture `index` as its only image; null for a missing picture.
    eng::MenuItem* getView(int index, eng::MenuItem* reuse, eng::Node* parent) override;

protected:
    IAPAdapter() = default;

    std::string m_strTypeName;
    std::vector<eng::RefPtr<eng::Sprite>> m_vSprites;
};

}  // namespace kids
