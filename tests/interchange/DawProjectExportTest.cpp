/*
 * Builds small application states by hand, has buildDawProjectXml turn them into documents, and
 * parses the returned text to check tracks, devices, clips, media names and warnings. One test
 * runs the parsed document through a small rule checker defined here, which tests child order,
 * required attributes and number formats without needing a schema validator. The last test goes
 * one step further and writes an archive, then reads its raw bytes to compare how tightly two
 * entries were packed.
 */
#include "interchange/dawproject/DawProjectExport.h"

#include <gtest/gtest.h>

#include <map>

// The documents the export builds from a state copy, read back as XML.
namespace
{
using VirodadStore::AppState;
using VirodadStore::ContentState;
using VirodadStore::TrackState;

// The index is separate from the track's place in the state's list; the tests use this to see
// which of the two an export follows.
TrackState makeTrack (int index, TrackState::Type type, const juce::String& name)
{
    TrackState t;
    t.index = index;
    t.type = type;
    t.name = name;
    return t;
}

// Null when the text is not well-formed XML, so callers assert on the pointer before they use it.
std::unique_ptr<juce::XmlElement> projectOf (const Virodad::DawProjectXmlBuild& build)
{
    return juce::parseXML (build.projectXml);
}

TEST (DawProjectExportXml, TrackIdsColoursDevicesAndWarnings)
{
    // TemporaryFile supplies just an unused name, which is used here as a folder.
    const juce::TemporaryFile scratch;
    const auto folderA = scratch.getFile().getChildFile ("a");
    const auto folderB = scratch.getFile().getChildFile ("b");
    folderA.createDirectory();
    folderB.createDirectory();
    // Two different files share one name, so the archive must give them distinct entries.
    folderA.getChildFile ("kick.wav").replaceWithText ("a");
    folderB.getChildFile ("kick.wav").replaceWithText ("b");

    AppState state;
    state.tracks.push_back (makeTrack (0, TrackState::Type::Bus, ""));
    auto inst = makeTrack (1, TrackState::Type::Instrument, "Keys");
    // The palette below has 12 colours, so 13 wraps round to entry 1, 0xff0000a1, and is expected
    // as "#0000a1".
    inst.colorIndex = 13;
    // Both a built-in instrument and a plugin path are set. The built-in one wins, so Synth.vst3
    // must not turn up as a device.
    inst.internalInstrumentId = "piano";
    inst.instrumentPluginPath = "/p/Synth.vst3";
    VirodadStore::EffectSlotState builtIn;
    builtIn.isInternal = true;
    builtIn.internalPluginId = "reverb";
    VirodadStore::EffectSlotState hosted;
    hosted.pluginPath = "/p/Gain.vst3";
    inst.effects = {builtIn, hosted};
    // 10 is a notes clip, 11 a beats clip on an instrument track, and 99 has no entry in contents.
    // Neither 11 nor 99 may add a warning, which the exact list below enforces.
    inst.contentIds = {10, 11, 99};
    state.tracks.push_back (inst);
    auto drums = makeTrack (2, TrackState::Type::Drums, "");
    // A negative index means no colour, so the attribute must be absent instead of wrapping into
    // the palette.
    drums.colorIndex = -1;
    // 12 and 13 use the same file, 14 uses a file of the same name from another folder, and 15 has
    // a relative path that cannot be used.
    drums.contentIds = {12, 13, 14, 15};
    state.tracks.push_back (drums);

    ContentState notes;
    notes.id = 10;
    notes.startBeat = 1.0;
    notes.lengthBeats = 2.0;
    notes.name = "N";
    juce::DynamicObject::Ptr high = new juce::DynamicObject();
    // Above the MIDI range, so it must be limited to 127. The second note below is an empty object
    // and must get default values.
    high->setProperty ("note", 130);
    high->setProperty ("velocity", 127);
    juce::DynamicObject::Ptr plain = new juce::DynamicObject();
    notes.notesData = juce::Array<juce::var>{juce::var (high.get()), juce::var (plain.get())};
    state.contents[10] = notes;
    ContentState beats;
    beats.id = 11;
    beats.type = ContentState::Type::Beats;
    state.contents[11] = beats;
    const auto sample = [&state] (juce::int64 id, const juce::String& path)
    {
        ContentState c;
        c.id = id;
        c.type = ContentState::Type::Sample;
        c.name = "S" + juce::String (id);
        c.sampleFilePath = path;
        state.contents[id] = c;
    };
    sample (12, folderA.getChildFile ("kick.wav").getFullPathName());
    sample (13, folderA.getChildFile ("kick.wav").getFullPathName());
    sample (14, folderB.getChildFile ("kick.wav").getFullPathName());
    sample (15, "relative/kick.wav");

    // The gain's state is no VST3 state: a device without "State", and no warning.
    juce::DynamicObject::Ptr fx = new juce::DynamicObject();
    fx->setProperty ("state", "not base64");
    juce::DynamicObject::Ptr entry = new juce::DynamicObject();
    // The list runs parallel to the track's effects: the void entry stands for the built-in
    // reverb, the second for the hosted gain. The key "1" belongs to Keys, whose index and list
    // position are both 1.
    entry->setProperty ("effects", juce::Array<juce::var>{juce::var(), juce::var (fx.get())});
    juce::DynamicObject::Ptr plugins = new juce::DynamicObject();
    plugins->setProperty ("1", juce::var (entry.get()));

    std::vector<juce::uint32> palette;
    for (juce::uint32 i = 0; i < 12; ++i)
        palette.push_back (0xff0000a0u + i);
    const auto build = Virodad::buildDawProjectXml (state, palette, juce::var (plugins.get()));
    // The whole list is compared, in order, so an extra warning fails just as a missing one does.
    // Tracks without a name appear as "Track" and their index plus one.
    EXPECT_EQ (build.warnings, juce::StringArray ({
        "Bus track 'Track 1' was not exported (bus routing has no v1 mapping).",
        "Internal instrument 'piano' on track 'Keys' has no dawproject equivalent (exported without an instrument).",
        "Internal effect 'reverb' on track 'Keys' was not exported.",
        "Sample clip 'S15' on track 'Track 3' has no usable source path and was skipped.",
        "Beats track 'Track 3' step data was not exported (no v1 dawproject mapping).",
    })) << build.warnings.joinIntoString ("\n");

    const auto project = projectOf (build);
    ASSERT_NE (project, nullptr);
    juce::StringArray children;
    for (auto* c : project->getChildIterator())
        children.add (c->getTagName());
    EXPECT_EQ (children.joinIntoString (","), "Application,Transport,Structure,Arrangement");
    const auto* structure = project->getChildByName ("Structure");
    // Keys and the drums track are elements 1 and 2; element 0 is neither of them. The bus track
    // is left out, as its warning says.
    ASSERT_EQ (structure->getNumChildElements(), 3);
    const auto* keys = structure->getChildElement (1);
    EXPECT_EQ (keys->getStringAttribute ("id"), "track-1");
    EXPECT_EQ (keys->getStringAttribute ("color"), "#0000a1");
    EXPECT_FALSE (structure->getChildElement (2)->hasAttribute ("color"));
    const auto* devices = keys->getChildByName ("Channel")->getChildByName ("Devices");
    ASSERT_NE (devices, nullptr);
    ASSERT_EQ (devices->getNumChildElements(), 1) << "no instrument device beside a built-in instrument";
    EXPECT_EQ (devices->getChildElement (0)->getStringAttribute ("deviceName"), "Gain");
    EXPECT_EQ (devices->getChildElement (0)->getChildByName ("State"), nullptr);

    // Unlike Structure, the lanes have no leading element: Keys is 0 and the drums track is 1.
    const auto* lanes = project->getChildByName ("Arrangement")->getChildByName ("Lanes");
    const auto* keyNotes = lanes->getChildElement (0)->getChildByName ("Clips")->getChildElement (0)->getChildByName ("Notes");
    EXPECT_EQ (keyNotes->getChildElement (0)->getIntAttribute ("key"), 127);
    EXPECT_EQ (keyNotes->getChildElement (0)->getDoubleAttribute ("vel"), 1.0);
    // The empty note object gets velocity 100, written as a fraction of 127.
    EXPECT_NEAR (keyNotes->getChildElement (1)->getDoubleAttribute ("vel"), 100.0 / 127.0, 1.0e-9);
    const auto* drumClips = lanes->getChildElement (1)->getChildByName ("Clips");
    // Three of the four clips remain, because the one with the relative path was skipped.
    ASSERT_EQ (drumClips->getNumChildElements(), 3);
    const auto pathOf = [drumClips] (int i)
    { return drumClips->getChildElement (i)->getChildByName ("Audio")->getChildByName ("File")->getStringAttribute ("path"); };
    // Clips 12 and 13 point at one shared entry, while the other kick.wav gets the suffix "-2".
    // That makes two media files for three clips.
    EXPECT_EQ (pathOf (0), "audio/kick.wav");
    EXPECT_EQ (pathOf (1), "audio/kick.wav");
    EXPECT_EQ (pathOf (2), "audio/kick-2.wav");
    EXPECT_EQ (build.media.size(), 2u);
    EXPECT_TRUE (build.metadataXml.contains ("<MetaData/>"));

    // The folder has contents, which TemporaryFile's own cleanup would not remove, so it is
    // emptied and deleted here.
    scratch.getFile().deleteRecursively();
}

// An absolute path whose file is gone gets its own warning, different from the one for a path that
// is not usable at all. The builder must also cope with an empty palette and no plugin state.
TEST (DawProjectExportXml, AMissingSampleIsNamedWithItsPath)
{
    AppState state;
    auto audio = makeTrack (0, TrackState::Type::Audio, "A");
    audio.contentIds = {1};
    state.tracks.push_back (audio);
    ContentState c;
    c.id = 1;
    c.type = ContentState::Type::Sample;
    c.name = "Gone";
    c.sampleFilePath = "/no/such/file.wav";
    state.contents[1] = c;
    const auto build = Virodad::buildDawProjectXml (state, {}, {});
    EXPECT_EQ (build.warnings,
               juce::StringArray ("Sample file for clip 'Gone' is missing on disk and was skipped: /no/such/file.wav"));
}
} // namespace

namespace
{
// What the format's published schema asks of the elements the export writes:
// the order of their children (a sequence; a child not listed is an error),
// the attributes they must carry and those that must be whole numbers.
struct SchemaRule
{
    juce::String tag;
    juce::StringArray children; // empty: any children
    juce::StringArray required, integers;
};

// The table is built once and kept. An element with no rule here, such as Structure, has its
// colour checked and its children visited, but nothing else.
const std::vector<SchemaRule>& schemaRules()
{
    static const std::vector<SchemaRule> rules = {
        {"Project", {"Application", "Transport", "Structure", "Arrangement", "Scenes"}, {"version"}, {}},
        {"Transport", {"Tempo", "TimeSignature"}, {}, {}},
        {"Tempo", {}, {"unit"}, {}},
        {"TimeSignature", {}, {"numerator", "denominator"}, {"numerator", "denominator"}},
        {"Track", {"Channel", "Track"}, {}, {}},
        {"Channel", {"Devices", "Mute", "Pan", "Sends", "Volume"}, {}, {"audioChannels"}},
        {"Volume", {}, {"unit"}, {}},
        {"Pan", {}, {"unit"}, {}},
        {"Vst3Plugin", {"Parameters", "Enabled", "State"}, {"deviceName", "deviceRole"}, {}},
        {"Clip", {}, {"time", "duration"}, {}},
        {"Note", {}, {"time", "duration", "channel", "key"}, {"channel", "key"}},
        {"Audio", {"File"}, {"channels", "sampleRate", "duration"}, {"channels", "sampleRate"}},
        {"File", {}, {"path"}, {}},
    };
    return rules;
}

// Adds every breach to the list instead of stopping at the first, then descends into the children,
// so one run reports the whole document.
void checkAgainstSchema (const juce::XmlElement& e, juce::StringArray& errors)
{
    for (const auto& rule : schemaRules())
    {
        if (e.getTagName() != rule.tag)
            continue;
        int rank = 0;
        for (auto* child : e.getChildIterator())
        {
            if (rule.children.isEmpty())
                break;
            // An unlisted child gives -1, which is below any rank, so it is reported by the same
            // test as a misplaced one. Repeated children are fine because equal positions pass. In
            // a Channel, Volume (4) followed by Mute (1) is an error, since 1 < 4.
            const auto at = rule.children.indexOf (child->getTagName());
            if (at < rank)
                errors.add (e.getTagName() + ": " + child->getTagName() + " out of order");
            // Keeps the highest position seen, so a misplaced child does not lower the bar for
            // those after it.
            rank = juce::jmax (rank, at);
        }
        for (const auto& name : rule.required)
            if (!e.hasAttribute (name))
                errors.add (e.getTagName() + ": no " + name);
        // A missing attribute is left to the required list; here just the form of a present one
        // counts. "44100.0" fails because of its point.
        for (const auto& name : rule.integers)
            if (e.hasAttribute (name) && !e.getStringAttribute (name).containsOnly ("-0123456789"))
                errors.add (e.getTagName() + ": " + name + "=" + e.getStringAttribute (name) + " is no integer");
    }
    // Colours are checked on every element, rule or not. Eight digits with alpha would fail on the
    // length of 7.
    if (e.hasAttribute ("color"))
    {
        const auto colour = e.getStringAttribute ("color");
        if (colour.length() != 7 || !colour.startsWithChar ('#')
            || !colour.substring (1).containsOnly ("0123456789abcdefABCDEF"))
            errors.add (e.getTagName() + ": color " + colour + " is not #RRGGBB");
    }
    for (auto* child : e.getChildIterator())
        checkAgainstSchema (*child, errors);
}

TEST (DawProjectExportXml, TheDocumentFollowsTheFormatsSchema)
{
    const juce::TemporaryFile scratch;
    scratch.getFile().createDirectory();
    const auto wav = scratch.getFile().getChildFile ("loop.wav");
    // This is no real audio file; the sample's rate and length come from the state fields set
    // further down.
    wav.replaceWithText ("RIFF");

    AppState state;
    // A fractional tempo, which must not trip the whole-number rules: they cover counts, keys and
    // rates, not the tempo value.
    state.project.bpm = 97.5;
    // Index 3 is pushed first and index 0 second, so index order and list order disagree on
    // purpose.
    auto keys = makeTrack (3, TrackState::Type::Instrument, "Keys");
    keys.instrumentPluginPath = "/p/Synth.vst3";
    VirodadStore::EffectSlotState hosted;
    hosted.pluginPath = "/p/Delay.vst3";
    keys.effects = {hosted};
    keys.mute = true;
    keys.solo = true;
    keys.customColor = "ff2696ce";
    keys.contentIds = {7};
    state.tracks.push_back (keys);
    auto audio = makeTrack (0, TrackState::Type::Audio, "Loop");
    audio.colorIndex = 2;
    audio.contentIds = {8};
    state.tracks.push_back (audio);

    ContentState notes;
    notes.id = 7;
    notes.lengthBeats = 4.0;
    juce::DynamicObject::Ptr note = new juce::DynamicObject();
    note->setProperty ("note", 64);
    note->setProperty ("start", 0.5);
    note->setProperty ("duration", 1.0);
    notes.notesData = juce::Array<juce::var>{juce::var (note.get())};
    state.contents[7] = notes;
    ContentState sample;
    sample.id = 8;
    sample.type = ContentState::Type::Sample;
    sample.sampleFilePath = wav.getFullPathName();
    // Held as a double but required as a whole number in the document; the last check looks for
    // "44100" without a decimal part.
    sample.sampleRate = 44100.0;
    sample.sampleLengthSeconds = 2.0;
    sample.lengthBeats = 3.25;
    state.contents[8] = sample;

    const auto build = Virodad::buildDawProjectXml (state, {0xff102030u, 0x80405060u, 0xff0a0b0cu}, {});
    const auto project = projectOf (build);
    ASSERT_NE (project, nullptr);
    juce::StringArray errors;
    checkAgainstSchema (*project, errors);
    // On failure the full document is printed after the errors, since an error names just the tag
    // and not its place.
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n") << "\n" << build.projectXml;

    const auto* structure = project->getChildByName ("Structure");
    // The track's own colour goes ahead of the palette, and its leading "ff" (alpha) is dropped.
    // Keys comes before Loop here, so tracks follow the state's list and not their index.
    EXPECT_EQ (structure->getChildElement (1)->getStringAttribute ("color"), "#2696ce");
    EXPECT_EQ (structure->getChildElement (2)->getStringAttribute ("color"), "#0a0b0c");
    juce::StringArray channelChildren;
    for (auto* c : structure->getChildElement (1)->getChildByName ("Channel")->getChildIterator())
        channelChildren.add (c->getTagName());
    // The exact order of the format. Solo is set on this track as well but adds no child element.
    EXPECT_EQ (channelChildren.joinIntoString (","), "Devices,Mute,Pan,Volume");
    EXPECT_TRUE (build.projectXml.contains ("sampleRate=\"44100\""));
    scratch.getFile().deleteRecursively();
}
} // namespace

namespace
{
// Each entry's compressed size, read from the archive's central directory.
std::map<juce::String, juce::uint32> compressedSizes (const juce::File& archive)
{
    juce::MemoryBlock bytes;
    archive.loadFileAsData (bytes);
    const auto* d = static_cast<const juce::uint8*> (bytes.getData());
    std::map<juce::String, juce::uint32> sizes;
    // The fixed part of a record is 46 bytes, so this bound keeps the reads at offsets 20 and 28
    // inside the buffer, and also stops at once on an empty file.
    for (size_t i = 0; i + 46 <= bytes.getSize(); ++i)
        if (juce::ByteOrder::littleEndianInt (d + i) == 0x02014b50u)
        {
            const auto nameLength = juce::ByteOrder::littleEndianShort (d + i + 28);
            // The name has a variable length and needs a bounds check of its own.
            if (i + 46 + nameLength > bytes.getSize())
                break;
            sizes[juce::String::fromUTF8 ((const char*) d + i + 46, nameLength)] = juce::ByteOrder::littleEndianInt (d + i + 20);
        }
    return sizes;
}
} // namespace

// A sample copied from disk is packed as tightly as the entries built in memory.
TEST (DawProjectExportArchive, MediaFromDiskIsCompressedAtTheArchivesOneLevel)
{
    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    // Random bytes of a four-letter alphabet: long match chains, which zlib's levels search to different depths.
    juce::MemoryBlock sample (1 << 16);
    // A fixed seed gives the same 64 KiB on every run, so the compressed sizes do not vary between
    // runs.
    juce::Random random (115);
    auto* s = static_cast<char*> (sample.getData());
    for (size_t i = 0; i < sample.getSize(); ++i)
        s[i] = "ACGT"[random.nextInt (4)];
    const auto wav = folder.getFile().getChildFile ("kick.wav");
    ASSERT_TRUE (wav.replaceWithData (sample.getData(), sample.getSize()));

    const auto target = folder.getFile().getChildFile ("song.dawproject");
    // The same bytes arrive by both routes: the first entry names a file on disk and carries no
    // data, the second carries the data and no source path. Any difference in packed size
    // therefore comes from how the entry was compressed.
    const std::vector<Virodad::DawProjectMediaEntry> media{{wav.getFullPathName(), "audio/kick.wav", {}},
                                                           {{}, "plugins/same.vstpreset", sample}};
    // An empty string means success; otherwise the text says what went wrong.
    ASSERT_EQ (Virodad::writeDawProjectArchive (target, "<Project/>", "<MetaData/>", media), "");
    const auto sizes = compressedSizes (target);
    // Both names must be present before at() is used below, because it throws on a missing key.
    ASSERT_EQ (sizes.count ("audio/kick.wav"), 1u);
    ASSERT_EQ (sizes.count ("plugins/same.vstpreset"), 1u);
    EXPECT_EQ (sizes.at ("audio/kick.wav"), sizes.at ("plugins/same.vstpreset"));
}
