/*
 * Keeps two process-wide pairs of strings in memory and reads and writes them under a lock; no
 * file is touched here. Each public getter or setter picks a pair through duRediv() or
 * zezarEzozo() and a slot through a member pointer, so the two getLastSysExFile functions both use
 * second, but of different pairs.
 */
#include "Common/RememberedPaths.h"

namespace
{
struct PathPair
{
    juce::CriticalSection lock;
    juce::String first, second;

    juce::String get (juce::String PathPair::*field)
    {
        const juce::ScopedLock sl (lock);
        // The returned string is constructed before sl releases the lock, so a concurrent set
        // cannot replace the field halfway through the copy.
        return this->*field;
    }
    void set (juce::String PathPair::*field, const juce::String& value)
    {
        const juce::ScopedLock sl (lock);
        this->*field = value;
    }
};

PathPair& duRediv()
{
    static PathPair p;
    return p;
}

PathPair& zezarEzozo()
{
    static PathPair p;
    return p;
}
} // namespace

namespace Virodad::DURediv
{
juce::String getLastRomDirectory()
{
    return duRediv().get (&PathPair::first);
}
void setLastRomDirectory (const juce::String& path)
{
    duRediv().set (&PathPair::first, path);
}
juce::String getLastSysExFile()
{
    return duRediv().get (&PathPair::second);
}
void setLastSysExFile (const juce::String& path)
{
    duRediv().set (&PathPair::second, path);
}
} // namespace Virodad::DURediv

namespace Virodad::ZezarEzozo
{
juce::String getLastProfileFile()
{
    return zezarEzozo().get (&PathPair::first);
}
void setLastProfileFile (const juce::String& path)
{
    zezarEzozo().set (&PathPair::first, path);
}
juce::String getLastSysExFile()
{
    return zezarEzozo().get (&PathPair::second);
}
void setLastSysExFile (const juce::String& path)
{
    zezarEzozo().set (&PathPair::second, path);
}
} // namespace Virodad::ZezarEzozo
