// The pieces the grown-ups' screens are built from, in the look of the game's dialog: the
// cream box with its dark outline, green pill buttons with the game's round letters.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Core.h"

namespace eng {
class Label;
class MenuItemSprite;
}  // namespace eng

namespace ParentsUi {

extern const char* const kFont;
extern const char* const kBoxPicture;
extern const char* const kButtonPicture;
extern const char* const kClosePicture;
// The outline colour of the palette, for letters on the cream box.
eng::Color4B ink();

// A box of `size` centred at `centre`; a plain node of that size if the picture is missing.
eng::Node* makeBox(const eng::Size& size, const eng::Vec2& centre);
// A label in the game's font.
eng::Label* makeLabel(const std::string& text, float fontSize, const eng::Color4B& colour,
                      float width = 0.0f);
// A pill button of `size` with a white caption at `fontSize`, or smaller where it would
// reach into the rounded ends; `name` is for the scene dump.
eng::MenuItemSprite* makeButton(const std::string& caption, const eng::Size& size, float fontSize,
                                const std::string& name, std::function<void()> onTap);
// How wide a caption may be on a pill of `size`: the pill less its rounded ends.
float captionRoom(const eng::Size& size);
// Changes a pill's caption, set at `fontSize` or smaller as makeButton sets it.
void setCaption(eng::MenuItemSprite* button, const std::string& caption, float fontSize);
// Full green when on, faded when off.
void setLit(eng::MenuItemSprite* button, bool on);
// One of a set of choices (the languages): the one taken is green, the others blue, each at
// full strength, since every one of them can be tapped.
void setChosen(eng::MenuItemSprite* button, bool chosen);
// The pill of a choice not taken.
extern const char* const kOtherChoicePicture;

}  // namespace ParentsUi
