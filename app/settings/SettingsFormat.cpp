/*
 * Converts between SettingsValues and the XML tree of the settings file. readSettings fills a
 * values object from a parsed root element, and writeSettings builds a new tree from one; neither
 * touches the disk. Reading carries most of the rules: it clamps numbers, replaces unknown names
 * with a fallback and upgrades choices whose "Seeded" marker is absent. The context switches gate
 * matching groups of values in both directions, so a part of the program that is not present
 * leaves its values alone on load. Names, tags and omitted values must agree between the two
 * functions.
 */
#include "app/settings/SettingsFormat.h"

#include "Common/RackTitleBarBlend.h"
#include "Common/TrackColourThemes.h"

#include "Common/AppLog.h"
#include "theme/ThemePalette.h"
#include "theme/Typography.h"
#include "Common/PianoRollInteractionPresets.h"
#include "widgets/HiddenBottomTabs.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <string_view>
#include <unordered_map>

namespace Virodad
{
// Only the first character after leading white space counts: "1", "true" and " Yes" are on, while
// "0", "on" and empty text are off.
bool readSettingsFlag (const juce::String& text)
{
    const auto c = text.trimStart()[0];
    return c == '1' || c == 't' || c == 'T' || c == 'y' || c == 'Y';
}

// The range is inclusive at both ends. readSettings replaces an id outside it with 14.
bool isValidSnapPresetId (int id) { return id >= 1 && id <= 14; }

// One line of text for a whole list: two ports give "Keys [id=a, port=1, enabled=1] | Pads [id=b,
// port=2, enabled=1]". The driver is not part of it.
juce::String describeMidiPortList (const std::vector<ConfiguredMidiPort>& list)
{
    if (list.empty())
        return "(none)";
    juce::StringArray items;
    for (const auto& e : list)
        items.add (e.name + " [id=" + e.id + ", port=" + juce::String (e.port) + ", enabled=" + (e.enabled ? "1" : "0")
                   + "]");
    return items.joinIntoString (" | ");
}

namespace
{
// Reads attributes of one element; absent attributes leave the target alone
// unless a fixed default is given.
struct Reader
{
    // The attributes by name, looked up once: asked for some 150 names, a scan of
    // the element's list for each read every name of the file 150 times over. The
    // first of a repeated name counts, as it does for the element's own look-up.
    explicit Reader (const juce::XmlElement& element)
    {
        for (int i = 0; i < element.getNumAttributes(); ++i)
            values.try_emplace (std::string_view (element.getAttributeName (i).toRawUTF8()),
                                &element.getAttributeValue (i));
    }
    // Keys and values both point into the element's own strings. A Reader must therefore not
    // outlive its element, and the element's attributes must not change while it is in use.
    std::unordered_map<std::string_view, const juce::String*> values;

    bool has (const char* name) const { return values.find (name) != values.end(); }
    // An absent attribute and an empty one look the same here; callers that need to tell them
    // apart ask has first.
    juce::String text (const char* name) const
    {
        const auto found = values.find (name);
        return found != values.end() ? *found->second : juce::String();
    }

    // An attribute that is present but empty counts as given and turns the flag off, here and in
    // the overload with a default.
    void flag (const char* name, bool& target) const
    {
        if (has (name))
            target = readSettingsFlag (text (name));
    }
    void flag (const char* name, bool& target, bool fixedDefault) const
    {
        target = has (name) ? readSettingsFlag (text (name)) : fixedDefault;
    }
    // The whole trimmed text must consist of signs and digits, so "12.5", "12px" and empty text
    // all give 0. Parsing in 64 bits before limiting makes "3000000000" come out as 2147483647
    // instead of wrapping to a negative number. Callers with a range clamp afterwards, so
    // unreadable text usually ends at the limit nearest 0.
    static int toInt (const juce::String& t)
    {
        const auto v = t.trim();
        return v.containsOnly ("-+0123456789") && v.isNotEmpty() ? (int)juce::jlimit<juce::int64> (INT32_MIN, INT32_MAX, v.getLargeIntValue()) : 0;
    }
    // Non-finite results become 0 because later clamps would not catch a NaN: it compares false
    // with both limits and would pass through jlimit unchanged.
    static double toReal (const juce::String& t)
    {
        const double d = t.trim().getDoubleValue();
        return std::isfinite (d) ? d : 0.0;
    }
    void integer (const char* name, int& target) const
    {
        if (has (name))
            target = toInt (text (name));
    }
    void integer (const char* name, int& target, int fixedDefault) const
    {
        target = has (name) ? toInt (text (name)) : fixedDefault;
    }
    void real (const char* name, double& target) const
    {
        if (has (name))
            target = toReal (text (name));
    }
    void real (const char* name, double& target, double fixedDefault) const
    {
        target = has (name) ? toReal (text (name)) : fixedDefault;
    }
    void string (const char* name, juce::String& target) const
    {
        if (has (name))
            target = text (name);
    }
    void string (const char* name, juce::String& target, const juce::String& fixedDefault) const
    {
        target = has (name) ? text (name) : fixedDefault;
    }
    // One of `choices` (first is the fallback), compared ignoring case unless exact.
    void choice (const char* name, juce::String& target, const juce::StringArray& choices, bool exact = false) const
    {
        const auto value = text (name);
        // Comparing ignores case unless exact is set, and an unknown or absent value gives -1. The
        // target takes the list's spelling, not the file's: for followPlayheadMode, "continuous"
        // finds index 2 and becomes "Continuous", while "Scroll" gives -1, then 0, and becomes
        // "Page". The target is overwritten in every case, so a caller that wants to keep its
        // value when the attribute is absent must test has first.
        const int i = choices.indexOf (value, !exact);
        target = choices[juce::jmax (0, i)];
    }
    // The text is read as hexadecimal and cut to its low 32 bits; text with no hexadecimal digits
    // gives 0.
    void colour (const char* name, juce::uint32& target) const
    {
        if (has (name))
            target = (juce::uint32)text (name).getHexValue64();
    }
    void colour (const char* name, juce::uint32& target, juce::uint32 fixedDefault) const
    {
        target = has (name) ? (juce::uint32)text (name).getHexValue64() : fixedDefault;
    }
};

// Widening from an unsigned value keeps the number positive, so 0xff1e1e24 is written as
// "ff1e1e24" without sign extension. Leading zeros are not written: 0x00ff8800 becomes "ff8800",
// which reads back as the same number.
juce::String colourText (juce::uint32 c) { return juce::String::toHexString ((juce::int64)c); }


// Choice lists: the fallback first.
const juce::StringArray stopModes{"TwoStage", "ReturnToStart", "StayWhereStopped", "ReturnToPlayStart"};
const juce::StringArray seekModes{"EmptySpaceOnly", "Off", "Anywhere"};
const juce::StringArray followModes{"Page", "Off", "Continuous"};
const juce::StringArray monitorModes{"StereoFold", "Discrete", "Binaural"};
const juce::StringArray masterMeterModes{"LUFS", "RMS", "VU"};
const juce::StringArray stripMeterModes{"Peak", "PeakRMS", "VU"};
const juce::StringArray kbLayouts{"twoRows", "pianoRow"};
const juce::StringArray laneSizes{"Medium", "Small", "Large"};
const juce::StringArray harmonyGuides{"scale", "off", "chords", "both"};
const juce::StringArray octaveNames{"C4", "C3", "C5"};
// These texts are themselves the stored values. Rewording one, even "Every 1 minutes", would make
// files that hold the old wording read as "Never".
const juce::StringArray backupIntervals{"Never", "Every 1 minutes", "Every 5 minutes", "Every 10 minutes",
                                        "Every 15 minutes"};
// By the number the theme palette takes: 0 the theme's own colour.
const juce::StringArray playheadSources{"Theme", "Primary", "Secondary", "Tertiary", "Custom"};

// Accepts both stored forms: "3" and "tertiary" each give 3. Any other text, such as "5" or an
// empty string, is not found in the list and gives 0. The writer stores the name found at this
// index, so the order of playheadSources is part of the format.
int readPlayheadColourSource (const juce::String& stored)
{
    const auto value = stored.trim();
    // Files written before the names were stored kept the number.
    if (value.length() == 1 && value.containsOnly ("01234"))
        return value.getIntValue();
    return juce::jmax (0, playheadSources.indexOf (value, true));
}

// The first entry is used for an absent or unknown name. readSettings searches this list directly
// because, unlike Reader::choice, it trims the stored text first.
const juce::StringArray timeFonts{"interface", "orbitron",  "sixtyfour", "silkscreen",
                                  "firaSans",  "interSans", "monospaceUi"};

// Replaces the contents of out with the usable entries of list, which must not be null. withDriver
// is set for inputs only; writePorts takes the same switch, and the two have to agree for a driver
// name to survive a save and a load.
void readPorts (const juce::XmlElement* list, const char* childTag, std::vector<ConfiguredMidiPort>& out, bool withDriver)
{
    out.clear();
    for (auto* p : list->getChildWithTagNameIterator (childTag))
    {
        ConfiguredMidiPort entry;
        entry.id = p->getStringAttribute ("id");
        entry.name = p->getStringAttribute ("name");
        // An entry without this attribute counts as enabled, whereas one with an empty attribute
        // counts as disabled.
        entry.enabled = p->hasAttribute ("enabled") ? readSettingsFlag (p->getStringAttribute ("enabled")) : true;
        // Port numbers start at 1: an absent port reads as "1", and "0", "-3" or unreadable text
        // is raised to 1.
        entry.port = juce::jmax (1, Reader::toInt (p->getStringAttribute ("port", "1")));
        if (withDriver)
            entry.driver = p->getStringAttribute ("driver");
        // Disabled entries and entries without an id are dropped here, so they do not reappear at
        // the next save.
        if (entry.enabled && entry.id.isNotEmpty())
            out.push_back (entry);
    }
}

// An empty list produces no element. readSettings then looks at the single-port attributes, which
// writeSettings leaves empty in that case, so the list still reads back as empty.
void writePorts (juce::XmlElement& root, const char* listTag, const char* childTag,
                 const std::vector<ConfiguredMidiPort>& ports, bool withDriver)
{
    if (ports.empty())
        return;
    auto* list = root.createNewChildElement (listTag);
    for (const auto& entry : ports)
    {
        auto* p = list->createNewChildElement (childTag);
        p->setAttribute ("id", entry.id);
        p->setAttribute ("name", entry.name);
        p->setAttribute ("enabled", entry.enabled ? "1" : "0");
        p->setAttribute ("port", juce::jmax (1, entry.port));
        if (withDriver && entry.driver.isNotEmpty())
            p->setAttribute ("driver", entry.driver);
    }
}

// A null attribute name means that the path is the element's text instead of an attribute. A null
// list gives an empty result, and children with an empty path are skipped.
juce::StringArray readPathList (const juce::XmlElement* list, const char* childTag, const char* attribute)
{
    juce::StringArray out;
    if (list != nullptr)
        for (auto* p : list->getChildWithTagNameIterator (childTag))
        {
            const auto path = attribute != nullptr ? p->getStringAttribute (attribute) : p->getAllSubText();
            if (path.isNotEmpty())
                out.add (path);
        }
    return out;
}

// The counterpart of readPathList: child tag and attribute must be the same in both calls, for
// example "Star" with "key", or "Path" with no attribute. An empty list writes no element at all.
void writePathList (juce::XmlElement& root, const char* listTag, const char* childTag, const char* attribute,
                    const juce::StringArray& paths)
{
    if (paths.isEmpty())
        return;
    auto* list = root.createNewChildElement (listTag);
    for (const auto& path : paths)
    {
        auto* p = list->createNewChildElement (childTag);
        if (attribute != nullptr)
            p->setAttribute (attribute, path);
        else
            p->addTextElement (path);
    }
}

// Rebuilds the whole structure from defaults plus whatever the element gives. A null element
// therefore yields plain defaults, not the values held before the call.
void readInteraction (const juce::XmlElement* e, PianoRollInteraction& out)
{
    out = {};
    if (e == nullptr)
        return;
    // A missing or unknown name keeps the default.
    const auto text = [e] (const char* name) { return e->getStringAttribute (name); };
    // Passing the field's current value as the fallback works because out was just reset: it is
    // the default at this point.
    out.defaultTool = parseDefaultTool (text ("defaultTool"), out.defaultTool);
    out.bareClickEmpty = parseBareClickEmpty (text ("bareClickEmpty"), out.bareClickEmpty);
    out.dragEmpty = parseDragEmpty (text ("dragEmpty"), out.dragEmpty);
    out.doubleClickEmpty = parseDoubleClickEmpty (text ("doubleClickEmpty"), out.doubleClickEmpty);
    out.doubleClickNote = parseDoubleClickNote (text ("doubleClickNote"), out.doubleClickNote);
    // The flags and the preset name use fixed defaults given here, which apply when the element
    // exists but lacks the attribute.
    const Reader r{*e};
    r.flag ("momentaryPencilB", out.momentaryPencilB, false);
    r.string ("activePreset", out.activePreset, "virodad");
    r.flag ("showVelocityLine", out.showVelocityLine, true);
    r.flag ("dimNotesByVelocity", out.dimNotesByVelocity, true);
    r.flag ("showNoteNames", out.showNoteNames, true);
}

// Stores the enumerated choices by name and writes each attribute whether or not it equals its
// default. The names have to be ones that the parse functions in readInteraction accept.
void writeInteraction (juce::XmlElement& root, const PianoRollInteraction& in)
{
    auto* e = root.createNewChildElement ("PianoRollInteraction");
    e->setAttribute ("defaultTool", defaultToolName (in.defaultTool));
    e->setAttribute ("bareClickEmpty", bareClickEmptyName (in.bareClickEmpty));
    e->setAttribute ("dragEmpty", dragEmptyName (in.dragEmpty));
    e->setAttribute ("momentaryPencilB", in.momentaryPencilB ? "1" : "0");
    e->setAttribute ("doubleClickEmpty", doubleClickEmptyName (in.doubleClickEmpty));
    e->setAttribute ("doubleClickNote", doubleClickNoteName (in.doubleClickNote));
    e->setAttribute ("activePreset", in.activePreset);
    e->setAttribute ("showVelocityLine", in.showVelocityLine ? "1" : "0");
    e->setAttribute ("dimNotesByVelocity", in.dimNotesByVelocity ? "1" : "0");
    e->setAttribute ("showNoteNames", in.showNoteNames ? "1" : "0");
}

// Rebuilds the list from scratch, so a null element empties it. Device and channel together
// identify an entry, and at most one entry per pair is kept.
void readInputChannels (const juce::XmlElement* list, std::vector<InputChannelSettingsEntry>& out)
{
    out.clear();
    if (list == nullptr)
        return;
    for (auto* c : list->getChildWithTagNameIterator ("channel"))
    {
        InputChannelSettingsEntry entry;
        entry.device = c->getStringAttribute ("device");
        entry.channel = c->getStringAttribute ("channel");
        entry.name = c->getStringAttribute ("name");
        // A missing trim reads as 0 dB and an extreme one is limited: "30" becomes 24. toReal has
        // already turned a NaN into 0.
        entry.trimDb = juce::jlimit (-24.0, 24.0, Reader::toReal (c->getStringAttribute ("db", "0")));
        entry.colour = (juce::uint32)c->getStringAttribute ("color").getHexValue64();
        // Without both parts of its key an entry could not be matched to an input. The test after
        // this one drops entries that say nothing: no name, no colour and a trim of, say, 0.004. A
        // trim of exactly 0.005 equals the float limit and is kept.
        if (entry.device.isEmpty() || entry.channel.isEmpty())
            continue;
        // The panel's trims are floats: the dead band's edge is judged at float precision.
        if (entry.name.isEmpty() && entry.colour == 0 && std::abs ((float) entry.trimDb) < 0.005f)
            continue;
        // A repeated device and channel overwrites the earlier entry in its place, so the last one
        // wins while the order of first appearance stays. Entries without content were skipped
        // above and so cannot erase an earlier one.
        const auto same = std::find_if (out.begin(), out.end(), [&] (const InputChannelSettingsEntry& e)
                                        { return e.device == entry.device && e.channel == entry.channel; });
        if (same != out.end())
            *same = entry;
        else
            out.push_back (entry);
    }
}
} // namespace

// Updates v in place. Values read without a fixed default keep what v held when the attribute is
// absent, so the caller's starting values act as their defaults. Clamps run after the read and
// also apply to a value that was kept.
void readSettings (const juce::XmlElement& root, SettingsValues& v, const SettingsContext& context)
{
    // Indexes the attributes of the root only; lists and nested groups are looked up below as
    // child elements.
    const Reader r{root};

    // Absent means empty for these four paths: writeSettings leaves the attribute out when there
    // is no path to store.
    r.string ("duRedivLastSysExFile", v.duRedivLastSysExFile, {});
    r.string ("duRedivLastRomDirectory", v.duRedivLastRomDirectory, {});
    r.string ("zezarEzozoLastProfileFile", v.zezarEzozoLastProfileFile, {});
    r.string ("zezarEzozoLastSysExFile", v.zezarEzozoLastSysExFile, {});

    r.real ("volume", v.volume);

    // All three flags must be read before the check below. A file with remoteEnabled="1" and
    // remoteAllowNetwork="1" but no remoteScopeSeeded ends up local-only; with the marker set, the
    // stored choice stands.
    r.flag ("remoteEnabled", v.remoteEnabled);
    r.flag ("remoteAllowNetwork", v.remoteAllowNetwork, false);
    r.flag ("remoteScopeSeeded", v.remoteScopeSeeded, false);
    // Settings older than the access-scope choice never opened the server to the
    // network on purpose: they start local-only.
    if (!v.remoteScopeSeeded && v.remoteEnabled)
    {
        v.remoteAllowNetwork = false;
        AppLog::write ("[WS CONTROL] settings predate the access scope - remote control listens on this machine only "
                       "(Preferences > Remote to allow the network)");
    }
    // Set for each file read, not just for those changed above, so that later code sees the access
    // scope as decided.
    v.remoteScopeSeeded = true;
    r.integer ("remotePort", v.remotePort);
    // "80" is raised to 1025 and "70000" lowered to 65535. Unreadable text reads as 0 and so also
    // becomes 1025.
    v.remotePort = juce::jlimit (1025, 65535, v.remotePort);

    // The password goes into a legacy field, not into the value in effect. SettingsFile::load
    // takes it from there, offers it to the credential store and clears the field.
    r.string ("remotePassword", v.legacyRemotePassword, {});

    if (context.midiDeviceHandler)
    {
        // The list element takes precedence. When it is absent, the single id and name attributes
        // are turned into a list of one entry, and an empty id gives an empty list.
        if (const auto* inputs = root.getChildByName ("MidiInputs"))
            readPorts (inputs, "Input", v.midiInputs, true);
        else
        {
            v.midiInputs.clear();
            if (r.text ("midiInputId").isNotEmpty())
                v.midiInputs.push_back ({r.text ("midiInputId"), r.text ("midiInputName"), true, 1, {}});
        }
        if (const auto* outputs = root.getChildByName ("MidiOutputs"))
            readPorts (outputs, "Output", v.midiOutputs, false);
        else
        {
            v.midiOutputs.clear();
            if (r.text ("midiOutputId").isNotEmpty())
                v.midiOutputs.push_back ({r.text ("midiOutputId"), r.text ("midiOutputName"), true, 1, {}});
        }
    }

    // Without this element the current paths stay. An element that is present but holds no usable
    // path empties the list.
    if (const auto* paths = root.getChildByName ("PluginPaths"))
        v.pluginPaths = readPathList (paths, "Path", nullptr);
    r.flag ("clapPathsSeeded", v.clapPathsSeeded, false);

    r.flag ("lv2PathsSeeded", v.lv2PathsSeeded, false);
    r.flag ("welcomeDialogShown", v.welcomeDialogShown, false);
    r.string ("firstSongLoadedForVersion", v.firstSongLoadedForVersion, {});
    r.string ("licenseAcceptedFingerprint", v.licenseAcceptedFingerprint, {});
    r.string ("lastCrashReportOffered", v.lastCrashReportOffered, {});
    r.flag ("gpuAcceleration", v.gpuAcceleration, false);

    if (context.pianoRoll)
    {
        r.real ("hZoom", v.hZoom);
        r.real ("vZoom", v.vZoom);
    }
    // Read whatever the context says, while the zoom, quantize and harmony values around it need
    // the piano roll. writeSettings draws the same line.
    readInteraction (root.getChildByName ("PianoRollInteraction"), v.pianoRollInteraction);
    if (context.pianoRoll)
    {
        v.pianoRollQuantize = Quantize::readQuantizeSettings (&root);
        // Compared exactly, so "Chords" is not taken for "chords" and falls back to "scale".
        r.choice ("pianoRollHarmonyGuide", v.pianoRollHarmonyGuide, harmonyGuides, true);
    }

    // Cleared before looking for the element, so a file without bindings leaves none. A binding
    // needs a command and the presence of a key attribute; an empty key is accepted and kept as it
    // is.
    v.keyBindings.clear();
    if (const auto* bindings = root.getChildByName ("KeyBindings"))
        for (auto* b : bindings->getChildWithTagNameIterator ("Binding"))
            if (b->hasAttribute ("key") && b->getStringAttribute ("command").isNotEmpty())
                v.keyBindings.push_back ({b->getStringAttribute ("command"), b->getStringAttribute ("key")});
    // Reset first so that positions from an earlier load do not mix with those of this file.
    v.windowPositions = {};
    v.windowPositions.loadFromXml (root);
    // Each tab is held as one string: strip "mixer" and name "Eq" become "mixer:Eq". writeSettings
    // splits at the first colon, so a name may contain a colon but a strip may not.
    v.poppedOutTabs.clear();
    if (const auto* tabs = root.getChildByName ("PoppedOutTabs"))
        for (auto* t : tabs->getChildWithTagNameIterator ("Tab"))
            if (t->getStringAttribute ("strip").isNotEmpty() && t->getStringAttribute ("name").isNotEmpty())
                v.poppedOutTabs.add (t->getStringAttribute ("strip") + ":" + t->getStringAttribute ("name"));

    if (context.midiDeviceHandler)
    {
        r.integer ("kbOctave", v.kbOctave);
        // An octave of "9" becomes 6 and "-1" becomes 0. The transpose and velocity clamps below
        // work the same way with their own limits.
        v.kbOctave = juce::jlimit (0, 6, v.kbOctave);
        r.integer ("kbTransposeSemitones", v.kbTransposeSemitones);
        v.kbTransposeSemitones = juce::jlimit (-12, 12, v.kbTransposeSemitones);
        r.integer ("kbVelocity", v.kbVelocity);
        v.kbVelocity = juce::jlimit (10, 120, v.kbVelocity);
        // Guarded because choice overwrites its target: without this test, a file lacking the
        // attribute would reset the layout to "twoRows".
        if (r.has ("kbLayout"))
            r.choice ("kbLayout", v.kbLayout, kbLayouts, true);
    }

    // Width and height are taken as a pair, so a file with just one of them cannot combine it with
    // the other half of the current size. A file written in test mode has neither.
    if (r.has ("windowWidth") && r.has ("windowHeight"))
    {
        r.integer ("windowWidth", v.windowWidth);
        r.integer ("windowHeight", v.windowHeight);
    }
    r.integer ("browserPanelWidth", v.browserPanelWidth);
    // The clamp also covers a width that was kept because the attribute is absent: 50 becomes 200,
    // from the file or from the caller.
    v.browserPanelWidth = juce::jlimit (200, 840, v.browserPanelWidth);
    r.flag ("browserPanelVisible", v.browserPanelVisible);
    r.flag ("bottomPanelVisible", v.bottomPanelVisible);
    r.flag ("timeSignatureLaneVisible", v.timeSignatureLaneVisible, false);
    r.flag ("rulerLaneVisible", v.rulerLaneVisible, true);
    r.choice ("playheadClickSeekMode", v.playheadClickSeekMode, seekModes);
    r.choice ("followPlayheadMode", v.followPlayheadMode, followModes);
    r.choice ("stopPlayheadMode", v.stopPlayheadMode, stopModes);

    // Read ahead of the loop, which uses it to judge both stored presets.
    r.flag ("snapAdaptiveDefaultSeeded", v.snapAdaptiveDefaultSeeded, false);
    for (auto [name, target] : {std::pair{"arrangementSnapPreset", &v.arrangementSnapPreset},
                                std::pair{"pianoRollSnapPreset", &v.pianoRollSnapPreset}})
    {
        int id = 14;
        r.integer (name, id, 14);
        // Id 11 is replaced by 14 in a file without the marker and respected in one that has it.
        // Ids outside 1 to 14, such as 0 or 15, become 14 in either case, as does an absent
        // attribute.
        if (!isValidSnapPresetId (id) || (!v.snapAdaptiveDefaultSeeded && id == 11))
            id = 14;
        *target = id;
    }
    // Set after the loop, not inside it: setting it after the first preset would let an unmarked
    // 11 through in the second.
    v.snapAdaptiveDefaultSeeded = true;

    r.integer ("pickerColumns", v.pickerColumns, 0);
    // Negative column counts become 0; there is no upper limit here.
    v.pickerColumns = juce::jmax (0, v.pickerColumns);
    r.flag ("pickerSortAlphabetical", v.pickerSortAlphabetical, false);
    r.flag ("trackPresetPickerStyleSeeded", v.trackPresetPickerStyleSeeded, false);
    // "browser" counts only when the marker came with it. An unmarked file gives "list" whatever
    // style it names, and so does an unknown style in a marked one.
    v.trackPresetPickerStyle =
        v.trackPresetPickerStyleSeeded && r.text ("trackPresetPickerStyle").trim().equalsIgnoreCase ("browser") ? "browser"
                                                                                                               : "list";
    v.trackPresetPickerStyleSeeded = true;
    r.flag ("trackPresetPickerStarredOnly", v.trackPresetPickerStarredOnly, false);
    r.flag ("markerLaneVisible", v.markerLaneVisible, false);
    r.flag ("tempoLaneVisible", v.tempoLaneVisible, false);
    r.flag ("harmonyLaneVisible", v.harmonyLaneVisible, false);
    r.integer ("tempoLaneHeight", v.tempoLaneHeight, 44);
    r.integer ("tracksPanelHeight", v.tracksPanelHeight);
    v.tracksPanelHeight = juce::jlimit (100, 2160, v.tracksPanelHeight);
    // No height (0) is what the writer leaves out, so a file without one reads as none.
    r.integer ("bottomPanelHeight", v.bottomPanelHeight, 0);
    // The lower limit of 0, unlike the 100 of the tracks panel, keeps "no height" a valid result.
    v.bottomPanelHeight = juce::jlimit (0, 2160, v.bottomPanelHeight);
    if (context.arrangement)
    {
        r.integer ("trackInfoWidth", v.trackInfoWidth);
        v.trackInfoWidth = juce::jlimit (150, 400, v.trackInfoWidth);
    }

    if (context.browser)
    {
        r.flag ("browserShowFavourites", v.browserShowFavourites);
        if (const auto* stars = root.getChildByName ("BrowserStars"))
        {
            v.browserStars = readPathList (stars, "Star", "key");
            // Duplicates are compared with case, so "Kick" and "kick" are two stars. Removing and
            // sorting give one fixed order whatever the order in the file.
            v.browserStars.removeDuplicates (false);
            v.browserStars.sort (false);
        }
        if (const auto* links = root.getChildByName ("UserSampleFolderLinks"))
            v.userSampleFolderLinks = readPathList (links, "Link", "path");
    }
    if (const auto* recent = root.getChildByName ("RecentTrackPresets"))
    {
        v.recentTrackPresets = readPathList (recent, "Preset", "path");
        // Keeps the first 12 entries: with 15 in the file, the entry at index 12 is removed three
        // times, each removal moving the next one into that place.
        while (v.recentTrackPresets.size() > 12)
            v.recentTrackPresets.remove (12);
    }

    r.flag ("effectMenuShowStarredOnly", v.effectMenuShowStarredOnly);
    r.flag ("midiEffectMenuShowStarredOnly", v.midiEffectMenuShowStarredOnly);
    r.flag ("instrumentMenuShowStarredOnly", v.instrumentMenuShowStarredOnly);
    r.flag ("sfzMenuShowStarredOnly", v.sfzMenuShowStarredOnly);
    r.string ("effectMenuHiddenPluginTypes", v.effectMenuHiddenPluginTypes, {});
    r.string ("midiEffectMenuHiddenPluginTypes", v.midiEffectMenuHiddenPluginTypes, {});
    r.string ("instrumentMenuHiddenPluginTypes", v.instrumentMenuHiddenPluginTypes, {});
    // An absent attribute arrives at the parser as an empty string.
    v.hiddenBottomTabs = parseHiddenBottomTabs (r.text ("hiddenBottomTabs"));

    // The session token takes the same route as the remote password. The account's address and
    // cover hash are ordinary settings and keep their current value when absent.
    r.string ("cloudSessionToken", v.legacyCloudSessionToken, {});
    r.string ("cloudAccountEmail", v.cloudAccountEmail);
    r.string ("cloudAccountCoverHash", v.cloudAccountCoverHash);

    // Absent and unknown values end differently: a missing attribute gives "Dark", but any text
    // other than "dark", even an empty one, gives "Light". The sidebar mode below follows the same
    // pattern with "Global" and "Individual".
    v.clipContentColor = r.text ("clipContentColor").equalsIgnoreCase ("dark") || !r.has ("clipContentColor") ? "Dark" : "Light";
    v.sidebarColorMode =
        r.text ("sidebarColorMode").equalsIgnoreCase ("global") || !r.has ("sidebarColorMode") ? "Global" : "Individual";
    // The default comes from the theme palette as it stands at the time of loading.
    r.colour ("rackSidebarGlobalColor", v.rackSidebarGlobalColor, ThemePalette::instance().rackSidebarDefault.getARGB());
    v.trackMixerColorTheme = normaliseTrackColorThemeName (r.text ("trackMixerColorTheme"));
    r.flag ("useProjectAbsoluteColors", v.useProjectAbsoluteColors, true);
    r.flag ("useThemeAccentOverrides", v.useThemeAccentOverrides, false);
    // With the overrides off, the accent colours in v stay untouched, even if the file contains
    // some.
    if (v.useThemeAccentOverrides)
    {
        r.colour ("themePrimaryColor", v.themePrimaryColor);
        r.colour ("themeSecondaryColor", v.themeSecondaryColor);
        r.colour ("themeTertiaryColor", v.themeTertiaryColor);
        r.colour ("themeRackTopColor", v.themeRackTopColor);
        r.colour ("themeRackBottomColor", v.themeRackBottomColor);
        // The fallback blends the two rack colours, so both have to be read before this point.
        if (r.has ("themeRackTitlebarColor"))
            r.colour ("themeRackTitlebarColor", v.themeRackTitlebarColor);
        else
            v.themeRackTitlebarColor =
                blendRackTitleBarColour (juce::Colour (v.themeRackTopColor), juce::Colour (v.themeRackBottomColor))
                    .getARGB();
    }

    // Another credential that passes through a legacy field. The attribute name differs from the
    // field's and has to match the entry in SettingsFile's credential table.
    r.string ("openAiApiToken", v.legacyAiServiceToken, {});

    r.choice ("backupInterval", v.backupInterval, backupIntervals);
    r.string ("projectsFolder", v.projectsFolder, {});
    // A folder made up of white space becomes empty, which writeSettings replaces with its default
    // folder.
    v.projectsFolder = v.projectsFolder.trim();
    r.string ("language", v.language, "English");
    v.typographyPreset = normaliseFontFamilyKey (r.text ("typographyPreset"));
    r.choice ("octaveNumbering", v.octaveNumbering, octaveNames, true);
    r.choice ("masterMeterMode", v.masterMeterMode, masterMeterModes);
    r.real ("masterMeterVuRef", v.masterMeterVuRef, -18.0);
    r.choice ("stripMeterMode", v.stripMeterMode, stripMeterModes);
    r.choice ("automationLaneSize", v.automationLaneSize, laneSizes);
    r.integer ("midiRecordOffsetMs", v.midiRecordOffsetMs, 0);
    // The offset may be negative: "-800" becomes -500 and "800" becomes 500.
    v.midiRecordOffsetMs = juce::jlimit (-500, 500, v.midiRecordOffsetMs);

    // A file without this element empties the channel list, unlike the path lists, which stay as
    // they are.
    readInputChannels (root.getChildByName ("inputChannels"), v.inputChannels);

    r.choice ("monitorMode", v.monitorMode, monitorModes);
    {
        const auto combo = r.text ("themedDialogComboBoxTypographyPreset");
        v.themedDialogComboBoxTypographyPreset = normaliseTypographyPreset (combo);
        // Trimmed and compared ignoring case: " Orbitron " gives index 1 and is kept as
        // "orbitron". An absent or unknown font gives -1 and becomes "interface".
        const int font = timeFonts.indexOf (r.text ("playbackTimeFont").trim(), true);
        v.playbackTimeFont = timeFonts[juce::jmax (0, font)];
    }
    r.flag ("autoPreviewSamples", v.autoPreviewSamples, true);
    r.flag ("autoPreviewInstruments", v.autoPreviewInstruments, false);
    r.flag ("autoPreviewMidi", v.autoPreviewMidi, true);
    r.flag ("autoPreviewTrackPresets", v.autoPreviewTrackPresets, false);
    r.real ("uiScaleFactor", v.uiScaleFactor);
    // "3" becomes 2.0 and "0.1" becomes 0.5. Unreadable text reads as 0 and so also ends at 0.5,
    // which keeps the scale above zero.
    v.uiScaleFactor = juce::jlimit (0.5, 2.0, v.uiScaleFactor);
    r.integer ("focusDimPercent", v.focusDimPercent);
    v.focusDimPercent = juce::jlimit (0, 50, v.focusDimPercent);
    r.integer ("trackLaneTintStrength", v.trackLaneTintStrength, 30);
    v.trackLaneTintStrength = juce::jlimit (0, 100, v.trackLaneTintStrength);
    r.flag ("colorTrackHeadersSeeded", v.colorTrackHeadersSeeded, false);
    // The stored choice counts only next to its marker. An unmarked file gives false, even with
    // colorTrackHeaders="1".
    v.colorTrackHeaders = v.colorTrackHeadersSeeded && readSettingsFlag (r.text ("colorTrackHeaders"));
    v.colorTrackHeadersSeeded = true;
    r.flag ("showBackgroundLogo", v.showBackgroundLogo, true);
    r.flag ("showFps", v.showFps, false);
    r.flag ("knobValuePopup", v.knobValuePopup, false);
    r.flag ("keyboardPianoEnabled", v.keyboardPianoEnabled);
    r.flag ("countInEnabled", v.countInEnabled);
    r.flag ("loopEnabled", v.loopEnabled);
    r.flag ("pluginWindowsDetachedSeeded", v.pluginWindowsDetachedSeeded, false);
    // The result is false in one case only: the marker is set and the attribute is present and
    // reads as off. An unmarked file with pluginWindowsDetached="0" still gives true.
    v.pluginWindowsDetached =
        !v.pluginWindowsDetachedSeeded || !r.has ("pluginWindowsDetached") || readSettingsFlag (r.text ("pluginWindowsDetached"));
    v.pluginWindowsDetachedSeeded = true;
    r.flag ("lv2EmbedGuis", v.lv2EmbedGuis, true);
    v.playheadColorSource = readPlayheadColourSource (r.text ("playheadColorSource"));
    r.colour ("playheadCustomColor", v.playheadCustomColor, 0);
    r.flag ("clipLoopOnEdgeDrag", v.clipLoopOnEdgeDrag, true);
    r.flag ("clipEdgeSnap", v.clipEdgeSnap, true);
    r.flag ("clipAutoCrossfade", v.clipAutoCrossfade, true);
    r.flag ("checkForUpdatesAtStartup", v.checkForUpdatesAtStartup, true);
    r.string ("releaseChannel", v.releaseChannel);
    r.integer ("audioWorkerCountPreference", v.audioWorkerCountPreference, -1);
    // -1 stands for any negative number and is also the default, so "-7" becomes -1. Zero stays
    // zero, and "40" is lowered to 32.
    v.audioWorkerCountPreference = v.audioWorkerCountPreference < 0 ? -1 : juce::jmin (32, v.audioWorkerCountPreference);
    r.integer ("recordingBitDepth", v.recordingBitDepth, 24);
    // Only the three listed depths are accepted. Others are not rounded to the nearest: "20" and
    // "8" both become 24.
    if (v.recordingBitDepth != 16 && v.recordingBitDepth != 24 && v.recordingBitDepth != 32)
        v.recordingBitDepth = 24;

    // Without this element the current sources stay. With it, all four strings are replaced, and a
    // missing attribute empties its string.
    if (const auto* stems = root.getChildByName ("StemRuntimeSources"))
    {
        auto& d = v.stemDownloads;
        d.bootstrapUrl = stems->getStringAttribute ("bootstrapUrl");
        d.bootstrapSha256 = stems->getStringAttribute ("bootstrapSha256");
        d.perVersionBaseUrl = stems->getStringAttribute ("perVersionBaseUrl");
        d.torchIndexUrl = stems->getStringAttribute ("torchIndexUrl");
        // Emptied first so that entries for versions no longer in the file do not linger.
        d.perVersionSha256.clear();
        for (const auto* entry : stems->getChildWithTagNameIterator ("PipBootstrap"))
            if (entry->getStringAttribute ("version").isNotEmpty())
                d.perVersionSha256.set (entry->getStringAttribute ("version"), entry->getStringAttribute ("sha256"));
    }

    // A deep copy, because the caller owns the parsed tree and may destroy it while v lives on.
    // The setup is kept as XML and not interpreted here.
    if (const auto* device = root.getChildByName ("DEVICESETUP"))
        v.deviceSetup = std::make_shared<juce::XmlElement> (*device);
}

// Builds a complete new tree that the caller owns. Values are mostly written as held in v, without
// the limits that readSettings applies. The legacy credential fields are left out on purpose:
// SettingsFile::save adds back those attributes that the credential store has not confirmed.
std::unique_ptr<juce::XmlElement> writeSettings (const SettingsValues& v, const SettingsContext& context)
{
    auto root = std::make_unique<juce::XmlElement> ("VirodadSettings");
    auto& e = *root;
    const auto flag = [&e] (const char* name, bool value) { e.setAttribute (name, value ? "1" : "0"); };
    const auto real = [&e] (const char* name, double value) { e.setAttribute (name, value); };
    const auto text = [&e] (const char* name, const juce::String& value) { e.setAttribute (name, value); };
    // Leaves out empty values. Each attribute written this way is read with an empty fixed
    // default, so leaving it out and storing it empty give the same result.
    const auto textIfSet = [&e] (const char* name, const juce::String& value)
    {
        if (value.isNotEmpty())
            e.setAttribute (name, value);
    };
    const auto integer = [&e] (const char* name, int value) { e.setAttribute (name, value); };
    const auto colour = [&e] (const char* name, juce::uint32 value) { e.setAttribute (name, colourText (value)); };

    real ("volume", v.volume);
    flag ("gpuAcceleration", v.gpuAcceleration);
    flag ("keyboardPianoEnabled", v.keyboardPianoEnabled);
    flag ("countInEnabled", v.countInEnabled);
    flag ("loopEnabled", v.loopEnabled);

    if (context.midiDeviceHandler)
    {
        // The first port is repeated in the single attributes next to the full list. readSettings
        // uses them only when the list element is absent.
        text ("midiInputId", v.midiInputs.empty() ? juce::String() : v.midiInputs.front().id);
        text ("midiInputName", v.midiInputs.empty() ? juce::String() : v.midiInputs.front().name);
        text ("midiOutputId", v.midiOutputs.empty() ? juce::String() : v.midiOutputs.front().id);
        text ("midiOutputName", v.midiOutputs.empty() ? juce::String() : v.midiOutputs.front().name);
        integer ("kbOctave", v.kbOctave);
        integer ("kbTransposeSemitones", v.kbTransposeSemitones);
        integer ("kbVelocity", v.kbVelocity);
        text ("kbLayout", v.kbLayout);
        writePorts (e, "MidiInputs", "Input", v.midiInputs, true);
        writePorts (e, "MidiOutputs", "Output", v.midiOutputs, false);
    }

    if (context.pianoRoll)
    {
        real ("hZoom", v.hZoom);
        real ("vZoom", v.vZoom);
    }
    writeInteraction (e, v.pianoRollInteraction);
    if (context.pianoRoll)
    {
        Quantize::writeQuantizeSettings (e, v.pianoRollQuantize);
        text ("pianoRollHarmonyGuide", v.pianoRollHarmonyGuide);
    }

    // In test mode the window size stays out of the file, and a later load then keeps the size it
    // already has.
    if (!context.testMode)
    {
        integer ("windowWidth", v.windowWidth);
        integer ("windowHeight", v.windowHeight);
    }

    integer ("browserPanelWidth", v.browserPanelWidth);
    flag ("browserPanelVisible", v.browserPanelVisible);
    flag ("bottomPanelVisible", v.bottomPanelVisible);
    flag ("timeSignatureLaneVisible", v.timeSignatureLaneVisible);
    flag ("rulerLaneVisible", v.rulerLaneVisible);
    text ("playheadClickSeekMode", v.playheadClickSeekMode);
    text ("followPlayheadMode", v.followPlayheadMode);
    text ("stopPlayheadMode", v.stopPlayheadMode);
    integer ("arrangementSnapPreset", v.arrangementSnapPreset);
    integer ("pianoRollSnapPreset", v.pianoRollSnapPreset);
    // Written as a constant, not from v, so that the next load respects a stored preset of 11. The
    // other markers written as true do the same for their settings.
    flag ("snapAdaptiveDefaultSeeded", true);
    integer ("pickerColumns", v.pickerColumns);
    flag ("pickerSortAlphabetical", v.pickerSortAlphabetical);
    text ("trackPresetPickerStyle", v.trackPresetPickerStyle);
    flag ("trackPresetPickerStyleSeeded", true);
    flag ("trackPresetPickerStarredOnly", v.trackPresetPickerStarredOnly);
    flag ("markerLaneVisible", v.markerLaneVisible);
    flag ("tempoLaneVisible", v.tempoLaneVisible);
    flag ("harmonyLaneVisible", v.harmonyLaneVisible);
    integer ("tempoLaneHeight", v.tempoLaneHeight);
    integer ("tracksPanelHeight", v.tracksPanelHeight);
    // Zero is expressed by leaving the attribute out; the reader's fixed default turns that back
    // into 0.
    if (v.bottomPanelHeight > 0)
        integer ("bottomPanelHeight", v.bottomPanelHeight);
    if (context.arrangement)
        integer ("trackInfoWidth", v.trackInfoWidth);
    if (context.browser)
        flag ("browserShowFavourites", v.browserShowFavourites);

    writePathList (e, "PluginPaths", "Path", nullptr, v.pluginPaths);
    flag ("clapPathsSeeded", v.clapPathsSeeded);
    flag ("lv2PathsSeeded", v.lv2PathsSeeded);
    flag ("welcomeDialogShown", v.welcomeDialogShown);
    textIfSet ("firstSongLoadedForVersion", v.firstSongLoadedForVersion);
    textIfSet ("licenseAcceptedFingerprint", v.licenseAcceptedFingerprint);
    textIfSet ("lastCrashReportOffered", v.lastCrashReportOffered);

    if (context.browser)
    {
        writePathList (e, "BrowserStars", "Star", "key", v.browserStars);
        writePathList (e, "UserSampleFolderLinks", "Link", "path", v.userSampleFolderLinks);
    }
    // Outside the browser condition above, just as the reader loads these presets without asking
    // for a browser.
    writePathList (e, "RecentTrackPresets", "Preset", "path", v.recentTrackPresets);

    flag ("effectMenuShowStarredOnly", v.effectMenuShowStarredOnly);
    flag ("midiEffectMenuShowStarredOnly", v.midiEffectMenuShowStarredOnly);
    flag ("instrumentMenuShowStarredOnly", v.instrumentMenuShowStarredOnly);
    flag ("sfzMenuShowStarredOnly", v.sfzMenuShowStarredOnly);
    text ("effectMenuHiddenPluginTypes", v.effectMenuHiddenPluginTypes);
    text ("midiEffectMenuHiddenPluginTypes", v.midiEffectMenuHiddenPluginTypes);
    text ("instrumentMenuHiddenPluginTypes", v.instrumentMenuHiddenPluginTypes);
    text ("hiddenBottomTabs", joinHiddenBottomTabs (v.hiddenBottomTabs));
    text ("clipContentColor", v.clipContentColor);
    text ("sidebarColorMode", v.sidebarColorMode);
    colour ("rackSidebarGlobalColor", v.rackSidebarGlobalColor);
    text ("trackMixerColorTheme", v.trackMixerColorTheme);
    flag ("useProjectAbsoluteColors", v.useProjectAbsoluteColors);
    flag ("useThemeAccentOverrides", v.useThemeAccentOverrides);
    // The same condition as in readSettings: accent colours reach the file only while the
    // overrides are on.
    if (v.useThemeAccentOverrides)
    {
        colour ("themePrimaryColor", v.themePrimaryColor);
        colour ("themeSecondaryColor", v.themeSecondaryColor);
        colour ("themeTertiaryColor", v.themeTertiaryColor);
        colour ("themeRackTopColor", v.themeRackTopColor);
        colour ("themeRackBottomColor", v.themeRackBottomColor);
        colour ("themeRackTitlebarColor", v.themeRackTitlebarColor);
    }

    text ("cloudAccountEmail", v.cloudAccountEmail);
    text ("cloudAccountCoverHash", v.cloudAccountCoverHash);
    text ("backupInterval", v.backupInterval);
    // An empty folder is written as the "Virodad/Projects" folder under the user's documents. The
    // next load therefore finds an explicit path, not an empty one.
    text ("projectsFolder",
          v.projectsFolder.isNotEmpty()
              ? v.projectsFolder
              : juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                    .getChildFile ("Virodad")
                    .getChildFile ("Projects")
                    .getFullPathName());
    text ("language", v.language);
    text ("octaveNumbering", v.octaveNumbering);
    text ("masterMeterMode", v.masterMeterMode);
    real ("masterMeterVuRef", v.masterMeterVuRef);
    text ("stripMeterMode", v.stripMeterMode);
    text ("automationLaneSize", v.automationLaneSize);
    integer ("midiRecordOffsetMs", v.midiRecordOffsetMs);
    text ("monitorMode", v.monitorMode);
    text ("typographyPreset", v.typographyPreset);
    text ("themedDialogComboBoxTypographyPreset", v.themedDialogComboBoxTypographyPreset);
    text ("playbackTimeFont", v.playbackTimeFont);
    flag ("autoPreviewSamples", v.autoPreviewSamples);
    flag ("autoPreviewInstruments", v.autoPreviewInstruments);
    flag ("autoPreviewMidi", v.autoPreviewMidi);
    flag ("autoPreviewTrackPresets", v.autoPreviewTrackPresets);

    flag ("remoteEnabled", v.remoteEnabled);
    flag ("remoteAllowNetwork", v.remoteAllowNetwork);
    // Marks the network choice above as deliberate; without it, the next load would reset an
    // enabled server to local-only.
    flag ("remoteScopeSeeded", true);
    integer ("remotePort", v.remotePort);
    real ("uiScaleFactor", v.uiScaleFactor);
    integer ("focusDimPercent", v.focusDimPercent);
    integer ("trackLaneTintStrength", v.trackLaneTintStrength);
    flag ("colorTrackHeaders", v.colorTrackHeaders);
    flag ("showBackgroundLogo", v.showBackgroundLogo);
    flag ("colorTrackHeadersSeeded", true);
    flag ("showFps", v.showFps);
    flag ("knobValuePopup", v.knobValuePopup);
    flag ("pluginWindowsDetached", v.pluginWindowsDetached);
    flag ("pluginWindowsDetachedSeeded", true);
    flag ("clipLoopOnEdgeDrag", v.clipLoopOnEdgeDrag);
    flag ("clipEdgeSnap", v.clipEdgeSnap);
    flag ("clipAutoCrossfade", v.clipAutoCrossfade);
    flag ("lv2EmbedGuis", v.lv2EmbedGuis);
    // The limit keeps the index inside the five names: 3 gives "Tertiary", and an out-of-range 9
    // gives "Custom".
    text ("playheadColorSource", playheadSources[juce::jlimit (0, 4, v.playheadColorSource)]);
    colour ("playheadCustomColor", v.playheadCustomColor);
    flag ("checkForUpdatesAtStartup", v.checkForUpdatesAtStartup);
    text ("releaseChannel", v.releaseChannel);
    integer ("audioWorkerCountPreference", v.audioWorkerCountPreference);
    integer ("recordingBitDepth", v.recordingBitDepth);

    textIfSet ("duRedivLastSysExFile", v.duRedivLastSysExFile);
    textIfSet ("duRedivLastRomDirectory", v.duRedivLastRomDirectory);
    textIfSet ("zezarEzozoLastProfileFile", v.zezarEzozoLastProfileFile);
    textIfSet ("zezarEzozoLastSysExFile", v.zezarEzozoLastSysExFile);

    if (!v.inputChannels.empty())
    {
        auto* list = e.createNewChildElement ("inputChannels");
        for (const auto& entry : v.inputChannels)
        {
            auto* c = list->createNewChildElement ("channel");
            c->setAttribute ("device", entry.device);
            c->setAttribute ("channel", entry.channel);
            if (entry.name.isNotEmpty())
                c->setAttribute ("name", entry.name);
            // Uses the same limit, in the same float precision, as the reader. Name, trim and
            // colour are left out when they equal what the reader assumes for a missing attribute.
            if (std::abs ((float) entry.trimDb) >= 0.005f)
                c->setAttribute ("db", entry.trimDb);
            if (entry.colour != 0)
                c->setAttribute ("color", colourText (entry.colour));
        }
    }
    if (!v.keyBindings.empty())
    {
        auto* list = e.createNewChildElement ("KeyBindings");
        for (const auto& b : v.keyBindings)
        {
            auto* c = list->createNewChildElement ("Binding");
            c->setAttribute ("command", b.command);
            c->setAttribute ("key", b.key);
        }
    }
    if (v.windowPositions.size() > 0)
        v.windowPositions.saveToXml (e);
    // Created at the first valid entry, so a list with nothing usable leaves no empty element
    // behind.
    juce::XmlElement* tabs = nullptr;
    for (const auto& entry : v.poppedOutTabs)
    {
        const auto strip = entry.upToFirstOccurrenceOf (":", false, false);
        const auto name = entry.fromFirstOccurrenceOf (":", false, false);
        // Skips entries the reader would not accept: "mixer", ":Eq" and "mixer:" each lack a colon
        // or one of the two parts.
        if (!entry.contains (":") || strip.isEmpty() || name.isEmpty())
            continue;
        if (tabs == nullptr)
            tabs = e.createNewChildElement ("PoppedOutTabs");
        auto* c = tabs->createNewChildElement ("Tab");
        c->setAttribute ("strip", strip);
        c->setAttribute ("name", name);
    }
    // One filled field is enough to create the element. An entirely empty set writes nothing, and
    // a later load then leaves its sources alone.
    if (const auto& d = v.stemDownloads; d.bootstrapUrl.isNotEmpty() || d.bootstrapSha256.isNotEmpty()
                                         || d.perVersionBaseUrl.isNotEmpty() || d.torchIndexUrl.isNotEmpty()
                                         || d.perVersionSha256.size() > 0)
    {
        auto* stems = e.createNewChildElement ("StemRuntimeSources");
        for (const auto& [name, value] : {std::pair<const char*, const juce::String*> {"bootstrapUrl", &d.bootstrapUrl},
                                          {"bootstrapSha256", &d.bootstrapSha256},
                                          {"perVersionBaseUrl", &d.perVersionBaseUrl},
                                          {"torchIndexUrl", &d.torchIndexUrl}})
            if (value->isNotEmpty())
                stems->setAttribute (name, *value);
        // Keys and values are parallel arrays, so the same index pairs a version with its
        // checksum.
        for (int i = 0; i < d.perVersionSha256.size(); ++i)
        {
            auto* entry = stems->createNewChildElement ("PipBootstrap");
            entry->setAttribute ("version", d.perVersionSha256.getAllKeys()[i]);
            entry->setAttribute ("sha256", d.perVersionSha256.getAllValues()[i]);
        }
    }
    // The tree takes ownership of the child it is given, so it gets its own copy and the element
    // shared through v stays intact.
    if (v.deviceSetup != nullptr)
        e.addChildElement (new juce::XmlElement (*v.deviceSetup));
    return root;
}
} // namespace Virodad
