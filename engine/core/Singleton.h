#pragma once
// Singleton<T>: the one process-wide T, made the first time anyone asks for it. It is never
// destroyed: nodes and callbacks that outlive main() still reach it from their destructors.
//
//   class TextureCache : public Singleton<TextureCache> {
//       friend class Singleton<TextureCache>;  // so the constructor can stay private
//       TextureCache() = default;
//       void onCreated();                       // optional: wiring that needs the instance
//   };
//
// Tests that need a fresh state call the class's own reset, never a second instance.

namespace eng {

template <typename T>
class Singleton {
public:
    // The one instance of T, created on first use.
    static T* getInstance() {
        static T* const instance = create();
        return instance;
    }

    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

protected:
    Singleton() = default;
    ~Singleton() = default;

    // Runs once, right after T's constructor, for wiring that needs the finished instance (a
    // listener, a purge callback). T hides it with its own.
    void onCreated() {}

private:
    static T* create() {
        T* instance = new T();
        instance->onCreated();
        return instance;
    }
};

}  // namespace eng
