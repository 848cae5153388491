#pragma once

namespace eng {
class Node;
}

// Hears the answer of a KDDialog; the dialog passes itself so a screen can tell its dialogs
// apart by tag or name.
class KDDialogDelegate {
public:
    // The negative button was used (after the pop-out).
    virtual void onNegativeClicked(eng::Node* /*dialog*/) {}
    // The positive button was used (after the pop-out).
    virtual void onPositiveClicked(eng::Node* /*dialog*/) {}
    // The dialog has closed; always the last call of a dialog.
    virtual void onDialogDismiss() {}

protected:
    ~KDDialogDelegate() = default;
};
