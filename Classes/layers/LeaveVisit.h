// The back key on every screen of a visit (examination, dress-up, design) asks the same
// question, "choose another character?", and a yes goes back to a new pet selection.
#pragma once

class LayerBase;

namespace eng {
class Node;
}

namespace LeaveVisit {

extern const char* const kDialogName;  // the open question's name on its screen
extern const char* const kMessage;

// The button sound, then the question on `screen` at `zOrder`, unless it is open already
// (the key is then declined). True when the question opened.
bool ask(LayerBase* screen, int zOrder);
// True for the question's own dialog (a screen may show other messages too).
bool isQuestion(const eng::Node* dialog);
// Yes: a new pet selection with nothing waiting below it, and the button sound; false (and
// the screen stays) when the selection could not be built.
bool leave();

}  // namespace LeaveVisit
