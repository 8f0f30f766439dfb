// Counted<T>: the one owning handle of a reference-counted object, whoever keeps the count.
//
// Costs one pointer (the handle is exactly the size of T*, so it can take the place of a pointer
// in a fixed-size slot of instance data) and one count step per copy or destruction; moving costs
// nothing. Guarantees: a non-null handle holds exactly one reference, the object lives while any
// handle to it does, and the last handle to go gives the object up. A plain T* only ever borrows.
//
// Making a handle from a pointer adopts a reference the caller already has: a new object is born
// with one (Counted<T>(new T(...)) is its sole owner), and a host service's owned result carries
// one. Share(pointer) takes a further reference on an object someone else holds; Take() gives the
// handle's reference to the caller (a result handed to the IDE) and leaves the handle null.
//
// Who keeps the count is CountTraits<T>: by default the object itself, deriving from
// CountedObject, whose destructor is private with CountTraits<T> as a friend, so that only the
// last handle deletes it; the host's strings and objects are counted by the host's lock and
// unlock services (HostReferences.h). Single-threaded: the count is neither locked nor atomic.
//
//     Counted<PluginPackage> package(new PluginPackage(...));
//     definition->package = package;  // two references now
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

template <typename T>
struct CountTraits;

// The count of an object that counts its own references: one when it is made.
class CountedObject {
public:
    CountedObject(const CountedObject&) = delete;
    CountedObject& operator=(const CountedObject&) = delete;

    // How many references the object has, for checks and diagnostics.
    int32_t ReferenceCount() const { return mReferences; }

protected:
    CountedObject() = default;
    ~CountedObject() = default;

private:
    template <typename T>
    friend struct CountTraits;

    int32_t mReferences = 1;
};

// Share returns object with one reference more (null when none could be taken); Drop gives one
// back. Both get non-null objects only.
template <typename T>
struct CountTraits {
    static T* Share(T* object)
    {
        ++static_cast<CountedObject*>(object)->mReferences;
        return object;
    }
    static void Drop(T* object)
    {
        if (--static_cast<CountedObject*>(object)->mReferences == 0)
            delete object;
    }
};

template <typename T>
class Counted {
public:
    Counted() = default;
    Counted(std::nullptr_t) {}
    // Adopts the reference the caller holds on adopted (none for null).
    explicit Counted(T* adopted) : mObject(adopted) {}
    // A handle of its own on an object someone else holds.
    static Counted Share(T* object) { return Counted(object ? CountTraits<T>::Share(object) : nullptr); }

    Counted(const Counted& other) : mObject(other.mObject ? CountTraits<T>::Share(other.mObject) : nullptr) {}
    Counted(Counted&& other) noexcept : mObject(other.Take()) {}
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

    // Gives the reference to the caller; the handle is left null.
    T* Take() { return std::exchange(mObject, nullptr); }
    // Gives the reference back (the last one gives the object up); the handle is left null.
    void Reset()
    {
        if (T* object = Take())
            CountTraits<T>::Drop(object);
    }

    friend bool operator==(const Counted& a, const Counted& b) { return a.mObject == b.mObject; }

private:
    T* mObject = nullptr;
};
