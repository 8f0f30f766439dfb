// Host entries: the functions this library hands to its caller (the exported entry, class
// constructors and destructors, property getters and setters, methods, control callbacks and the
// services a resolver answers) as they are called from outside.
//
// No C++ exception may leave the library: the caller is not C++ and an exception reaching its
// frames ends the process. Every such function is therefore handed out as HostEntry<F>, which
// calls F and, should anything be thrown inside (in practice std::bad_alloc from a container or
// a new-expression when memory runs out), returns the neutral result instead: 0, false, null, or
// nothing. Code that makes an object other calls rely on (a constructor filling its instance
// data) allocates with new (std::nothrow) and checks the result, so that a failed allocation
// leaves a null field that the other entries treat as "nothing there".
//
//     .getter = HostEntryAddress<GetCount>(),
//
// Costs one extra call frame; a try block is free on the path that does not throw.
#pragma once

#include <type_traits>

#include "PluginRecords.h"

template <auto Function>
struct HostEntryOf;

template <typename Result, typename... Args, Result (*Function)(Args...)>
struct HostEntryOf<Function> {
    static Result Call(Args... args) noexcept
    {
        try {
            return Function(args...);
        } catch (...) {
            if constexpr (!std::is_void_v<Result>)
                return Result{};
        }
    }
};

template <auto Function>
constexpr auto HostEntry = &HostEntryOf<Function>::Call;

// The entry as the untyped function word of a record.
template <auto Function>
TarnFunction HostEntryAddress()
{
    return reinterpret_cast<TarnFunction>(HostEntry<Function>);
}
