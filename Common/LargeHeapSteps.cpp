#include "Common/LargeHeapSteps.h"

#include <cstdlib> // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Virodad
{
namespace
{
#if defined(__GLIBC__)
// glibc's documented default padding of each heap extension.
constexpr int defaultTopPad = 128 * 1024;
constexpr int largeTopPad = 64 * 1024 * 1024;
#endif
} // namespace

LargeHeapSteps::LargeHeapSteps (bool e) noexcept : enabled (e)
{
#if defined(__GLIBC__)
    if (enabled)
        mallopt (M_TOP_PAD, largeTopPad);
#endif
}

LargeHeapSteps::~LargeHeapSteps()
{
#if defined(__GLIBC__)
    if (enabled)
        mallopt (M_TOP_PAD, defaultTopPad);
#endif
}
} // namespace Virodad
