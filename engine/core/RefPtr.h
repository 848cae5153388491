// A smart pointer that holds one retained reference to a Ref.
#pragma once

#include <utility>
#include <vector>

#include "engine/core/Ref.h"

namespace eng {

template <typename T>
class RefPtr {
public:
    RefPtr() = default;
    // Retains p (may be null).
    RefPtr(T* p) : _ptr(p) {
        if (_ptr) {
            _ptr->retain();
        }
    }
    RefPtr(const RefPtr& o) : RefPtr(o._ptr) {}
    RefPtr(RefPtr&& o) noexcept : _ptr(o._ptr) { o._ptr = nullptr; }
    ~RefPtr() { reset(); }

    RefPtr& operator=(const RefPtr& o) {
        RefPtr tmp(o);
        std::swap(_ptr, tmp._ptr);
        return *this;
    }
    RefPtr& operator=(RefPtr&& o) noexcept {
        std::swap(_ptr, o._ptr);
        return *this;
    }
    RefPtr& operator=(T* p) {
        RefPtr tmp(p);
        std::swap(_ptr, tmp._ptr);
        return *this;
    }

    // Releases the held reference.
    void reset() {
        if (_ptr) {
            T* p = _ptr;
            _ptr = nullptr;
            p->release();
        }
    }
    // The raw pointer (no ownership change).
    T* get() const { return _ptr; }
    T* operator->() const { return _ptr; }
    T& operator*() const { return *_ptr; }
    explicit operator bool() const { return _ptr != nullptr; }
    bool operator==(const T* p) const { return _ptr == p; }
    bool operator!=(const T* p) const { return _ptr != p; }

private:
    T* _ptr = nullptr;
};

// A copy of `items` holding a reference to each for as long as the copy lives: callbacks run
// over it may add, remove or drop the last other reference to any of them.
template <typename T>
std::vector<RefPtr<T>> retainAll(const std::vector<T*>& items) {
    return std::vector<RefPtr<T>>(items.begin(), items.end());
}

// Calls fn(item) for each of a held copy of `items` (see retainAll).
template <typename T, typename Fn>
void forEachRetained(const std::vector<T*>& items, Fn&& fn) {
    for (const RefPtr<T>& item : retainAll(items)) {
        fn(item.get());
    }
}

}  // namespace eng
