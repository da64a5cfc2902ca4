/*
 * Checks the small conversions behind the shell's texts and choices: values to display text and
 * back, target keys, plug-in format names, the resources folder, and the instrument and device
 * lists. Most tests are tables of inputs with their expected result, weighted towards limits, odd
 * spelling and fallbacks. The folder tests build real files in a temporary tree, and the list
 * tests share one small catalogue. The knob and the clip wrapper are exercised directly, without
 * an application window. Note naming is global state, so a test that changes it sets it back.
 */
#include "Common/TargetKeys.h"
#include "instruments/InternalInstrumentRegistry.h"
#include "shell/AppShell.h"
#include "shell/InstrumentSelectorComponent.h"
#include "shell/PluginFormatNames.h"
#include "shell/ResourcesDirectory.h"
#include "shell/ShellSmallComponents.h"
#include "widgets/ThemedComboBox.h"
#include "widgets/ValueTexts.h"

#include <gtest/gtest.h>

namespace
{
TEST (ValueTexts, TempoTexts)
{
    // Values are held to 30..240 before they are written, so 500 reads "240" and 29.5 reads "30".
    // Two decimals are kept at most, without closing zeros.
    const std::pair<double, const char*> cases[] = {{120.0, "120"}, {120.5, "120.5"},  {99.99, "99.99"}, {500.0, "240"},
                                                    {29.5, "30"},   {120.10, "120.1"}, {100.0, "100"}};
    for (const auto& [bpm, text] : cases)
        EXPECT_EQ (Virodad::formatBpmText (bpm), text) << bpm;
}

TEST (ValueTexts, NoteNamesFollowTheOctaveNumbering)
{
    struct Case
    {
        const char* numbering;
        int note;
        const char* name;
    };
    // The numbering is the name that note 60 gets. Under "C4", note 0 lies five octaves lower and
    // is C-1, and 127 is G9. An unknown numbering counts as "C4", and a note outside 0..127 gives
    // "--".
    const Case cases[] = {{"C4", 60, "C4"}, {"C4", 0, "C-1"},     {"C4", 127, "G9"}, {"C3", 60, "C3"},
                          {"C5", 60, "C5"}, {"weird", 61, "C#4"}, {"C4", -1, "--"},  {"C4", 128, "--"}};
    for (const auto& c : cases)
    {
        Virodad::NoteNaming::setOctaveNumbering (c.numbering);
        EXPECT_EQ (Virodad::noteNameWithOctave (c.note), c.name) << c.numbering << " " << c.note;
    }
    // The numbering is shared by the whole program; left at the last case's value, it would change
    // the note names in later tests.
    Virodad::NoteNaming::setOctaveNumbering ("C4");
}

TEST (ValueTexts, ListenersHearANumberingChange)
{
    struct Counter : Virodad::NoteNaming::Listener
    {
        int calls = 0;
        void noteNamingChanged() override { ++calls; }
    } counter;
    Virodad::NoteNaming::listenerRegistry().add (&counter);
    Virodad::NoteNaming::setOctaveNumbering ("C3");
    // Removed before the numbering is set back, so the count stays at 1 and the registry keeps no
    // pointer to this local object.
    Virodad::NoteNaming::listenerRegistry().remove (&counter);
    Virodad::NoteNaming::setOctaveNumbering ("C4");
    EXPECT_EQ (counter.calls, 1);
}

TEST (ValueTexts, SampleRateTexts)
{
    // The form is chosen from the value before rounding. 47999 is under 48000 and so not "Full",
    // though it rounds to "48.0k"; 9999.6 is under 10000 and so stays in Hz, though it rounds to
    // 10000.
    const std::pair<double, const char*> cases[] = {{48000.0, "Full"},  {96000.0, "Full"},    {47999.0, "48.0k"},
                                                    {12000.0, "12.0k"}, {9999.6, "10000 Hz"}, {8000.0, "8000 Hz"}};
    for (const auto& [hz, text] : cases)
        EXPECT_EQ (Virodad::formatSampleRateText (hz), text) << hz;
}

TEST (ValueTexts, SyncComboTakesOldIdThreeAsOneBarAndKeepsItsTooltip)
{
    Virodad::ThemedControls::MappedComboBox box;
    // The old id 3 is turned into 4 both for the selection and for the default, so a value stored
    // under the old id still shows as one bar.
    Virodad::populateSyncDivisionCombo (box, 3, 3);
    EXPECT_EQ (box.getNumItems(), 12);
    EXPECT_EQ (box.getText(), "1 bar");
    EXPECT_EQ (box.defaultItemId, 4);
    EXPECT_EQ (box.getTooltip(), "The note value one cycle lasts while Sync is on.");
    // A tooltip set by the owner is kept when the box is filled again; the standard text went to a
    // box that had none.
    box.setTooltip ("Mine");
    Virodad::populateSyncDivisionCombo (box, 8, 8);
    EXPECT_EQ (box.getText(), "1/2");
    EXPECT_EQ (box.getTooltip(), "Mine");
    // The name function does not use the combo's wording: id 3 is "1/1" here and "1 bar" there. An
    // id it does not know gives "?".
    EXPECT_EQ (Virodad::syncDivisionName (3), "1/1");
    EXPECT_EQ (Virodad::syncDivisionName (5), "?");
}

TEST (TargetKeys, FollowPlayheadModes)
{
    // Parsing does not fail: text that is no known mode, such as "Pages", gives 1, the page mode,
    // and a number out of range is named "Page" likewise. Code that must tell a real name from
    // this fallback asks isFollowPlayheadModeName.
    EXPECT_EQ (Virodad::parseFollowPlayheadMode ("continuous"), 2);
    EXPECT_EQ (Virodad::parseFollowPlayheadMode (""), 1);
    EXPECT_EQ (Virodad::parseFollowPlayheadMode ("Pages"), 1);
    EXPECT_EQ (Virodad::parseFollowPlayheadMode ("OFF"), 0);
    EXPECT_EQ (Virodad::followPlayheadModeName (7), "Page");
    EXPECT_TRUE (Virodad::isFollowPlayheadModeName ("page"));
    EXPECT_FALSE (Virodad::isFollowPlayheadModeName ("fast"));
}

TEST (TargetKeys, MidiControllerTargets)
{
    // The part after "cc:" must be digits alone with a value of 0..127. Leading zeros do not
    // matter, so 0007 passes as 7 and 00128 fails as 128. The last id is too large for a 32-bit
    // integer and must be refused, not wrapped into the range.
    const std::pair<const char*, bool> ids[] = {
        {"instrument:midi:modwheel", true},       {"instrument:midi:cc:127", true},
        {"instrument:midi:cc:1", true},           {"instrument:midi:cc:128", false},
        {"instrument:midi:cc:-1", false},         {"instrument:midi:cc:1a", false},
        {"instrument:midi:cc:", false},           {"instrument:midi:pitch", false},
        {"instrument:midi:cc:0007", true},        {"instrument:midi:cc:00128", false},
        {"instrument:midi:cc:99999999999", false}};
    for (const auto& [id, expected] : ids)
        EXPECT_EQ (Virodad::isMidiControllerAutomationTarget (id), expected) << id;
    // Controller 1 is written as the mod wheel, though "cc:1" is accepted above as well. Numbers
    // out of range are moved to the nearest end, -5 to 0 and 300 to 127.
    EXPECT_EQ (Virodad::midiControllerAutomationTarget (1), "instrument:midi:modwheel");
    EXPECT_EQ (Virodad::midiControllerAutomationTarget (0), "instrument:midi:cc:0");
    EXPECT_EQ (Virodad::midiControllerAutomationTarget (-5), "instrument:midi:cc:0");
    EXPECT_EQ (Virodad::midiControllerAutomationTarget (300), "instrument:midi:cc:127");
    EXPECT_EQ (Virodad::routerTargetKey (1, "Out A"), "device:Out A");
    EXPECT_EQ (Virodad::routerTargetKey (0, "t7"), "track:t7");
    EXPECT_EQ (Virodad::routerTargetKeyProperty (3).toString(), "targetKey_3");
}

TEST (PluginFormatNames, FormatsAndNaturalOrder)
{
    // The "AudioUnit:" prefix is looked at before the ending, so an identifier that ends in .vst3
    // is still "AU". The prefix is matched by case, the file ending is not. A path of no known
    // format gives an empty name.
    const std::pair<const char*, const char*> cases[] = {
        {"/x/Synth.VST3", "VST3"},   {"AudioUnit:aumu,abcd.vst3", "AU"},
        {"audiounit:aumu,abcd", ""}, {"/x/a.clap", "CLAP"},
        {"/x/b.lv2", "LV2"},         {"C:/x/c.dll", ""}};
    for (const auto& [path, name] : cases)
        EXPECT_EQ (Virodad::pluginFormatNameForPath (path), name) << path;
    // Digits compare as numbers and case is ignored, so 2 comes before 10; compared letter by
    // letter, "1" would come before "2".
    EXPECT_LT (Virodad::compareNamesNaturally ("Pad 2", "pad 10"), 0);
}

// A folder tree on disk for one test, removed with its contents when the test ends.
struct Tree
{
    juce::TemporaryFile root{"resources"};
    juce::File dir() const { return root.getFile(); }
    // Creates the parent folders as needed and writes a single letter. The search goes by file
    // name, so a ".png" made here counts as an image without being one.
    juce::File make (const juce::String& relative) const
    {
        auto f = dir().getChildFile (relative);
        f.getParentDirectory().createDirectory();
        f.replaceWithText ("x");
        return f;
    }
    Tree() { dir().createDirectory(); }
    // Runs before the member's own destructor, which could not delete a folder that still has
    // files in it.
    ~Tree() { dir().deleteRecursively(); }
};

// The candidates are made to qualify from the weakest to the strongest, so each answer shows one
// place overtaking the last: beside the program, then the working folder, then the install folder,
// then a folder above the program.
TEST (ResourcesDirectory, CandidatesInOrder)
{
    Tree t;
    // Five levels deep, so that A/Resources lies beside a folder four levels above the program's
    // own.
    const auto exe = t.dir().getChildFile ("A/B/C/D/E");
    exe.createDirectory();
    const auto work = t.dir().getChildFile ("work");
    work.createDirectory();
    const auto install = t.dir().getChildFile ("install");

    // Nothing qualifies: the program's own "Resources", even if missing.
    EXPECT_EQ (Virodad::findResourcesDirectoryFrom (exe, work, install.getFullPathName()),
               exe.getChildFile ("Resources"));

    // Only subfolders with PNGs or other image types do not qualify.
    t.make ("A/Resources/sub/icon.png");
    t.make ("A/Resources/icon.jpg");
    // The lower-case folder name and the upper-case ending both count.
    t.make ("A/B/C/D/E/resources/play.PNG");
    EXPECT_EQ (Virodad::findResourcesDirectoryFrom (exe, work, install.getFullPathName()),
               exe.getChildFile ("resources"));
    t.make ("work/Resources/a.png");
    EXPECT_EQ (Virodad::findResourcesDirectoryFrom (exe, work, install.getFullPathName()),
               work.getChildFile ("Resources"));
    t.make ("install/Resources/a.png");
    EXPECT_EQ (Virodad::findResourcesDirectoryFrom (exe, work, install.getFullPathName()),
               install.getChildFile ("Resources"));
    // Without an install folder the search goes on to the working folder.
    EXPECT_EQ (Virodad::findResourcesDirectoryFrom (exe, work, {}), work.getChildFile ("Resources"));
    // This folder has been there from the first step, with a JPG and a PNG one level down. The PNG
    // directly inside it is what makes it qualify.
    t.make ("A/Resources/logo.png");
    EXPECT_EQ (Virodad::findResourcesDirectoryFrom (exe, work, install.getFullPathName()),
               t.dir().getChildFile ("A/Resources"));
}

TEST (ResourcesDirectory, AFolderWithOnlyTheSingersFilesDoesNotQualify)
{
    Tree t;
    const auto exe = t.dir().getChildFile ("A/B/C/D/E");
    exe.createDirectory();
    const auto work = t.dir().getChildFile ("work");
    work.createDirectory();
    const auto install = t.dir().getChildFile ("install");

    // A voice bank without images: the search passes over it.
    t.make ("work/Resources/ai_singer/english/voice.bin");
    EXPECT_EQ (Virodad::findResourcesDirectoryFrom (exe, work, install.getFullPathName()),
               exe.getChildFile ("Resources"));
    // This makes a plain file of that name, not a folder; it is no image, so the install folder
    // does not qualify either.
    t.make ("install/Resources/ai_singer");
    EXPECT_EQ (Virodad::findResourcesDirectoryFrom (exe, work, install.getFullPathName()),
               exe.getChildFile ("Resources"));
    // An earlier candidate with images wins.
    t.make ("work/Resources/icon.png");
    EXPECT_EQ (Virodad::findResourcesDirectoryFrom (exe, work, install.getFullPathName()),
               work.getChildFile ("Resources"));
    t.make ("install/Resources/icon.png");
    EXPECT_EQ (Virodad::findResourcesDirectoryFrom (exe, work, install.getFullPathName()),
               install.getChildFile ("Resources"));
}

// The registry's built-ins first, in its order, then the entries, each with
// the key it is kept under in the favourites.
TEST (InstrumentOptions, BuiltInsFirstThenPluginsWithTheirKeys)
{
    // Two plug-ins share a name and differ in path, and the third has no path; the keys below must
    // still tell them apart.
    const std::vector<InstrumentSelectorComponent::PluginMenuEntry> plugins = {
        {"Synth", "/a/synth.clap", "CLAP", {"Synth"}, 0},
        {"Synth", "/b/synth.vst3", "VST3", {}, 1},
        {"Loose", "", "CLAP", {}, 0}};
    registerAllInternalInstruments(); // as the program does at its start
    // Read after the registration, as the expected options are built from this list.
    const auto builtIns = InternalInstrumentRegistry::instance().listAvailable();
    ASSERT_FALSE (builtIns.empty());
    const auto& [firstId, firstName] = builtIns.front();
    // One key of each form is starred: a built-in by its id, and a plug-in without a path by its
    // name.
    const auto options = InstrumentSelectorComponent::buildOptions (
        plugins, {"star:instrument:internal-instrument:" + firstId, "star:instrument-name:Loose"});
    ASSERT_EQ (options.size(), builtIns.size() + 3);
    for (size_t i = 0; i < builtIns.size(); ++i)
    {
        EXPECT_EQ (options[i].kind, 2);
        EXPECT_EQ (options[i].id, builtIns[i].first);
        EXPECT_EQ (options[i].name, builtIns[i].second);
        EXPECT_EQ (options[i].starred, i == 0) << options[i].id;
    }
    EXPECT_EQ (options[0].starKey, "star:instrument:internal-instrument:" + firstId);
    // Steps past the built-ins, so p[0] to p[2] are the three plug-ins in the order given.
    const auto* p = options.data() + builtIns.size();
    EXPECT_EQ (p[0].kind, 1);
    // The key joins path and name, which keeps the two entries called "Synth" separate in the
    // favourites.
    EXPECT_EQ (p[0].starKey, "star:instrument:/a/synth.clap:Synth");
    EXPECT_EQ (p[1].starKey, "star:instrument:/b/synth.vst3:Synth");
    EXPECT_FALSE (p[0].starred);
    EXPECT_EQ (p[1].index, 1);
    // With no path to use, the key falls back to the name, under a prefix of its own.
    EXPECT_EQ (p[2].starKey, "star:instrument-name:Loose");
    EXPECT_TRUE (p[2].starred);
    EXPECT_EQ (p[0].keywords, juce::StringArray ("Synth"));
}

TEST (ShellSmallComponents, TempoWheelSteps)
{
    AppShell::ToolbarBpmKnob knob;
    knob.setRange (30.0, 240.0);
    auto wheel = [] (float dy)
    {
        juce::MouseWheelDetails w{};
        w.deltaY = dy;
        return w;
    };
    // A wheel delta counts ten BPM per unit, so 0.1 adds 1, and the fine mode, switched on by the
    // last argument, adds a tenth of that. A delta as small as 0.00005 does nothing, and 239.5
    // plus 5 stops at the range's end of 240.
    EXPECT_DOUBLE_EQ (knob.valueAfterWheel (120.0, wheel (0.1f), false), 121.0);
    EXPECT_NEAR (knob.valueAfterWheel (120.0, wheel (0.1f), true), 120.1, 1e-9);
    EXPECT_DOUBLE_EQ (knob.valueAfterWheel (120.0, wheel (-0.5f), false), 115.0);
    EXPECT_DOUBLE_EQ (knob.valueAfterWheel (120.0, wheel (0.00005f), false), 120.0);
    EXPECT_DOUBLE_EQ (knob.valueAfterWheel (239.5, wheel (0.5f), false), 240.0);
}

TEST (ShellSmallComponents, ClipWrapperKeepsTheMinimumHeight)
{
    AppShell::BottomPanelClipWrapper wrapper (438);
    juce::Component panel;
    wrapper.setContent (&panel);
    wrapper.setSize (500, 300);
    // The wrapper is 300 high but the panel keeps its 438 from the top, so its lower 138 pixels
    // lie outside the wrapper. Above the minimum the panel takes the wrapper's height.
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 500, 438));
    wrapper.setSize (500, 600);
    EXPECT_EQ (panel.getHeight(), 600);
}
} // namespace

namespace
{
TEST (ValueTexts, SampleRateFieldTexts)
{
    // Blanks and case are ignored, and a "k" multiplies by a thousand. The result is held to
    // 1000..48000, so 500 gives 1000 and 96000 gives 48000.
    const std::pair<const char*, double> cases[] = {{" 22K ", 22000.0},  {"22k", 22000.0}, {"full", 48000.0},
                                                    {"Native", 48000.0}, {"500", 1000.0},  {"96000", 48000.0},
                                                    {"12.5k", 12500.0}};
    for (const auto& [text, value] : cases)
        EXPECT_DOUBLE_EQ (Virodad::parseSampleRateText (text), value) << text;
}
} // namespace

#include "shell/PluginSelectorLists.h"

namespace
{
using Virodad::DeviceCatalogueEntry;

// Kind 2 is a built-in and kind 1 a plug-in. The kind 0 entry is starred on purpose: the lists
// must leave it out even when they ask for starred devices. Mixed case and the numbers in the two
// pads test the sorting.
std::vector<DeviceCatalogueEntry> catalogue()
{
    return {{2, "Rhodes", "", "Keys", {}, false},
            {2, "Sub", "", "bass", {"low"}, true},
            {2, "Noise", "", "", {}, false},
            {1, "Pad 10", "/p/pad.vst3", "", {}, true},
            {1, "pad 2", "/p/pad2.clap", "", {}, false},
            {2, "Organ", "", "Keys", {}, false},
            {0, "Nothing", "", "", {}, true}};
}

// In a list entry kind 1 marks a heading, not a plug-in as in the catalogue. The "# " lets a test
// compare headings and devices as one list of texts.
juce::StringArray labels (const std::vector<SelectorComponentBase::Entry>& entries)
{
    juce::StringArray out;
    for (const auto& e : entries)
        out.add ((e.kind == 1 ? "# " : "") + e.label);
    return out;
}

TEST (PluginSelectorLists, GroupedBuiltInsAndAlphabeticalList)
{
    std::vector<SelectorComponentBase::Entry> grouped, alphabetical;
    Virodad::appendGroupedBuiltInList (catalogue(), {}, grouped);
    // Headings and devices follow the catalogue's order, so Rhodes stands before Organ, which
    // joins its group although it is listed later. A built-in without a category goes under
    // "Other", and plug-ins are left out.
    EXPECT_EQ (labels (grouped),
               juce::StringArray ({"# Keys", "Rhodes", "Organ", "# bass", "Sub", "# Other", "Noise"}));
    Virodad::appendAlphabeticalDeviceList (catalogue(), {}, alphabetical);
    // Built-ins and plug-ins are mixed here, without headings, and sorted with case ignored and
    // numbers compared by value.
    EXPECT_EQ (labels (alphabetical), juce::StringArray ({"Noise", "Organ", "pad 2", "Pad 10", "Rhodes", "Sub"}));
}

TEST (PluginSelectorLists, FiltersStarsTagsAndTypes)
{
    std::vector<SelectorComponentBase::Entry> out;
    Virodad::appendAlphabeticalDeviceList (catalogue(), {"", true, nullptr}, out);
    EXPECT_EQ (labels (out), juce::StringArray ({"Pad 10", "Sub"}));
    // The list functions append, so the entries of the previous call have to go first.
    out.clear();
    // The search text matches a tag: "low" is nowhere in the name Sub.
    Virodad::appendAlphabeticalDeviceList (catalogue(), {"low", false, nullptr}, out);
    EXPECT_EQ (labels (out), juce::StringArray ({"Sub"}));
    Virodad::PluginTypeFilter filter;
    // Built-ins have the type "Internal". With that and CLAP hidden, the VST3 plug-in alone is
    // left.
    filter.setHiddenTypes ("CLAP,Internal");
    out.clear();
    Virodad::appendAlphabeticalDeviceList (catalogue(), {"", false, &filter}, out);
    EXPECT_EQ (labels (out), juce::StringArray ({"Pad 10"}));
    // The instrument picker offers its filter the distinct labels of its catalogue.
    std::vector<Virodad::InstrumentOptions::Option> options;
    for (const auto& e : catalogue())
    {
        Virodad::InstrumentOptions::Option o;
        o.kind = e.kind;
        o.name = e.name;
        o.path = e.source;
        o.category = e.category;
        options.push_back (o);
    }
    InstrumentSelectorComponent picker (
        std::move (options), false, nullptr, [] (const auto&) {}, nullptr, {}, nullptr);
    const auto& types = picker.getTypeFilter().getTypes();
    // Compared as a set, since the order of the labels is not what is tested. The kind 0 option
    // adds no label of its own.
    EXPECT_EQ (std::set<juce::String> (types.begin(), types.end()),
               (std::set<juce::String>{"CLAP", "Internal", "VST3"}));
}
} // namespace

#include "support/MouseEvents.h"

TEST (ShellSmallComponents, ADoubleClickOnTheTempoReadOutRunsItsActionAndElsewhereTheKnobsOwn)
{
    juce::Component parent;
    parent.setSize (200, 100);
    AppShell::ToolbarBpmKnob knob;
    knob.setRange (30.0, 240.0);
    knob.setValue (120.0, juce::dontSendNotification);
    // The knob's own double-click would set 100, which differs from the 120 it starts with, so the
    // value tells which action ran.
    knob.setDoubleClickReturnValue (true, 100.0);
    juce::Label readout;
    parent.addAndMakeVisible (knob);
    parent.addAndMakeVisible (readout);
    knob.setBounds (10, 10, 60, 80);
    // The read-out is a sibling of the knob, placed in the parent's coordinates. Seen from the
    // knob at (10, 10) it covers x 10 to 50 and y 50 to 70, so a click at (30, 60) is on it and
    // one at (30, 10) is not.
    readout.setBounds (20, 60, 40, 20); // inside the knob's area
    knob.valueLabel = &readout;
    knob.setTooltip ("Tempo");
    knob.doubleClickHint = "Type a tempo";

    int clicks = 0;
    knob.onValueLabelDoubleClick = [&] { ++clicks; };
    // The event goes straight to the knob, which has to work out for itself that the point lies
    // over the label.
    knob.mouseDoubleClick (VirodadTest::mouseEventOn (knob, {30.0f, 60.0f}, {}, 2));
    EXPECT_EQ (clicks, 1);
    EXPECT_DOUBLE_EQ (knob.getValue(), 120.0) << "the knob's own double-click did not run";
    EXPECT_FALSE (knob.isMouseButtonDown());
    knob.mouseDoubleClick (VirodadTest::mouseEventOn (knob, {30.0f, 10.0f}, {}, 2));
    EXPECT_EQ (clicks, 1) << "outside the read-out the knob is a knob";
    EXPECT_DOUBLE_EQ (knob.getValue(), 100.0);
}
