#pragma once

// Base for the game's process-wide objects: made lazily the first time anyone asks, and never
// torn down before exit.
template <typename T>
class SingleTon {
public:
    // The one instance of T, created on first use.
    static T* getInstance() {
        static T s_instance;
        return &s_instance;
    }

protected:
    SingleTon() = default;
    ~SingleTon() = default;

public:
    SingleTon(const SingleTon&) = delete;
    SingleTon& operator=(const SingleTon&) = delete;
};
