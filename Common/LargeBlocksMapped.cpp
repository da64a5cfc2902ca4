#include "Common/LargeBlocksMapped.h"

#include <cstdlib> // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Virodad
{
void keepLargeBlocksMapped() noexcept
{
#if defined(__GLIBC__)
    // glibc's documented default bound; setting it turns its raising off.
    mallopt (M_MMAP_THRESHOLD, 128 * 1024);
#endif
}
} // namespace Virodad
