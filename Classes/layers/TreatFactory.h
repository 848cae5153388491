// Which treatment screen opens for which ailment kind.
#pragma once

class ModelLayer;
class TreatLayer;

class TreatFactory {
public:
    // A new treatment screen for `kind` over `model`, or null (with a log line) for a kind
    // that has no screen.
    static TreatLayer* create(int kind, ModelLayer* model);
    // What the doctor tells the child to do on the screen of `kind`, in English with %s for
    // the pet's name; "" for a kind without a screen.
    static const char* whatToDo(int kind);
};
