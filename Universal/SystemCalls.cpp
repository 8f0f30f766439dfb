#include "SystemCalls.h"

#include <cstring>
#include <new>

namespace {

struct SystemCallSlot {
    const char* name;
    void* replacement;
};

SystemCallSlot sSystemCalls[] = {
#define TARN_SYSTEM_CALL_SLOT(name, result, convention, parameters, arguments, system) {#name, nullptr},
    TARN_SYSTEM_CALLS(TARN_SYSTEM_CALL_SLOT)
#undef TARN_SYSTEM_CALL_SLOT
};
static_assert(sizeof(sSystemCalls) / sizeof(sSystemCalls[0]) == static_cast<unsigned>(SystemCallId::Count));

}  // namespace

void* SystemCallReplacement(SystemCallId id) { return sSystemCalls[static_cast<unsigned>(id)].replacement; }

bool SetSystemCall(const char* name, void* replacement)
{
    for (SystemCallSlot& slot : sSystemCalls)
        if (name && std::strcmp(slot.name, name) == 0) {
            slot.replacement = replacement;
            return true;
        }
    return false;
}

void ResetSystemCalls()
{
    for (SystemCallSlot& slot : sSystemCalls)
        slot.replacement = nullptr;
}

// The one replaced allocation function and its release: every other form of operator new and
// delete of the runtime ends in these two. Failure follows the standard: the new-handler is called
// while there is one, then std::bad_alloc is thrown.
void* operator new(std::size_t size)
{
    for (;;) {
        if (void* memory = SystemCall::Allocate(size ? size : 1))
            return memory;
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

void operator delete(void* block) noexcept { SystemCall::Free(block); }
void operator delete(void* block, std::size_t) noexcept { SystemCall::Free(block); }
