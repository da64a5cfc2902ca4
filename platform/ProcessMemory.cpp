#include "platform/ProcessMemory.h"

#include <cstdio>
#include <unistd.h>

namespace Virodad
{
double processWorkingSetMb()
{
    // /proc/self/statm: total and resident pages.
    auto* file = std::fopen ("/proc/self/statm", "r");
    if (file == nullptr)
        return 0.0;
    long total = 0, resident = 0;
    const bool read = std::fscanf (file, "%ld %ld", &total, &resident) == 2;
    std::fclose (file);
    if (!read || resident < 0)
        return 0.0;
    return (double)resident * (double)sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
}
} // namespace Virodad
