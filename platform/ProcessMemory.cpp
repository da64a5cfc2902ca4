#include "platform/ProcessMemory.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace Virodad
{
double processWorkingSetMb()
{
    // /proc/self/statm: total and resident pages. Read with plain calls: the
    // toolbar asks four times a second, and a stream costs a buffer and a
    // scan each time.
    const int fd = ::open ("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0.0;
    char text[128];
    const auto got = ::read (fd, text, sizeof (text) - 1);
    ::close (fd);
    if (got <= 0)
        return 0.0;
    text[got] = 0;
    char* end = nullptr;
    std::strtol (text, &end, 10);
    const char* residentText = end;
    const long resident = std::strtol (residentText, &end, 10);
    if (end == residentText || resident < 0)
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
