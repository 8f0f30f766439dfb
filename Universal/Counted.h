// Counted<T>: the one owning handle of a reference-counted object. T derives from CountedObject,
// which keeps the count inside the object, and makes its destructor private with Counted<T> as a
// friend, so that nothing but the last handle deletes it.
//
// Costs one pointer (the handle is exactly the size of T*, so it can take the place of a pointer
// in a fixed-size slot) and one increment or decrement per copy or destruction; moving costs
// nothing. Guarantees: a non-null handle holds exactly one reference, the object lives while any
// handle to it does, and the last handle to go deletes it. A new object has no references until
// its first handle takes one, so Counted<T>(new T(...)) is its sole owner; a handle may also be
// made from a plain pointer to an object another handle keeps alive, and then shares it. A plain
// T* is only ever borrowed: it keeps nothing alive.
// Single-threaded: the count is neither locked nor atomic.
//
//     Counted<PluginPackage> package(new PluginPackage(...));
//     definition->package = package;  // two references now
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

template <typename T>
class Counted;

class CountedObject {
public:
    CountedObject(const CountedObject&) = delete;
    CountedObject& operator=(const CountedObject&) = delete;

    // How many handles hold the object, for checks and diagnostics.
    int32_t ReferenceCount() const { return mReferences; }

protected:
    CountedObject() = default;
    ~CountedObject() = default;

private:
    template <typename T>
    friend class Counted;

    int32_t mReferences = 0;
};

template <typename T>
class Counted {
public:
    Counted() = default;
    Counted(std::nullptr_t) {}
    // Takes a reference of its own on object (none for null).
    explicit Counted(T* object) : mObject(object)
    {
        if (mObject)
            ++Count();
    }
    Counted(const Counted& other) : Counted(other.mObject) {}
    Counted(Counted&& other) noexcept : mObject(std::exchange(other.mObject, nullptr)) {}
    Counted& operator=(Counted other) noexcept
    {
        std::swap(mObject, other.mObject);
        return *this;
    }
    ~Counted() { Reset(); }

    T* Get() const { return mObject; }
    T* operator->() const { return mObject; }
    T& operator*() const { return *mObject; }
    explicit operator bool() const { return mObject != nullptr; }

    // Drops the reference, deleting the object when it was the last; the handle is left null.
    void Reset()
    {
        T* object = std::exchange(mObject, nullptr);
        if (object && --static_cast<CountedObject*>(object)->mReferences == 0)
            delete object;
    }

    friend bool operator==(const Counted& a, const Counted& b) { return a.mObject == b.mObject; }

private:
    int32_t& Count() { return static_cast<CountedObject*>(mObject)->mReferences; }

    T* mObject = nullptr;
};
