#include "platform/freed_memory.h"

#include <cstddef>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Less than this lying free is kept: giving it back would cost more than it saves.
constexpr std::size_t keptFreeBytes = 8 * 1024 * 1024;

} // namespace

void giveBackFreedMemory()
{
#if defined(__GLIBC__)
    if (mallinfo2().fordblks >= keptFreeBytes)
        malloc_trim(0);
#endif
}
