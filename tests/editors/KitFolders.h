#pragma once

#include <juce_core/juce_core.h>

namespace EditorsTest
{
// A scratch folder deleted with the object.
struct ScratchFolder
{
    juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("virodad-kits-" + juce::Uuid().toString());
    ScratchFolder() { root.createDirectory(); }
    ~ScratchFolder() { root.deleteRecursively(); }
};

// A "drumkit.json" under parent/folder: the kit's name (none: no "kitName"
// key) and that many drums named "D0", "D1", ...
inline juce::File writeKit (const juce::File& parent, const juce::String& folder, const juce::String& kitName,
                            int drums)
{
    const auto dir = parent.getChildFile (folder);
    dir.createDirectory();
    juce::StringArray instruments;
    for (int i = 0; i < drums; ++i)
        instruments.add ("{\"name\": \"D" + juce::String (i) + "\", \"file\": \"d" + juce::String (i) + ".wav\"}");
    const auto name = kitName.isNotEmpty() ? "\"kitName\": \"" + kitName + "\", " : juce::String();
    dir.getChildFile ("drumkit.json")
        .replaceWithText ("{" + name + "\"instruments\": [" + instruments.joinIntoString (", ") + "]}");
    return dir;
}
} // namespace EditorsTest
