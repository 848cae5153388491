#pragma once

#include <cstdint>

// The chosen pet, handed from the pet selection to every screen of a visit. Even values are
// dogs, odd values cats.
enum ModelName : int32_t {
    MODEL_DOG1 = 0,
    MODEL_CAT2 = 1,
    MODEL_DOG2 = 2,
    MODEL_CAT1 = 3,
};

// True for the two dogs.
inline bool isDogModel(ModelName model) {
    return (static_cast<int32_t>(model) % 2) == 0;
}
