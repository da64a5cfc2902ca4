#include "platform/ProcessMemory.h"

#include <cstdio>
#include <sys/resource.h>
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

double processCpuSeconds()
{
    rusage usage{};
    if (getrusage (RUSAGE_SELF, &usage) != 0)
        return -1.0;
    const auto seconds = [] (const timeval& t) { return (double)t.tv_sec + (double)t.tv_usec * 1.0e-6; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}
} // namespace Virodad
