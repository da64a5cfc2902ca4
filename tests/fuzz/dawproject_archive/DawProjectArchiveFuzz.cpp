// ".dawproject" archives and their project.xml as the import reads them. The
// first byte chooses: even, the rest is the archive (opened, parsed and every
// media entry extracted into a fresh folder, which nothing may leave); odd,
// the rest is the project.xml text, parsed with a resolver that matches every
// device.

#include "fuzz/FuzzInput.h"

#include "interchange/dawproject/DawProjectArchive.h"
#include "interchange/dawproject/DawProjectImport.h"
#include "Common/XmlDoctype.h"
#include "Common/XmlTextGuard.h"

#include <algorithm>

namespace
{
// Takes one input down one of two routes through the import, both ending in
// parseDawProjectDocument and checkProject. The text route first holds the text-level XML guards
// against what the JUCE parser builds. The archive route works on temporary files, extracts
// entries by name and then scans the scratch folder for strays. This resolver gives every device a
// match, so neither route depends on installed plug-ins.
struct MatchEverything : Virodad::DawProjectResolver
{
    Virodad::DawProjectDeviceMatch resolveDevice (const Virodad::DawProjectDeviceRef& ref) override
    {
        Virodad::DawProjectDeviceMatch m;
        // Lets the input reach both kinds: with role 0, "Synth" (5 characters) gives 2 and "Bass"
        // (4) gives 1; any other role gives 1.
        m.kind = ref.role == 0 && ref.name.length() % 2 == 1 ? 2 : 1;
        m.builtinInstrumentId = "drums";
        m.path = "/p/" + ref.name + ".vst3";
        return m;
    }
};

void checkProject (const Virodad::DawProjectParseResult& r)
{
    if (!r.ok)
        return;
    const auto* tracks = r.project["tracks"].getArray();
    VirodadFuzz::check (tracks != nullptr, "a parsed project has a track list");
    for (const auto& t : *tracks)
    {
        const double volume = t["volume"];
        const double pan = t["pan"];
        // Written so that NaN fails too, since it compares false with both bounds.
        VirodadFuzz::check (volume >= 0.0 && volume <= 2.0, "volume within 0..2");
        VirodadFuzz::check (pan >= -1.0 && pan <= 1.0, "pan within -1..1");
    }
    const double bpm = r.project["global"]["bpm"];
    VirodadFuzz::check (bpm >= 20.0 && bpm <= 999.0, "tempo within 20..999");
    juce::JSON::toString (r.project, false, 15);
}
// Counts element levels with the root as 1, so <a><b>text</b></a> gives 2. It recurses as deep as
// the tree goes, so call it only on text that passed the nesting check.
int depthOf (const juce::XmlElement& e)
{
    int deepest = 0;
    for (auto* child : e.getChildIterator())
        if (!child->isTextElement())
            deepest = std::max (deepest, depthOf (*child));
    return deepest + 1;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    MatchEverything resolver;
    if ((data[0] & 1) != 0)
    {
        // What the nesting check lets through, the parser nests no deeper.
        const auto text = VirodadFuzz::textFromBytes (data + 1, size - 1);
        // A plain DOCTYPE is blanked in place: every other character stays.
        auto blanked = text;
        if (Virodad::takeOutPlainDoctype (blanked) == Virodad::XmlDoctype::plain)
        {
            VirodadFuzz::check (blanked.length() == text.length(), "blanking keeps the text's length");
            // Stops at the end of the original text only, so it relies on the equal lengths
            // checked just before.
            for (auto b = blanked.getCharPointer(), t = text.getCharPointer(); !t.isEmpty(); ++b, ++t)
                VirodadFuzz::check (*b == *t || *b == ' ', "only the DOCTYPE is blanked");
        }
        // Both guards run before the parser sees the text; the 48 here and in the depth check must
        // change together.
        if (Virodad::xmlParserCanFinish (text) && Virodad::xmlNestsNoDeeperThan (text, 48))
        {
            juce::XmlDocument document (text);
            if (const auto root = document.getDocumentElement())
                VirodadFuzz::check (depthOf (*root) <= 48, "the parser nests no deeper than the check says");
        }
        checkProject (Virodad::parseDawProjectDocument (VirodadFuzz::textFromBytes (data + 1, size - 1),
                                                        VirodadFuzz::textFromBytes (data + 1, size - 1), &resolver));
        return 0;
    }

    const juce::TemporaryFile archiveFile (".dawproject");
    archiveFile.getFile().replaceWithData (data + 1, size - 1);
    const juce::TemporaryFile scratch;
    const auto root = scratch.getFile();
    // One level below the scanned root, so an entry such as "../x.wav" that got out would land
    // where the scan finds it.
    const auto folder = root.getChildFile ("project");
    folder.createDirectory();

    Virodad::DawProjectArchive archive;
    if (archive.open (archiveFile.getFile()))
    {
        const auto parsed = Virodad::parseDawProjectDocument (archive.projectXml, archive.metadataXml, &resolver);
        checkProject (parsed);
        juce::StringArray names (parsed.sampleFiles);
        // Adds names the project never mentions; the cap of 64 bounds the work per input.
        for (int i = 0; i < archive.zip->getNumEntries() && i < 64; ++i)
            names.add (archive.zip->getEntry (i)->filename);
        for (const auto& name : names)
        {
            const auto path = archive.extractEntry (name, folder);
            if (path.isNotEmpty())
                VirodadFuzz::check (Virodad::resolvesInside (juce::File (path), folder),
                                    "an extracted file lies inside the folder");
        }
    }
    // Runs even when the archive did not open, and lists links without following them.
    for (const auto& f : root.findChildFiles (juce::File::findFilesAndDirectories, true, "*",
                                              juce::File::FollowSymlinks::no))
    {
        VirodadFuzz::check (!f.isSymbolicLink(), "nothing extracted is a link");
        VirodadFuzz::check (f == folder || f.isAChildOf (folder), "nothing lands beside the folder");
    }
    // Comes after the scan, and is needed because TemporaryFile's own clean-up cannot delete a
    // folder that has contents.
    root.deleteRecursively();
    return 0;
}
