/*
 * Lists the impulse responses found under a folder and holds the small file and name helpers that
 * go with them. A recursive walk collects display names, while the files directly in "selected"
 * are gathered separately as paths.
 */
#include "effecteditors/IRInternalEffect.h"

namespace
{
const char* const pattern = "*.wav;*.flac;*.aif;*.aiff";
} // namespace

void IRInternalEffect::scanIRFolder (const juce::File& root, const juce::File& folder, juce::StringArray& names)
{
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, pattern, juce::File::findFiles))
    {
        // The path from the root stays in the name, without its extension, so Rooms/Small.wav
        // becomes "Rooms/Small" and equal file names in different folders stay distinct.
        auto name = entry.getFile().getRelativePathFrom (root);
        for (const char* ext : {".wav", ".flac", ".aiff", ".aif"})
            if (name.endsWithIgnoreCase (ext))
            {
                name = name.dropLastCharacters ((int) strlen (ext));
                break;
            }
        names.add (name.replaceCharacter ('\\', '/'));
    }
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findDirectories))
    {
        const auto lower = entry.getFile().getFileName().toLowerCase();
        // Skipped at every depth, with everything below. The last three match any part of the
        // folder's name, whatever its case; file names are not tested.
        if (lower == "selected" || lower.contains ("reverb") || lower.contains ("hall") || lower.contains ("plate"))
            continue;
        scanIRFolder (root, entry.getFile(), names);
    }
}

IRCatalogue IRInternalEffect::scanBuiltInIRs (const juce::File& folder)
{
    IRCatalogue out;
    // A missing folder gives an empty catalogue.
    if (!folder.isDirectory())
        return out;
    scanIRFolder (folder, folder, out.builtInNames);
    const auto selected = folder.getChildFile ("selected");
    if (selected.isDirectory())
        for (const auto& entry : juce::RangedDirectoryIterator (selected, false, pattern, juce::File::findFiles))
            out.selectedFiles.add (entry.getFile());
    return out;
}

bool isSupportedIRFile (const juce::File& file)
{
    const auto ext = file.getFileExtension().toLowerCase();
    return ext == ".wav" || ext == ".flac" || ext == ".aiff" || ext == ".aif";
}

juce::String irDisplayName (const juce::String& builtInName) { return builtInName.replace ("/", " / "); }
