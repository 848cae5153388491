#pragma once

// Generic single-instance holder: the instance is built on the first getInstance() and kept
// until the process ends.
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
