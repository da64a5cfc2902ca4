/*
 * Decides whether a file counts as a given import kind, asking the installed test first and using
 * fixed extension lists for audio and MIDI while no test is set.
 */
#include "browser/BrowserFileKinds.h"

namespace Virodad::Browser
{
namespace
{
ImportKindTest& installedTest()
{
    static ImportKindTest test;
    return test;
}
} // namespace

void setImportKindTest (ImportKindTest test) { installedTest() = std::move (test); }

bool isImportedAs (const juce::File& file, int kind)
{
    if (const auto& test = installedTest())
        return test (file, kind);
    if (kind == audioSampleKind)
        return file.hasFileExtension ("wav;mp3;flac;aiff;aif;ogg");
    return kind == midiFileKind && file.hasFileExtension ("mid;midi");
}
} // namespace Virodad::Browser
