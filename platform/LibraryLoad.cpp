/*
 * Loads a library with dlopen and turns a failure into the loader's own text.
 */
#include "platform/LibraryLoad.h"

#include <dlfcn.h>

namespace Virodad::Platform
{
LibraryLoadResult loadLibraryForProcess (const juce::File& binary)
{
    // Clears any older error, so that the text read below belongs to this dlopen.
    dlerror();
    if (dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL) != nullptr)
        return {true, {}};
    const char* text = dlerror();
    return {false, text != nullptr ? juce::String::fromUTF8 (text) : juce::String ("unknown loader error")};
}
} // namespace Virodad::Platform
