/*
 * Checks the settings in two layers. The format functions turn SettingsValues into XML and back,
 * and reading is where ranges, stored names and migration flags are applied. SettingsFile adds the
 * disk: it sets damaged files aside and keeps credentials in a separate store. The format tests
 * feed XML text to a helper that starts from default values. The file tests share one temporary
 * folder and one store in memory between several SettingsFile objects, so that a new object can
 * only know what the earlier one put there.
 */
#include "app/settings/SettingsFile.h"
#include "app/settings/SettingsFormat.h"
#include "platform/CredentialStore.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
using namespace Virodad;

// Starts from default values, so a field the text leaves out shows its default, or what reading
// makes of its absence. Text that does not parse is recorded as a failure and the defaults come
// back, since an ASSERT cannot be used in a function that returns a value.
SettingsValues loadFromText (const juce::String& xml, const SettingsContext& context = {})
{
    SettingsValues v;
    const auto root = juce::parseXML (xml);
    EXPECT_NE (root, nullptr);
    if (root != nullptr)
        readSettings (*root, v, context);
    return v;
}

TEST (SettingsFormat, OutOfRangeValuesAreClampedOrReplaced)
{
    struct Case
    {
        const char* attributes;
        // Each row brings its own getter, so fields of different names share one loop as long as
        // they convert to int.
        std::function<int (const SettingsValues&)> field;
        int expected;
    };
    const auto bits = [] (const SettingsValues& v) { return v.recordingBitDepth; };
    const auto port = [] (const SettingsValues& v) { return v.remotePort; };
    const auto workers = [] (const SettingsValues& v) { return v.audioWorkerCountPreference; };
    const auto snap = [] (const SettingsValues& v) { return v.arrangementSnapPreset; };
    const auto offset = [] (const SettingsValues& v) { return v.midiRecordOffsetMs; };
    // Bit depths are replaced, not clamped: 40 and 8 both give 24. Ports, worker counts and the
    // offset are clamped to the nearest end, such as 80 to 1025 and 64 to 32, while text that is
    // no number gives 0 workers. A snap preset outside its range becomes 14, and so does 11 unless
    // the seeded flag says it was chosen.
    const std::vector<Case> cases{
        {R"(recordingBitDepth="40")", bits, 24},
        {R"(recordingBitDepth="20")", bits, 24},
        {R"(recordingBitDepth="8")", bits, 24},
        {R"(recordingBitDepth="16")", bits, 16},
        {R"(recordingBitDepth="32")", bits, 32},
        {R"(remotePort="80")", port, 1025},
        {R"(remotePort="70000")", port, 65535},
        {R"(remotePort="6000")", port, 6000},
        {R"(audioWorkerCountPreference="-7")", workers, -1},
        {R"(audioWorkerCountPreference="0")", workers, 0},
        {R"(audioWorkerCountPreference="64")", workers, 32},
        {R"(audioWorkerCountPreference="many")", workers, 0},
        {R"(arrangementSnapPreset="11")", snap, 14},
        {R"(arrangementSnapPreset="11" snapAdaptiveDefaultSeeded="1")", snap, 11},
        {R"(arrangementSnapPreset="8")", snap, 8},
        {R"(arrangementSnapPreset="0")", snap, 14},
        {R"(arrangementSnapPreset="15")", snap, 14},
        {R"(midiRecordOffsetMs="-900")", offset, -500},
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.field (loadFromText (juce::String ("<VirodadSettings ") + c.attributes + "/>")), c.expected)
            << c.attributes;
}

// The bottom panel's height is left out of the file when there is none (0): a
// file without it, or with one that reads as none, gives none, whatever the
// caller started from, so a save and a load keep it.
TEST (SettingsFormat, ABottomPanelHeightTheWriterLeavesOutReadsBackAsNone)
{
    struct Case
    {
        const char* attributes;
        int expected;
    };
    // "ff112233" does not begin with a digit, so it reads as 0. A height that is too large is not
    // dropped but held at 2160.
    const Case cases[] {
        {R"(bottomPanelHeight="ff112233")", 0},
        {R"(bottomPanelHeight="-5")", 0},
        {R"(bottomPanelHeight="0")", 0},
        {R"(volume="0.5")", 0},
        {R"(bottomPanelHeight="420")", 420},
        {R"(bottomPanelHeight="9000")", 2160},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        const auto first = loadFromText (juce::String ("<VirodadSettings ") + c.attributes + "/>");
        EXPECT_EQ (first.bottomPanelHeight, c.expected);
        // The second pass shows that a read value is stable: 0 is left out and comes back as 0,
        // and the clamped 2160 is not changed again.
        const auto written = writeSettings (first, {});
        ASSERT_NE (written, nullptr);
        SettingsValues again;
        readSettings (*written, again, {});
        EXPECT_EQ (again.bottomPanelHeight, c.expected);
    }
}

TEST (SettingsFormat, MigrationFlagsDecideWhetherOldValuesCount)
{
    // Without its flag a stored value is passed over and the default stands, even where the file
    // says the opposite.
    const auto unseeded = loadFromText (R"(<VirodadSettings trackPresetPickerStyle="browser" colorTrackHeaders="1"
        pluginWindowsDetached="0"/>)");
    EXPECT_EQ (unseeded.trackPresetPickerStyle, "list");
    EXPECT_FALSE (unseeded.colorTrackHeaders);
    EXPECT_TRUE (unseeded.pluginWindowsDetached);

    // With the flag the value counts. The style is trimmed and its case ignored, and "yes" and
    // "true" are as good as "1".
    const auto seeded = loadFromText (R"(<VirodadSettings trackPresetPickerStyle=" Browser " trackPresetPickerStyleSeeded="1"
        colorTrackHeaders="yes" colorTrackHeadersSeeded="true" pluginWindowsDetached="0" pluginWindowsDetachedSeeded="1"/>)");
    EXPECT_EQ (seeded.trackPresetPickerStyle, "browser");
    EXPECT_TRUE (seeded.colorTrackHeaders);
    EXPECT_FALSE (seeded.pluginWindowsDetached);

    // Remote control left on by a file older than the access scope starts local-only,
    // whatever the old file said of the network.
    for (const auto* text : {R"(<VirodadSettings remoteEnabled="1"/>)", R"(<VirodadSettings remoteEnabled="1" remoteAllowNetwork="1"/>)"})
    {
        const auto remote = loadFromText (text);
        EXPECT_TRUE (remote.remoteEnabled) << text;
        EXPECT_FALSE (remote.remoteAllowNetwork) << text;
        // The flag comes back set although the file has none, so the values now count as having
        // made the choice.
        EXPECT_TRUE (remote.remoteScopeSeeded) << text;
    }
    // A file that made the choice keeps it.
    const auto chosen = loadFromText (R"(<VirodadSettings remoteEnabled="1" remoteAllowNetwork="1" remoteScopeSeeded="1"/>)");
    EXPECT_TRUE (chosen.remoteAllowNetwork);
}

TEST (SettingsFormat, ListsKeepOnlyWhatTheyAccept)
{
    SettingsContext context;
    context.pianoRoll = true;
    context.midiDeviceHandler = true;
    // The raw string needs the delimiter xml because the text itself holds a closing bracket
    // followed by a quote, after "embedded", which would end a plain one. The root's tag name is
    // not checked by the reader, so any will do.
    const auto v = loadFromText (R"xml(<Whatever hiddenBottomTabs="Inputs, Mixer, Drawer" useThemeAccentOverrides="0"
        themePrimaryColor="ff112233" trackMixerColorTheme="lagoon" typographyPreset="inter (embedded)">
          <PianoRollQuantize strength="0" swing="90" target="sideways"/>
          <MidiInputs><Input id="a" name="A" enabled="0"/><Input id="" name="B"/></MidiInputs>
          <inputChannels>
            <channel device="Card" channel="In 1" db="0.004"/>
            <channel device="Card" channel="In 2" db="-30"/>
            <channel device="Card" channel="In 3" name="Mic"/>
          </inputChannels>
        </Whatever>)xml",
                                 context);
    // The result follows the program's tab order, not the file's, and the unknown "Drawer" is
    // dropped.
    EXPECT_EQ (v.hiddenBottomTabs, (juce::StringArray{"Mixer", "Inputs"}));
    // With the accent overrides off the stored colour is ignored and the default remains.
    EXPECT_EQ (v.themePrimaryColor, SettingsValues{}.themePrimaryColor);
    EXPECT_EQ (v.trackMixerColorTheme, "Tropical Circuit");
    EXPECT_EQ (v.typographyPreset, "interSans");
    // Strength 0 is raised to 1 and swing 90 lowered to 75; an unknown target is no error but
    // falls to 0.
    EXPECT_EQ (v.pianoRollQuantize.strength, 1);
    EXPECT_EQ (v.pianoRollQuantize.swing, 75);
    EXPECT_EQ (v.pianoRollQuantize.target, 0) << "start";
    // Neither entry is kept: the first is switched off and the second has an empty id.
    EXPECT_TRUE (v.midiInputs.empty());
    // "In 1" has no name and a trim too close to 0 dB to matter, so it is left out and "In 2"
    // moves to index 0, its -30 dB held at -24. "In 3" has no trim but stays for its name.
    ASSERT_EQ (v.inputChannels.size(), 2u);
    EXPECT_EQ (v.inputChannels[0].trimDb, -24.0);
    EXPECT_EQ (v.inputChannels[1].name, "Mic");
    EXPECT_EQ (describeMidiPortList ({}), "(none)");
    EXPECT_EQ (describeMidiPortList ({{"id1", "Keys", true, 1, {}}, {"id2", "Pads", false, 3, {}}}),
               "Keys [id=id1, port=1, enabled=1] | Pads [id=id2, port=3, enabled=0]");
}

TEST (SettingsFormat, StoredNamesComeFromEachFieldsOwnTable)
{
    SettingsValues v;
    // The same number outside both tables is written as a different word in each field, since each
    // table has its own fallback.
    v.pianoRollInteraction.bareClickEmpty = 7;
    v.pianoRollInteraction.doubleClickEmpty = 7;
    v.pianoRollInteraction.dragEmpty = 1;
    // Writing filters the list as reading does: the unknown tab and the repeated one go, and the
    // rest is sorted.
    v.hiddenBottomTabs = {"Inputs", "Drawer", "Mixer", "Inputs"};
    const auto root = writeSettings (v, {});
    ASSERT_NE (root, nullptr);
    const auto* interaction = root->getChildByName ("PianoRollInteraction");
    ASSERT_NE (interaction, nullptr);
    EXPECT_EQ (interaction->getStringAttribute ("bareClickEmpty"), "select") << "a value outside the table";
    EXPECT_EQ (interaction->getStringAttribute ("doubleClickEmpty"), "create");
    EXPECT_EQ (interaction->getStringAttribute ("dragEmpty"), "draw");
    EXPECT_EQ (root->getStringAttribute ("hiddenBottomTabs"), "Mixer,Inputs") << "known tabs, in the tab order";

    const auto back = loadFromText (R"(<VirodadSettings><PianoRollInteraction bareClickEmpty="Nothing"
        doubleClickNote="delete" defaultTool="pencil"/></VirodadSettings>)");
    // Reading and writing fall back differently here. Unknown text leaves 0, while an unknown
    // number is written as "select", which reads back as 1.
    EXPECT_EQ (back.pianoRollInteraction.bareClickEmpty, 0) << "case matters: the default stays";
    EXPECT_EQ (back.pianoRollInteraction.doubleClickNote, 1);
    EXPECT_EQ (back.pianoRollInteraction.defaultTool, 1);
}

TEST (SettingsFormat, TheInteractionElementReadsEachFieldAndMissingOnesKeepTheirDefaults)
{
    EXPECT_EQ (loadFromText ("<VirodadSettings/>").pianoRollInteraction.defaultTool, 0);
    const auto full = loadFromText (R"(<VirodadSettings><PianoRollInteraction defaultTool="pencil" bareClickEmpty="select"
        dragEmpty="draw" momentaryPencilB="1" doubleClickEmpty="nothing" doubleClickNote="nothing" activePreset="Classic"
        showVelocityLine="1" dimNotesByVelocity="0" showNoteNames="1"/></VirodadSettings>)");
    const auto& s = full.pianoRollInteraction;
    EXPECT_EQ (s.defaultTool, 1);
    EXPECT_EQ (s.bareClickEmpty, 1);
    EXPECT_EQ (s.dragEmpty, 1);
    EXPECT_TRUE (s.momentaryPencilB);
    EXPECT_EQ (s.doubleClickEmpty, 2);
    EXPECT_EQ (s.doubleClickNote, 2);
    EXPECT_EQ (s.activePreset, "Classic");
    EXPECT_TRUE (s.showVelocityLine);
    EXPECT_FALSE (s.dimNotesByVelocity);
    EXPECT_TRUE (s.showNoteNames);

    // An element with a single attribute must not reset the others to zero: doubleClickEmpty, for
    // one, has the default 1.
    const auto partial = loadFromText (R"(<VirodadSettings><PianoRollInteraction showNoteNames="0"/></VirodadSettings>)");
    const auto& p = partial.pianoRollInteraction;
    EXPECT_EQ (p.defaultTool, 0);
    EXPECT_EQ (p.doubleClickEmpty, 1) << "create, then drag the length";
    EXPECT_EQ (p.activePreset, "virodad");
    EXPECT_FALSE (p.showNoteNames);
}

//==============================================================================
class MemoryCredentials : public CredentialStore
{
public:
    // True means that the store answered. A name it does not hold gives true with an empty value,
    // and false is kept for a store that does not work, so the caller can tell "no credential"
    // from "no answer".
    bool read (const juce::String& name, juce::String& value) override
    {
        if (!working)
            return false;
        value = entries[name];
        return true;
    }
    bool write (const juce::String& name, const juce::String& value) override
    {
        if (!working)
            return false;
        entries.set (name, value);
        return true;
    }
    // StringPairArray ignores case in its keys by default, so two names that differ only in case
    // would share an entry.
    juce::StringPairArray entries;
    // Cleared by a test to play a store that refuses both reading and writing.
    bool working = true;
};

class SettingsFileFixture : public ::testing::Test
{
protected:
    juce::TemporaryFile folderName;
    juce::File folder = folderName.getFile();
    // The folder in between is not created here, so the first save has to make it; tests that
    // write the file themselves create it first.
    juce::File file = folder.getChildFile ("Virodad").getChildFile ("settings.xml");
    MemoryCredentials credentials;
    // Built from the two members above, which have to stay declared before it.
    SettingsFile settings{file, credentials};

    void TearDown() override { folder.deleteRecursively(); }
};

TEST_F (SettingsFileFixture, EveryPreferenceSurvivesASaveAndALoad)
{
    SettingsContext context;
    context.midiDeviceHandler = context.pianoRoll = context.browser = context.arrangement = true;

    // A value equal to its default would come back even if it were never written. A field added
    // here needs a value that differs from the default, and a matching check after the load.
    SettingsValues v;
    // 0.3125 is 5/16, exact in binary, so it can be compared for equality after its trip through
    // text. The same holds for the zoom 2.5 and the trim 3.5.
    v.volume = 0.3125;
    v.stopPlayheadMode = "ReturnToStart";
    v.audioWorkerCountPreference = 6;
    v.remotePort = 7001;
    v.midiInputs = {{"in-1", "Keys", true, 2, "launchkey"}};
    v.midiOutputs = {{"out-1", "Synth", true, 1, {}}};
    v.kbOctave = 5;
    v.kbLayout = "pianoRow";
    v.pluginPaths = {"/opt/clap", "/home/u/.vst3"};
    v.clapPathsSeeded = true;
    v.windowWidth = 1500;
    v.windowHeight = 900;
    v.hiddenBottomTabs = {"Visual Mixer"};
    v.arrangementSnapPreset = 11;
    v.pianoRollSnapPreset = 6;
    v.hZoom = 2.5;
    v.pianoRollInteraction.defaultTool = 1;
    v.pianoRollInteraction.doubleClickNote = 2;
    v.pianoRollQuantize = {4, 3, 80, 60}; // lengths
    v.browserStars = {"star:sample:1", "star:sample:2"};
    v.recentTrackPresets = {"/p/a.trackpreset"};
    v.useThemeAccentOverrides = true;
    v.themePrimaryColor = 0xff0000ff;
    v.trackMixerColorTheme = "Halloween";
    v.colorTrackHeaders = true;
    v.pluginWindowsDetached = false;
    v.playheadCustomColor = 0x80ff8000;
    v.typographyPreset = "monospaceUi";
    v.projectsFolder = "/music/projects";
    v.keyBindings = {{"play", "spacebar"}, {"stop", ""}};
    v.windowPositions.remember ("mixer", {10, 20, 300, 200}, true);
    v.poppedOutTabs = {"bottom:Mixer", "tracks:Inputs"};
    v.inputChannels = {{"Card", "In 1", "Vox", 3.5, 0xff00ff00}};
    // The audio device setup is a ready XML element, carried along whole as a child of the root.
    v.deviceSetup = std::make_shared<juce::XmlElement> ("DEVICESETUP");
    v.deviceSetup->setAttribute ("deviceType", "ALSA");
    v.gpuAcceleration = true;
    v.stemDownloads.bootstrapUrl = "https://mirror.example/get-pip.py";
    v.stemDownloads.bootstrapSha256 = juce::String::repeatedString ("ab", 32);
    // Given with 3.8 before 3.7; whatever order the writer uses, the second save below must repeat
    // it.
    v.stemDownloads.perVersionSha256.set ("3.8", juce::String::repeatedString ("cd", 32));
    v.stemDownloads.perVersionSha256.set ("3.7", juce::String::repeatedString ("ef", 32));
    // The password belongs to the SettingsFile object and not to the values, so it can go to the
    // store instead of the XML.
    settings.remotePassword = "s3cret";

    ASSERT_TRUE (settings.save (v, context));
    ASSERT_TRUE (file.existsAsFile());
    // The whole text is searched, so the password may not turn up under any attribute name.
    EXPECT_FALSE (file.loadFileAsString().contains ("s3cret"));
    EXPECT_EQ (credentials.entries["Virodad/remotePassword"], "s3cret");
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*"), 1);

    const auto root = juce::parseXML (file);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "VirodadSettings");
    // The order of attributes and elements is part of the format: volume first, the device setup
    // last.
    EXPECT_EQ (root->getAttributeName (0), "volume");
    EXPECT_EQ (root->getAttributeName (1), "gpuAcceleration");
    EXPECT_EQ (root->getChildElement (0)->getTagName(), "MidiInputs");
    EXPECT_EQ (root->getChildElement (root->getNumChildElements() - 1)->getTagName(), "DEVICESETUP");

    SettingsValues back;
    // A new object on the same path and store: its password can only have come from the store, not
    // from the memory of the object that saved it.
    SettingsFile again{file, credentials};
    const auto report = again.load (back, context);
    EXPECT_TRUE (report.existed);
    EXPECT_FALSE (report.damaged);
    EXPECT_EQ (again.remotePassword, "s3cret");
    EXPECT_EQ (back.volume, 0.3125);
    EXPECT_EQ (back.stopPlayheadMode, "ReturnToStart");
    EXPECT_EQ (back.audioWorkerCountPreference, 6);
    EXPECT_EQ (back.remotePort, 7001);
    ASSERT_EQ (back.midiInputs.size(), 1u);
    EXPECT_EQ (back.midiInputs[0].driver, "launchkey");
    EXPECT_EQ (back.midiInputs[0].port, 2);
    EXPECT_EQ (back.midiOutputs[0].name, "Synth");
    EXPECT_EQ (back.kbOctave, 5);
    EXPECT_EQ (back.kbLayout, "pianoRow");
    EXPECT_EQ (back.pluginPaths, v.pluginPaths);
    EXPECT_EQ (back.windowWidth, 1500);
    EXPECT_EQ (back.hiddenBottomTabs, v.hiddenBottomTabs);
    EXPECT_EQ (back.arrangementSnapPreset, 11); // the flag is written, so 1/4 stays 1/4
    EXPECT_EQ (back.pianoRollSnapPreset, 6);
    EXPECT_EQ (back.hZoom, 2.5);
    EXPECT_EQ (back.pianoRollInteraction.defaultTool, 1);
    EXPECT_EQ (back.pianoRollInteraction.doubleClickNote, 2);
    EXPECT_EQ (back.pianoRollQuantize.target, 3) << "length";
    EXPECT_EQ (back.pianoRollQuantize.strength, 80);
    EXPECT_EQ (back.browserStars, v.browserStars);
    EXPECT_EQ (back.recentTrackPresets, v.recentTrackPresets);
    EXPECT_EQ (back.themePrimaryColor, 0xff0000ffu);
    EXPECT_EQ (back.trackMixerColorTheme, "Halloween");
    EXPECT_TRUE (back.colorTrackHeaders);
    EXPECT_FALSE (back.pluginWindowsDetached);
    EXPECT_EQ (back.playheadCustomColor, 0x80ff8000u);
    EXPECT_EQ (back.typographyPreset, "monospaceUi");
    EXPECT_EQ (back.projectsFolder, "/music/projects");
    ASSERT_EQ (back.keyBindings.size(), 2u);
    // A binding with an empty key is still an entry, so an action without a key differs from one
    // the file does not mention.
    EXPECT_EQ (back.keyBindings[1].key, "");
    ASSERT_EQ (back.windowPositions.size(), 1);
    ASSERT_TRUE (back.windowPositions.lookup ("mixer").has_value());
    EXPECT_TRUE (back.windowPositions.lookup ("mixer")->parented);
    EXPECT_EQ (back.windowPositions.lookup ("mixer")->bounds, juce::Rectangle<int> (10, 20, 300, 200));
    EXPECT_EQ (back.poppedOutTabs, v.poppedOutTabs);
    ASSERT_EQ (back.inputChannels.size(), 1u);
    EXPECT_EQ (back.inputChannels[0].trimDb, 3.5);
    EXPECT_EQ (back.inputChannels[0].colour, 0xff00ff00u);
    ASSERT_NE (back.deviceSetup, nullptr);
    EXPECT_EQ (back.deviceSetup->getStringAttribute ("deviceType"), "ALSA");
    EXPECT_TRUE (back.gpuAcceleration);
    EXPECT_EQ (back.stemDownloads.bootstrapUrl, v.stemDownloads.bootstrapUrl);
    EXPECT_EQ (back.stemDownloads.bootstrapSha256, v.stemDownloads.bootstrapSha256);
    EXPECT_TRUE (back.stemDownloads.torchIndexUrl.isEmpty()) << "an unset address stays unset";
    EXPECT_EQ (back.stemDownloads.perVersionSha256.size(), 2);
    EXPECT_EQ (back.stemDownloads.perVersionSha256["3.7"], juce::String::repeatedString ("ef", 32));

    // A second save of what was loaded writes the same bytes.
    const auto first = file.loadFileAsString();
    // Changed order, number format or list content would show here, even in a field that has no
    // check of its own above.
    ASSERT_TRUE (again.save (back, context));
    EXPECT_EQ (file.loadFileAsString(), first);
}

TEST_F (SettingsFileFixture, ADamagedFileIsSetAsideAndDefaultsStay)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("<VirodadSettings volume=\"0.5\" <<< truncated");
    SettingsValues v;
    const auto report = settings.load (v, {});
    EXPECT_TRUE (report.damaged);
    // The damaged file is moved and not copied: its text is found under the new name, and the old
    // path is free afterwards.
    EXPECT_EQ (report.setAsideAs, file.getSiblingFile ("settings.xml.damaged"));
    EXPECT_TRUE (report.setAsideAs.loadFileAsString().contains ("truncated"));
    EXPECT_TRUE (report.notice.contains ("settings.xml.damaged")) << report.notice;
    EXPECT_FALSE (file.exists());
    // The volume that stood before the broken part must not reach the values; a damaged file is
    // taken as a whole or not at all.
    EXPECT_EQ (v.volume, SettingsValues{}.volume);

    // A second damaged file, cut short, does not replace the first one set aside.
    file.replaceWithText ("<VirodadSettings volume=\"0.5\"");
    // The first name is taken, so a number is added and the earlier text stays available.
    const auto second = settings.load (v, {});
    EXPECT_EQ (second.setAsideAs, file.getSiblingFile ("settings.xml.damaged-2"));

    // Setting aside leaves the path free, so a save writes a new file that loads without damage.
    ASSERT_TRUE (settings.save (v, {}));
    SettingsValues back;
    EXPECT_FALSE (settings.load (back, {}).damaged);
}

// Shapes that kept JUCE's XML parser going without end: each is damage, found at once.
TEST_F (SettingsFileFixture, TextTheParserCouldNotFinishIsDamageFoundAtOnce)
{
    const char* const damaged[] = {
        // an instruction inside an element followed by text
        "<?xml version=\"1.0\"?>\n<VirodadSettings volume=\"0.5\"><Tabs><?xml a=\"1\"?>\nc\n<Tab/></Tabs></VirodadSettings>",
        // the same with white space and a comment between them
        "<VirodadSettings volume=\"0.5\"><Tabs> <?p?> <!-- c --> text</Tabs></VirodadSettings>",
        // entities that expand into each other
        "<!DOCTYPE s [<!ENTITY a \"&b;&b;\"><!ENTITY b \"&a;&a;\">]><VirodadSettings volume=\"0.5\" x=\"&a;\"/>",
    };
    file.getParentDirectory().createDirectory();
    for (const auto* text : damaged)
    {
        file.replaceWithText (text);
        SettingsValues v;
        // The limit catches a slow answer. A parser that never returned would not reach the check
        // below but hang the run.
        const auto started = juce::Time::getMillisecondCounterHiRes();
        const auto report = settings.load (v, {});
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 1000.0) << text;
        EXPECT_TRUE (report.damaged) << text;
        EXPECT_TRUE (report.notice.contains ("Default settings are in use")) << text;
        EXPECT_EQ (v.volume, SettingsValues{}.volume) << text;
        // Removed so that each text starts alike; otherwise the names would climb to "-2" and
        // "-3".
        report.setAsideAs.deleteFile();
    }

    // Instructions followed by markup, and comments anywhere, read as before.
    file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?note a?>\n<!-- kept <? -->"
                          "<VirodadSettings volume=\"0.5\"><?p?>\n  <!-- c --><Tabs/></VirodadSettings>\n");
    // The instruction inside the root has only a comment and an element behind it. Treating any
    // inner instruction as damage would throw away a readable file.
    SettingsValues v;
    EXPECT_FALSE (settings.load (v, {}).damaged);
    EXPECT_EQ (v.volume, 0.5);
}

TEST_F (SettingsFileFixture, MissingFileChangesNothing)
{
    SettingsValues v;
    // Set apart from what a load might fill in: without a file the caller's values stay as they
    // are and are not reset to defaults.
    v.volume = 0.1;
    const auto report = settings.load (v, {});
    EXPECT_FALSE (report.existed);
    EXPECT_FALSE (report.damaged);
    EXPECT_EQ (v.volume, 0.1);
}

TEST_F (SettingsFileFixture, OldCredentialsMoveIntoTheStoreOnceItGivesThemBack)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (R"(<VirodadSettings remotePassword="pw" cloudSessionToken="cloud" openAiApiToken="ai"/>)");

    // The store refuses: the tokens are used and the file keeps them.
    credentials.working = false;
    SettingsValues v;
    settings.load (v, {});
    // The token read from the file is usable at once, even though the store would not take it.
    EXPECT_EQ (settings.cloudSessionToken, "cloud");
    // The save succeeds in spite of the refusing store and writes the credentials back into the
    // file. Dropping them here would lose the only copy.
    ASSERT_TRUE (settings.save (v, {}));
    auto root = juce::parseXML (file);
    EXPECT_EQ (root->getStringAttribute ("remotePassword"), "pw");
    EXPECT_EQ (root->getStringAttribute ("openAiApiToken"), "ai");

    // The store works again: the next load moves them and the save drops them.
    credentials.working = true;
    SettingsValues again;
    settings.load (again, {});
    // The entry's name in the store differs from the old attribute's name; both belong to the same
    // credential.
    EXPECT_EQ (credentials.entries["Virodad/aiServiceToken"], "ai");
    // The load moved the credentials, but the old attributes stay in the file until this save
    // leaves them out.
    ASSERT_TRUE (settings.save (again, {}));
    root = juce::parseXML (file);
    EXPECT_FALSE (root->hasAttribute ("remotePassword"));
    EXPECT_FALSE (root->hasAttribute ("cloudSessionToken"));
    EXPECT_FALSE (root->hasAttribute ("openAiApiToken"));

    // The file holds no credentials any more, so what a new object finds has come from the store.
    SettingsFile later{file, credentials};
    SettingsValues third;
    later.load (third, {});
    EXPECT_EQ (later.remotePassword, "pw");
    EXPECT_EQ (later.aiServiceToken, "ai");
}

TEST_F (SettingsFileFixture, CredentialFileIsReadableOnlyByTheUser)
{
    // Neither the folder nor the file exists yet. The store creates both, and the access rights
    // checked below are the ones it gives them.
    const auto store = folder.getChildFile ("secrets").getChildFile ("credentials.json");
    FileCredentialStore credentialsFile{store};
    ASSERT_TRUE (credentialsFile.write ("a", "one"));
    ASSERT_TRUE (credentialsFile.write ("b", "two"));
    // Writing an empty value clears the entry; reading it afterwards still succeeds, and the other
    // entry is untouched.
    ASSERT_TRUE (credentialsFile.write ("a", ""));
    juce::String value;
    ASSERT_TRUE (credentialsFile.read ("b", value));
    EXPECT_EQ (value, "two");
    ASSERT_TRUE (credentialsFile.read ("a", value));
    EXPECT_EQ (value, "");

    struct stat info{};
    ASSERT_EQ (::stat (store.getFullPathName().toRawUTF8(), &info), 0);
    // 0600 is read and write for the owner and nothing for group and others.
    EXPECT_EQ (info.st_mode & 0777, 0600u);
    ASSERT_EQ (::stat (store.getParentDirectory().getFullPathName().toRawUTF8(), &info), 0);
    // The mask 0077 looks at the group and other bits alone; the owner's rights on the folder are
    // left open.
    EXPECT_EQ (info.st_mode & 0077, 0u);

    // A damaged store is neither read nor overwritten.
    store.replaceWithText ("{\"b\": \"two\", broken");
    EXPECT_FALSE (credentialsFile.read ("b", value));
    // Writing "c" would mean replacing a file whose other entries could not be read, and "b" would
    // be lost with it. The write is refused and the text stays for repair by hand.
    EXPECT_FALSE (credentialsFile.write ("c", "three"));
    EXPECT_TRUE (store.loadFileAsString().contains ("broken"));
}
} // namespace

namespace
{
TEST (CredentialFile, NothingIsWrittenWhileNothingChanges)
{
    juce::TemporaryFile name;
    const auto file = name.getFile().getChildFile ("credentials.json");
    Virodad::FileCredentialStore store{file};
    // Clearing a name that was never stored changes nothing, so no file is created for it.
    ASSERT_TRUE (store.write ("a", ""));
    EXPECT_FALSE (file.exists());
    ASSERT_TRUE (store.write ("a", "x"));
    ASSERT_TRUE (file.existsAsFile());
    // The date is moved back to January 2000 (juce::Time counts months from 0). If the equal write
    // below touched the file, its year would be the current one.
    file.setLastModificationTime (juce::Time (2000, 0, 1, 0, 0));
    ASSERT_TRUE (store.write ("a", "x"));
    EXPECT_EQ (file.getLastModificationTime().getYear(), 2000);
    name.getFile().deleteRecursively();
}
} // namespace

namespace
{
// Stored typography texts pass the typography normaliser: blanks around a name are dropped.
TEST (SettingsFormat, TypographyTextsAreReadThroughTheTypographyNormaliser)
{
    struct Case
    {
        const char* global;
        const char* combo;
        const char* wantGlobal;
        const char* wantCombo;
    };
    // Names are matched without regard to case or outer blanks. Blank or unknown text falls to
    // "defaultSans" for the global preset, while the combo box has a choice of its own, "inherit",
    // for following it.
    const Case cases[] = {
        {" Fira Sans ", " SERIF ", "firaSans", "editorialSerif"},
        {"  ", " follow global ui typography ", "defaultSans", "inherit"},
        {"Unknown Face", "Inter (Embedded)", "defaultSans", "interSans"},
    };
    for (const auto& c : cases)
    {
        const auto v = loadFromText (juce::String ("<Whatever typographyPreset=\"") + c.global
                                     + "\" themedDialogComboBoxTypographyPreset=\"" + c.combo + "\"/>");
        EXPECT_EQ (v.typographyPreset, c.wantGlobal) << c.global;
        EXPECT_EQ (v.themedDialogComboBoxTypographyPreset, c.wantCombo) << c.combo;
    }
}
} // namespace

// The playhead colour source is stored by name; each name reads back to the
// number the theme palette takes, any other text is the theme's own colour.
TEST (SettingsFormat, PlayheadColourSourceIsStoredByName)
{
    // The position in this array is the stored number: 0 is "Theme", 4 is "Custom".
    const char* names[] = {"Theme", "Primary", "Secondary", "Tertiary", "Custom"};
    for (int source = 0; source <= 4; ++source)
    {
        SettingsValues v;
        v.playheadColorSource = source;
        const auto root = writeSettings (v, {});
        ASSERT_NE (root, nullptr);
        EXPECT_EQ (root->getStringAttribute ("playheadColorSource"), names[source]);
        // The element is turned into text and parsed again, so the name is checked as it would
        // stand in a file.
        EXPECT_EQ (loadFromText (root->toString()).playheadColorSource, source) << names[source];
    }

    // Case is ignored here, unlike in the piano roll's interaction names. Unknown or empty text
    // gives 0; a number counts from 0 to 4, so "2" is kept and "9" becomes 0.
    const struct
    {
        const char* stored;
        int expected;
    } cases[] = {{"primary", 1}, {"CUSTOM", 4}, {"Tertiary", 3}, {"Accent", 0}, {"", 0},
                 // Files this program wrote before kept the number.
                 {"2", 2}, {"4", 4}, {"9", 0}};
    for (const auto& c : cases)
    {
        const auto v = loadFromText (juce::String ("<VirodadSettings playheadColorSource=\"") + c.stored
                                     + "\"/>");
        EXPECT_EQ (v.playheadColorSource, c.expected) << c.stored;
    }
    SettingsValues absent;
    // The caller's 3 is replaced, not kept: for this field an absent attribute means 0, where an
    // absent volume leaves the caller's value alone.
    absent.playheadColorSource = 3;
    const auto root = juce::parseXML ("<VirodadSettings/>");
    readSettings (*root, absent, {});
    EXPECT_EQ (absent.playheadColorSource, 0) << "absent: the theme's own colour";
}

// Names match exactly, and where a hand-edited file repeats one, its first value counts.
TEST (SettingsFormat, AttributeNamesMatchExactlyAndTheFirstOfARepeatedOneCounts)
{
    // "Volume" stands first but is another name, so its 0.1 is passed over; of the two exact
    // matches 0.5 comes before 0.9. The repetition does not stop the attributes after it from
    // being read.
    const auto v = loadFromText (R"(<VirodadSettings Volume="0.1" volume="0.5" volume="0.9" recordingBitDepth="16"/>)");
    EXPECT_DOUBLE_EQ (v.volume, 0.5);
    EXPECT_EQ (v.recordingBitDepth, 16);

    SettingsValues untouched;
    // A value of the caller's own, so that a match on "VOLUME" would show as 0.9 and a reset would
    // show too.
    untouched.volume = 0.25;
    const auto root = juce::parseXML (R"(<VirodadSettings VOLUME="0.9"/>)");
    ASSERT_NE (root, nullptr);
    readSettings (*root, untouched, {});
    EXPECT_DOUBLE_EQ (untouched.volume, 0.25) << "another case is another name";
}
