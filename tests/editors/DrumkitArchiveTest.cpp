/*
 * Builds zip archives on the spot and checks how DrumkitLibrary unpacks them into a cache folder
 * and scans them into a kit list. An archive is taken as a whole or not at all: one bad entry
 * refuses it, and neither a partial folder nor a file elsewhere may remain. A null File is the
 * sign of refusal. The cached copy is tied to the archive's path and modification time, so the
 * later tests rewrite an archive or change its stamp to force another unpack. Each test works in
 * its own Scratch folder, which is deleted at the end.
 */
#include "engine/beats/DrumkitArchive.h"
#include "engine/beats/DrumkitLibrary.h"

#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
struct Entry
{
    const char* path;
    const char* text;
};

// Writes the entries with their paths exactly as given, so that unusual paths reach the unpacker.
// The builder takes ownership of the streams and reads them only in writeToStream, so each stream
// keeps its own copy of the temporary block.
juce::File writeArchive (const juce::File& file, std::initializer_list<Entry> entries)
{
    juce::ZipFile::Builder builder;
    for (const auto& e : entries)
        builder.addEntry (new juce::MemoryInputStream (juce::MemoryBlock (e.text, strlen (e.text)), true), 0, e.path,
                          juce::Time::getCurrentTime());
    file.getParentDirectory().createDirectory();
    // A JUCE FileOutputStream appends to an existing file, so the old archive has to go first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    builder.writeToStream (out, nullptr);
    // The stream closes on leaving the function, so the caller finds the complete file.
    return file;
}

const char* const kitJson = R"({"kitName": "Zipped", "instruments": [{"name": "Kick", "file": "samples/kick.wav"}]})";

// A folder tree for one test. Members are initialised in the order they are declared, so temp must
// stay before root and root before cache.
struct Scratch
{
    juce::TemporaryFile temp;
    juce::File root = temp.getFile();
    juce::File cache = root.getChildFile ("cache");
    Scratch() { cache.createDirectory(); }
    ~Scratch() { root.deleteRecursively(); }

    // Every file under the scratch folder, so escapes show up.
    juce::StringArray allFiles() const
    {
        // The parent folder is searched for "escape*" only, and not recursively, since it is the
        // shared temporary folder. Files below root are listed with their relative paths.
        juce::StringArray names;
        for (const auto& f : root.getParentDirectory().findChildFiles (juce::File::findFiles, false, "escape*"))
            names.add (f.getFileName());
        for (const auto& f : root.findChildFiles (juce::File::findFiles, true))
            names.add (f.getRelativePathFrom (root));
        names.sort (true);
        return names;
    }
};
} // namespace

TEST (DrumkitArchive, HostileAndDamagedArchivesGiveNoKitAndWriteNothingOutside)
{
    struct Case
    {
        const char* name;
        // An initializer_list only refers to its entries. They live as long as the cases array
        // initialised with them, so a list must not be kept beyond it.
        std::initializer_list<Entry> entries;
        bool unpacks;
    };
    const Case cases[] = {
        {"good", {{"drumkit.json", kitJson}, {"samples/kick.wav", "RIFF"}}, true},
        {"parent", {{"drumkit.json", kitJson}, {"../escape-parent.txt", "x"}}, false},
        {"deep parent", {{"drumkit.json", kitJson}, {"samples/../../../escape-deep.txt", "x"}}, false},
        {"absolute", {{"drumkit.json", kitJson}, {"/tmp/escape-absolute.txt", "x"}}, false},
        {"backslashes", {{"drumkit.json", kitJson}, {"..\\escape-back.txt", "x"}}, false},
        {"home", {{"drumkit.json", kitJson}, {"~/escape-home.txt", "x"}}, false},
        {"empty", {}, false},
        // JUCE lists no all-dots name, so such a file would pin its folder forever.
        {"dots file", {{"drumkit.json", kitJson}, {"...", "x"}}, false},
        {"dots folder", {{"drumkit.json", kitJson}, {"samples/..../kick.wav", "x"}}, false},
    };
    for (const auto& c : cases)
    {
        Scratch s;
        // The archive is named after its case and shows up in allFiles, so no case name may
        // contain "escape".
        const auto archive = writeArchive (s.root.getChildFile ("kits/" + juce::String (c.name) + ".drumkit"), c.entries);
        const auto folder = DrumkitLibrary::extractKitArchive (archive, s.cache);
        EXPECT_EQ (folder != juce::File(), c.unpacks) << c.name;
        // The library's own record has to agree with the result: a refused archive must not count
        // as unpacked.
        EXPECT_EQ (DrumkitLibrary::isUnpacked (archive, s.cache), c.unpacks) << c.name;
        if (c.unpacks)
        {
            EXPECT_TRUE (folder.isAChildOf (s.cache));
            EXPECT_EQ (folder.getChildFile ("samples/kick.wav").loadFileAsString(), "RIFF");
        }
        else
            EXPECT_FALSE (DrumkitLibrary::cacheFolderFor (archive, s.cache).exists()) << c.name << ": no partial folder";
        for (const auto& f : s.allFiles())
            EXPECT_FALSE (f.contains ("escape")) << c.name << " wrote " << f;
    }

    {
        // A name whose bytes are not UTF-8: JUCE keeps the raw bytes but counts a shorter name, and
        // a folder holding such a file overruns JUCE's own directory listing.
        Scratch s;
        // The "#" marks the byte to be patched. Replacing one byte by one keeps the lengths and
        // offsets in the zip valid, so only the name is wrong.
        const auto archive = writeArchive (s.root.getChildFile ("kits/raw.drumkit"), {{"drumkit.json", kitJson}, {"es#ape.txt", "x"}});
        juce::MemoryBlock bytes;
        ASSERT_TRUE (archive.loadFileAsData (bytes));
        auto* data = static_cast<char*> (bytes.getData());
        int patched = 0;
        for (size_t i = 0; i + 3 <= bytes.getSize(); ++i)
            if (std::memcmp (data + i, "es#", 3) == 0)
                data[i + 2] = (char)0xe0, ++patched;
        ASSERT_EQ (patched, 2); // the local and the central header
        ASSERT_TRUE (archive.replaceWithData (bytes.getData(), bytes.getSize()));
        EXPECT_EQ (DrumkitLibrary::extractKitArchive (archive, s.cache), juce::File());
        EXPECT_FALSE (DrumkitLibrary::cacheFolderFor (archive, s.cache).exists());
    }

    Scratch s;
    const auto notZip = s.root.getChildFile ("kits/notzip.drumkit");
    notZip.getParentDirectory().createDirectory();
    // The text starts with the letters of a zip signature but has no zip directory behind them.
    notZip.replaceWithText ("PK but not really");
    EXPECT_EQ (DrumkitLibrary::extractKitArchive (notZip, s.cache), juce::File());
}

TEST (DrumkitArchive, AnArchiveThatChangedAndNoLongerUnpacksLeavesNoFolderBehind)
{
    Scratch s;
    const auto archive = writeArchive (s.root.getChildFile ("kits/Kit.drumkit"), {{"drumkit.json", kitJson}, {"samples/kick.wav", "A"}});
    // This path is kept for the whole test, since the archive is always rewritten in the same
    // place and maps to the same cache folder.
    const auto folder = DrumkitLibrary::extractKitArchive (archive, s.cache);
    ASSERT_NE (folder, juce::File());
    // An older unpack left a file JUCE's own listing cannot see.
    ASSERT_TRUE (folder.getChildFile ("...").replaceWithText ("left"));

    struct Case
    {
        const char* name;
        std::initializer_list<Entry> entries;
    };
    const Case cases[] = {
        {"refused entry", {{"drumkit.json", kitJson}, {"../escape-changed.txt", "x"}}},
        {"no entries", {}},
    };
    // Counts up so that each case gets a stamp of its own, one and then two minutes past the hour.
    // The change is then noticed however fast the loop runs.
    int minute = 0;
    for (const auto& c : cases)
    {
        // Each case starts from a good unpack, which must also succeed over what the last round
        // left. The sample named in the JSON is absent here, and that alone does not refuse an
        // archive.
        ASSERT_TRUE (DrumkitLibrary::extractKitArchive (writeArchive (archive, {{"drumkit.json", kitJson}}), s.cache).exists());
        ASSERT_TRUE (folder.getChildFile ("...").replaceWithText ("left"));
        writeArchive (archive, c.entries);
        // A new stamp, as a copy over the old file would give it.
        archive.setLastModificationTime (juce::Time (2030, 0, 1, 0, ++minute));
        EXPECT_EQ (DrumkitLibrary::extractKitArchive (archive, s.cache), juce::File()) << c.name;
        EXPECT_FALSE (folder.exists()) << c.name << ": the stale folder stays";
        EXPECT_FALSE (DrumkitLibrary::isUnpacked (archive, s.cache)) << c.name;
    }
}

TEST (DrumkitArchive, AScanUnpacksNewArchivesAndSameNamedOnesKeepApart)
{
    Scratch s;
    const auto installed = s.root.getChildFile ("installed"), user = s.root.getChildFile ("user");
    const auto a = writeArchive (installed.getChildFile ("Kit.drumkit"), {{"drumkit.json", kitJson}, {"samples/kick.wav", "A"}});
    // Same file name as the first archive but in another folder and with another kit name, so a
    // cache keyed by file name alone would mix the two up.
    const auto b = writeArchive (user.getChildFile ("Kit.drumkit"),
                                 {{"drumkit.json", R"({"kitName": "Mine", "instruments": [{"name": "Snare"}]})"}});

    std::vector<DrumKitEntry> kits;
    DrumkitLibrary::scanKitArchives (installed, s.cache, kits);
    ASSERT_EQ (kits.size(), 1u) << "the first scan unpacks the archive and lists its kit";
    EXPECT_EQ (kits[0].name, "Zipped");
    DrumkitLibrary::scanKitArchives (user, s.cache, kits);
    ASSERT_EQ (kits.size(), 2u);
    EXPECT_EQ (kits[1].name, "Mine");
    EXPECT_NE (DrumkitLibrary::cacheFolderFor (a, s.cache), DrumkitLibrary::cacheFolderFor (b, s.cache));
    // The listed kit points into the cache, not at the archive.
    EXPECT_EQ (kits[0].folder, DrumkitLibrary::cacheFolderFor (a, s.cache).getFullPathName());
    EXPECT_TRUE (DrumkitLibrary::isUnpacked (a, s.cache) && DrumkitLibrary::isUnpacked (b, s.cache));

    // Unchanged: reused as it is; a new modification time unpacks again.
    const auto cached = DrumkitLibrary::cacheFolderFor (a, s.cache).getChildFile ("samples/kick.wav");
    // The edit makes reuse visible: another unpack would put "A" back.
    cached.replaceWithText ("edited");
    kits.clear();
    DrumkitLibrary::scanKitArchives (installed, s.cache, kits);
    EXPECT_EQ (cached.loadFileAsString(), "edited");
    // Ten seconds is enough to differ even where file times are stored coarsely.
    a.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (10));
    EXPECT_FALSE (DrumkitLibrary::isUnpacked (a, s.cache));
    // The list is not cleared before this scan, so a size of 1 afterwards shows that the entry was
    // replaced and not added again.
    DrumkitLibrary::scanKitArchives (installed, s.cache, kits);
    EXPECT_EQ (cached.loadFileAsString(), "A");
    ASSERT_EQ (kits.size(), 1u) << "the same kit again takes its own place";
}
