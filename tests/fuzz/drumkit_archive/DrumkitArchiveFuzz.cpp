// ".drumkit" archives: the bytes unpacked as an archive file. Whatever the
// entries say, nothing is written outside the archive's cache subfolder, and
// an unpack either completes (with its marker) or leaves no folder.

#include "fuzz/FuzzInput.h"

#include "engine/beats/DrumkitArchive.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // The root's parent holds only this run's folders, so the escape check below reads a few names.
    static const juce::File root = VirodadFuzz::scratchFolder ("drumkit_archive").getChildFile ("root");
    const auto kits = root.getChildFile ("kits"), cache = root.getChildFile ("cache");
    root.deleteRecursively (false);
    kits.createDirectory();
    cache.createDirectory();
    const auto archive = kits.getChildFile ("Fuzz.drumkit");
    archive.replaceWithData (data, size);

    const auto folder = DrumkitLibrary::extractKitArchive (archive, cache);
    const auto expected = DrumkitLibrary::cacheFolderFor (archive, cache);
    VirodadFuzz::check (folder == juce::File() || folder == expected, "an unpack lands in its own subfolder");
    VirodadFuzz::check (folder != juce::File() || !expected.exists(), "a failed unpack leaves no folder");
    for (const auto& f : root.findChildFiles (juce::File::findFilesAndDirectories, true))
        VirodadFuzz::check (f == archive || f == kits || f == cache || f == expected || f.isAChildOf (expected),
                            "nothing is written outside the subfolder");
    for (const auto& f : root.getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false))
        VirodadFuzz::check (f == root || !f.getFileName().startsWith ("escape"), "nothing escapes the scratch folder");
    return 0;
}
