#include "Common/RegularFile.h"

#include <sys/stat.h>

namespace Virodad
{
bool isRegularFile (const juce::File& file)
{
    struct stat info;
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

bool existsAsNonFolder (const juce::File& file)
{
    struct stat info;
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && !S_ISDIR (info.st_mode);
}
} // namespace Virodad
