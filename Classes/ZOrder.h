// The depths the screens share, in one place so that what must stay on top does: the pet
// over the background, a screen's layout and pickers over the pet, the leave question over
// those, a dialog over everything the screen shows, and the parents'
// corner and its gate over the dialogs.
#pragma once

namespace zorder {

constexpr int kBackground = 0;
// The pet, and what is put on it (a plate, a decoration, a treatment's tray).
constexpr int kPet = 100;
// A screen's layout (buttons, the tray) and the pickers that slide over it.
constexpr int kLayout = 200;
// The "leave the visit?" question (the examination's own tips lie just under its layout).
constexpr int kTip = 400;
// The yes/no and OK dialogs.
constexpr int kDialog = 9909;
constexpr int kParentsCorner = 19000;
constexpr int kParentsGate = 20000;

}  // namespace zorder
