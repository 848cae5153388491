// The iodine swab of the lice and rash treatments: tweezers that hold a cotton ball while
// they are dragged. Dipped in the bottle the cotton turns soaked; the soaked state outlives
// the return to the tray, though the next drag's fresh cotton shows dry.
#pragma once

#include "Classes/Depends/sprites/KDTargetRectSprite.h"

class IdoineTweezer : public kids::KDTargetRectSprite {
public:
    enum IdoineTweezerStatus {
        IdoineTweezerStatusDry = 0,
        IdoineTweezerStatusIodine = 1,
    };

    static constexpr const char* kDryCotton = "content/game/cotton_1.png";
    static constexpr const char* kSoakedCotton = "content/game/cotton_2.png";

    // Tweezers from `file`; null when the picture cannot be loaded.
    static IdoineTweezer* create(const char* file);
    // KDSprite's initialisation from `file`.
    virtual bool init(const char* file);
    using kids::KDTargetRectSprite::init;

    // A dry-looking cotton ball at the tip, unless there is one already.
    void addCotton();
    // Only while a cotton exists: stores the status and shows the cotton soaked (non-zero)
    // or dry (0).
    void setTweezerStatus(IdoineTweezerStatus status);
    IdoineTweezerStatus getTweezerStatus() const { return m_eTweezerStatus; }
    // The cotton ball while the swab is carried, else null.
    eng::Sprite* getCotton() const { return m_pCotton; }

protected:
    IdoineTweezer() = default;

    // Back at the start: the still picture again, and the cotton goes.
    void _changeToInitial() override;
    // Picked up: the dragging picture, and a cotton at the tip.
    void _changeToMoving() override;

private:
    eng::Sprite* m_pCotton = nullptr;
    IdoineTweezerStatus m_eTweezerStatus = IdoineTweezerStatusDry;
};
