/*
 * Counts references and deletes an object when release() takes the last one; autorelease() only
 * postpones one such release until the pool is cleared.
 */
#include "engine/core/Ref.h"

#include <algorithm>
#include <cassert>

namespace eng {

Ref::~Ref() = default;

void Ref::retain() {
    assert(_referenceCount > 0);
    ++_referenceCount;
}

void Ref::release() {
    assert(_referenceCount > 0);
    if (--_referenceCount == 0) {
        delete this;
    }
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance()->addObject(this);
    return this;
}

void AutoreleasePool::addObject(Ref* obj) {
    _objects.push_back(obj);
}

void AutoreleasePool::clear() {
    std::vector<Ref*> drained;
    // Emptied before the loop because a destructor run below may autorelease, and that push_back
    // would invalidate iterators over _objects.
    drained.swap(_objects);
    for (Ref* obj : drained) {
        obj->release();
    }
}

bool AutoreleasePool::contains(const Ref* obj) const {
    return std::find(_objects.begin(), _objects.end(), obj) != _objects.end();
}

}  // namespace eng
