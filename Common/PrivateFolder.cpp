#include "Common/PrivateFolder.h"

#include <cerrno>
#include <sys/stat.h>

namespace Virodad
{
juce::File makeFreshPrivateFolder (const juce::File& parent, const juce::String& prefix)
{
    if (!parent.isDirectory())
        return {};
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        const auto folder = parent.getChildFile (prefix + juce::Uuid().toString().toLowerCase());
        // mkdir fails on an existing name, so a folder planted there is never taken.
        if (::mkdir (folder.getFullPathName().toRawUTF8(), 0700) == 0)
        {
            ::chmod (folder.getFullPathName().toRawUTF8(), 0700); // whatever the umask
            return folder;
        }
        if (errno != EEXIST)
            return {};
    }
    return {};
}
} // namespace Virodad
