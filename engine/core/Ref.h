// Reference counting for everything that lives in the scene graph.
// A Ref starts with one reference owned by its creator; autorelease() hands
// that reference to the AutoreleasePool, which the Director drains once per frame.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Singleton.h"

namespace eng {

class Ref {
public:
    virtual ~Ref();

    // Adds one reference.
    void retain();
    // Drops one reference; deletes the object when none is left.
    void release();
    // Gives one reference to the current autorelease pool; returns this.
    Ref* autorelease();
    // Number of references currently held.
    unsigned int getReferenceCount() const { return _referenceCount; }

protected:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

private:
    unsigned int _referenceCount = 1;
};

// Holds references handed over by autorelease() until the end of the frame.
class AutoreleasePool : public Singleton<AutoreleasePool> {
public:
    // Takes over one reference of obj.
    void addObject(Ref* obj);
    // Releases everything collected so far (objects added while clearing are kept for the next
    // drain).
    void clear();
    // True if obj is waiting in the pool.
    bool contains(const Ref* obj) const;
    // Number of pending references.
    std::size_t size() const { return _objects.size(); }

private:
    friend class Singleton<AutoreleasePool>;
    std::vector<Ref*> _objects;
};

// Two-step construction in one place: init(obj, args...) on a new object, where init is a
// member function or anything callable with the object; on success the object goes to the
// autorelease pool, on failure it is freed and nullptr returned. A class whose constructor is
// protected hands over the object it made itself:
//     static InjureSprite* create(InjureInfo* info) {
//         return eng::createWith(new InjureSprite(), &InjureSprite::init, info);
//     }
// Where init is overloaded, a lambda names the one meant:
//     return eng::createWith(new LayerColor(), [&](LayerColor* l) { return l->initWithColor(c); });
template <typename T, typename Init, typename... Args>
T* createWith(T* obj, Init init, Args&&... args) {
    if (std::invoke(init, obj, std::forward<Args>(args)...)) {
        obj->autorelease();
        return obj;
    }
    obj->release();  // the creator's one reference: frees it (destructors may be protected)
    return nullptr;
}

// A new object whose set-up cannot fail, handed to the autorelease pool:
//     return eng::autoreleased(new CallFunc(fn));
template <typename T>
T* autoreleased(T* obj) {
    obj->autorelease();
    return obj;
}

// The same with the object made here: eng::createWith<T>(&T::initX, args...).
template <typename T, typename Init, typename... Args>
T* createWith(Init init, Args&&... args) {
    return createWith(new T(), init, std::forward<Args>(args)...);
}

}  // namespace eng

// Declares `static T* create()`: new T, virtual init(), nullptr (and freed) on failure,
// otherwise autoreleased.
#define KV_CREATE_FUNC(T)                            \
    static T* create() {                             \
        return ::eng::createWith(new T(), &T::init); \
    }
