/*
 * Builds the device branches of the browser tree: a root for each kind, a row for each device and,
 * below it, a row for each preset. Rows are made when their parent opens, from the entries the
 * parent holds, and are filtered then by the panel's search text and stars. A shared DeviceKind
 * record tells the common base classes which icon, star keys and drag type to use. Selecting a
 * device asks the panel for a preview, and double-clicking an instrument or its preset goes out
 * through the panel's callback.
 */
#include "browser/DeviceTreeItems.h"

#include "Common/PluginFormatName.h"
#include "widgets/SelectorComponentBase.h"

#include <map>
#include <set>

namespace Virodad::Browser
{
// The three records are told apart by their address in the rebuild methods below, so an item has
// to refer to the record itself; a copy would match none of them. Their texts also go into star
// keys and drag payloads, so a changed text no longer matches a star held under the old key.
const DeviceKind effectDevices{"effect", "Audio Effects", "effects-root", "star:folder:effects", "fx_small.png",
                               "star:effect-preset:"};
const DeviceKind instrumentDevices{"instrument", "Instruments", "instruments-root", "star:folder:instruments",
                                   "instrument_small.png", "star:instrument-preset:"};
const DeviceKind midiEffectDevices{"midi-effect", "MIDI Effects", "midi-effects-root", "star:folder:midi-effects",
                                   "midi_fx.png", "star:midi-effect-preset:"};

// Effect "dev1" with preset "Slap" at index 3 gives "star:effect-preset:dev1:Slap:3". Name and
// index are both in the key, so two presets of one name stay apart, but a preset that is renamed
// or moved gets a new key.
juce::String devicePresetStarKey (const DeviceKind& kind, const DeviceEntry& entry, const DevicePresetRef& preset)
{
    return kind.presetPrefix + entry.id + ":" + preset.presetName + ":" + juce::String (preset.presetIndex);
}

// Presets and devices share one payload shape. The two preset properties exist only when a preset
// is passed, so their absence marks the plain device; the id travels under "path".
juce::var deviceDragPayload (const DeviceKind& kind, const juce::String& name, const juce::String& id, int uid,
                             const DevicePresetRef* preset)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("type", kind.kind);
    o->setProperty ("name", name);
    o->setProperty ("path", id);
    o->setProperty ("uid", uid);
    if (preset != nullptr)
    {
        o->setProperty ("presetIndex", preset->presetIndex);
        o->setProperty ("presetName", preset->presetName);
    }
    // The var holds a counted reference to the object, which is freed with the last var that
    // refers to it.
    return juce::var (o);
}

// ---- roots

DeviceRootItem::DeviceRootItem (BrowserPanel* o, const DeviceKind& k, std::vector<DeviceEntry> list)
    : StarredToggleTreeItem (o), kind (k), entries (std::move (list))
{
    setStarKey (kind.rootStarKey);
    setDrawsInLeftMargin (true);
}

EffectsRootItem::EffectsRootItem (BrowserPanel* o, std::vector<DeviceEntry> list)
    : DeviceRootItem (o, effectDevices, std::move (list))
{
}
InstrumentsRootItem::InstrumentsRootItem (BrowserPanel* o, std::vector<DeviceEntry> list)
    : DeviceRootItem (o, instrumentDevices, std::move (list))
{
}
MidiEffectsRootItem::MidiEffectsRootItem (BrowserPanel* o, std::vector<DeviceEntry> list)
    : DeviceRootItem (o, midiEffectDevices, std::move (list))
{
}

// Children are made on opening, so closed roots cost nothing and reopening one applies the current
// search and stars. Closing leaves the rows in place.
void DeviceRootItem::itemOpennessChanged (bool isNowOpen)
{
    if (isNowOpen)
        rebuildChildren();
}

namespace
{
// Whether a device shows: it passes the search, and under the star filter it
// or one of its presets is starred.
bool deviceListed (const BrowserPanel* owner, const DeviceKind& kind, const DeviceEntry& d)
{
    // Without a panel there is no search or star filter to ask, so every device is listed.
    if (owner == nullptr)
        return true;
    if (owner->getSearchText().isNotEmpty() && !owner->deviceMatchesSearch (d))
        return false;
    const bool starred = owner->isStarred (deviceStarKey (kind.kind, d.name, d.id));
    // Presets are checked only under the star filter, as each check builds a key. An unstarred
    // device with one starred preset has to be listed then, or that preset could not be reached.
    bool starredPreset = false;
    if (owner->isStarredOnly())
        for (const auto& p : d.presets)
            starredPreset = starredPreset || owner->isStarred (devicePresetStarKey (kind, d, p));
    return owner->passesStarFilter (starred, starredPreset);
}
} // namespace

void DeviceRootItem::rebuildChildren()
{
    // Deletes the old rows, so no pointer to a child may be kept across a rebuild.
    clearSubItems();
    // A name met in two formats or more shows each row's format.
    std::map<juce::String, std::set<juce::String>> formats;
    // Counts over all entries before any filter, so a badge does not come and go with the search:
    // a device present as AU and VST3 keeps its badge when only one of them is starred. Names are
    // trimmed and lower-cased, so "Verb " and "verb" count as one; the set counts a repeated
    // format once.
    for (const auto& d : entries)
        if (const auto word = Virodad::pluginFormatNameForPath (d.id); word.isNotEmpty())
            formats[d.name.trim().toLowerCase()].insert (word);
    for (const auto& d : entries)
    {
        if (!deviceListed (owner, kind, d))
            continue;
        const auto word = Virodad::pluginFormatNameForPath (d.id);
        // The map is read only when there is a word, and then the first loop has already made the
        // entry for this name.
        const auto badge = word.isNotEmpty() && formats[d.name.trim().toLowerCase()].size() >= 2 ? word : juce::String();
        DeviceLeafItem* leaf = nullptr;
        if (&kind == &instrumentDevices)
            leaf = new InstrumentLeafItem (owner, d, badge);
        else if (&kind == &midiEffectDevices)
            leaf = new MidiEffectLeafItem (owner, d, badge);
        else
            leaf = new EffectLeafItem (owner, d, badge);
        // The tree item takes ownership of the new leaf.
        addSubItem (leaf);
    }
}

void DeviceRootItem::paintItem (juce::Graphics& g, int width, int height)
{
    lastRowWidth = width;
    const bool hovered = isHovered();
    paintFolderRowBackground (g, *this, width, height, false, hovered);
    // An icon that can't be loaded is left out, and the text still starts at 24, so the rows stay
    // aligned.
    if (const auto icon = loadTintedIcon (kind.icon); icon.isValid())
    {
        // Puts the resampling quality back once the icon is drawn, so it does not leak into the
        // text and star.
        const juce::Graphics::ScopedSaveState save (g);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (icon, juce::Rectangle<float> (4.0f, (float)((height - 16) / 2), 16.0f, 16.0f),
                     juce::RectanglePlacement::centred);
    }
    // Translated at each paint, so a change of language shows at the next repaint. Device names
    // are drawn as they are.
    drawRowText (g, width, height, juce::translate (kind.rootText), rowTextColour (hovered), true, 24, 35, 13.0f);
    paintStar (g, width, height);
}

// ---- device leaves

DeviceLeafItem::DeviceLeafItem (BrowserPanel* o, const DeviceKind& k, DeviceEntry e, juce::String badge)
    : StarredToggleTreeItem (o), kind (k), entry (std::move (e)), formatBadge (std::move (badge))
{
    // Reads the member, not the parameter e, which has been moved from by now. The arguments are
    // those deviceListed uses, so the row's star and the filter look at the same key.
    setStarKey (deviceStarKey (kind.kind, entry.name, entry.id));
}

EffectLeafItem::EffectLeafItem (BrowserPanel* o, DeviceEntry e, juce::String badge)
    : DeviceLeafItem (o, effectDevices, std::move (e), std::move (badge))
{
}
InstrumentLeafItem::InstrumentLeafItem (BrowserPanel* o, DeviceEntry e, juce::String badge)
    : DeviceLeafItem (o, instrumentDevices, std::move (e), std::move (badge))
{
}
MidiEffectLeafItem::MidiEffectLeafItem (BrowserPanel* o, DeviceEntry e, juce::String badge)
    : DeviceLeafItem (o, midiEffectDevices, std::move (e), std::move (badge))
{
}

// JUCE finds items by this name when it saves and restores which rows are open, so siblings need
// different ones. The device name is included to keep entries that share an id apart.
juce::String DeviceLeafItem::getUniqueName() const { return juce::String (kind.kind) + "-" + entry.id + "-" + entry.name; }

void DeviceLeafItem::itemOpennessChanged (bool isNowOpen)
{
    if (isNowOpen)
        rebuildPresetItems();
}

// The search text is not applied here: once a device is listed, its presets are shown whether or
// not their names match. Only the star filter can hide them.
void DeviceLeafItem::rebuildPresetItems()
{
    clearSubItems();
    for (const auto& p : entry.presets)
    {
        const auto key = devicePresetStarKey (kind, entry, p);
        // The second argument is false because a preset has no children that could keep it in the
        // list.
        if (owner != nullptr && !owner->passesStarFilter (owner->isStarred (key), false))
            continue;
        DevicePresetLeafItem* row = nullptr;
        if (&kind == &instrumentDevices)
            row = new InstrumentPresetLeafItem (owner, entry.id, entry.name, p.presetIndex, p.presetName, entry.number);
        else
            row = new EffectPresetLeafItem (owner, entry.id, entry.name, p.presetIndex, p.presetName, entry.number);
        // The same key the filter has just tested, so starring the row and filtering by stars
        // agree.
        row->setStarKey (key);
        addSubItem (row);
    }
}

void DeviceLeafItem::paintItem (juce::Graphics& g, int width, int height)
{
    lastRowWidth = width;
    const bool hovered = isHovered();
    paintRowBackground (g, width, height, isSelected(), hovered);
    drawRowIcon (g, height, loadTintedIcon (kind.icon), 6, 13);
    const int badgeWidth = formatBadge.isEmpty() ? 0 : pluginTypeTagWidth (formatBadge);
    // Without a badge 21 px stay free at the right. With one, its width and 6 px more are added,
    // so the name ends before the badge.
    const int rightMargin = badgeWidth <= 0 ? 21 : badgeWidth + 27;
    drawRowText (g, width, height, entry.name, rowTextColour (hovered), false, 24, rightMargin, 13.0f);
    if (badgeWidth > 0)
    {
        const auto font = juce::Font (13.0f).withHorizontalScale (0.9f);
        const int nameWidth = (int)std::ceil (font.getStringWidthFloat (entry.name));
        // In a row 200 wide with a 30 px badge the margin is 57 and the name may take 119. A name
        // of 80 puts the badge at 110; one of 150 is held to 119, so the badge runs from 149 to
        // 179 and the last 21 px stay free. The maximum with 0 covers rows too narrow for any
        // name.
        const int available = std::max (0, width - rightMargin - 24);
        drawPluginTypeTag (g, formatBadge, std::min (available, nameWidth) + 30, 0, height, badgeWidth, false);
    }
    paintStar (g, width, height);
}

juce::var DeviceLeafItem::getDragSourceDescription()
{
    // The null pointer leaves the preset properties out of the payload.
    return deviceDragPayload (kind, entry.name, entry.id, entry.number, nullptr);
}

// Rebuilding the tree can change the selection too; the isRebuilding test keeps that from opening
// a preview the user did not ask for. The last argument separates audio effects from MIDI effects,
// which share this preview call.
void EffectLeafItem::itemSelectionChanged (bool isNowSelected)
{
    if (isNowSelected && owner != nullptr && !owner->isRebuilding())
        owner->showEffectPreview (entry.name, entry.id, entry.keywords, false);
}

void MidiEffectLeafItem::itemSelectionChanged (bool isNowSelected)
{
    if (isNowSelected && owner != nullptr && !owner->isRebuilding())
        owner->showEffectPreview (entry.name, entry.id, entry.keywords, true);
}

// Unlike effects, an instrument also passes its number to the preview.
void InstrumentLeafItem::itemSelectionChanged (bool isNowSelected)
{
    if (isNowSelected && owner != nullptr && !owner->isRebuilding())
        owner->showInstrumentPreview (entry.name, entry.id, entry.keywords, entry.number);
}

// Index -1 with an empty name stands for the instrument without a preset. The callback is tested
// first because calling an empty one would fail.
void InstrumentLeafItem::itemDoubleClicked (const juce::MouseEvent&)
{
    // The first click already opened a row with presets; it stays open.
    if (owner != nullptr && owner->onInstrumentDoubleClicked)
        owner->onInstrumentDoubleClicked (entry.id, entry.name, -1, {}, entry.number);
}

// ---- presets

DevicePresetLeafItem::DevicePresetLeafItem (BrowserPanel* o, const DeviceKind& k, juce::String id, juce::String name,
                                            int index, juce::String preset, int deviceUid)
    : StarredTreeItem (o), kind (k), deviceId (std::move (id)), deviceName (std::move (name)), presetIndex (index),
      presetName (std::move (preset)), uid (deviceUid)
{
}

EffectPresetLeafItem::EffectPresetLeafItem (BrowserPanel* o, juce::String id, juce::String name, int index,
                                            juce::String preset, int deviceUid)
    : DevicePresetLeafItem (o, effectDevices, std::move (id), std::move (name), index, std::move (preset), deviceUid)
{
}
InstrumentPresetLeafItem::InstrumentPresetLeafItem (BrowserPanel* o, juce::String id, juce::String name, int index,
                                                    juce::String preset, int deviceUid)
    : DevicePresetLeafItem (o, instrumentDevices, std::move (id), std::move (name), index, std::move (preset), deviceUid)
{
}

// Uses the index and not the preset's name, so presets of the same name remain separate rows, and
// a renamed preset is still found in the saved open state.
juce::String DevicePresetLeafItem::getUniqueName() const
{
    return presetUniqueName (kind.kind, deviceId, deviceName, presetIndex);
}

void DevicePresetLeafItem::paintItem (juce::Graphics& g, int width, int height)
{
    lastRowWidth = width;
    const bool hovered = isHovered();
    paintRowBackground (g, width, height, isSelected(), hovered);
    drawRowIcon (g, height, loadTintedIcon (kind.icon), 8, 11);
    drawRowText (g, width, height, presetName, rowTextColour (hovered), false, 24, 21, 12.0f);
    paintStar (g, width, height);
}

juce::var DevicePresetLeafItem::getDragSourceDescription()
{
    // A local is enough: deviceDragPayload copies the index and name into its own object before
    // this one goes out of scope.
    const DevicePresetRef preset{presetIndex, presetName};
    return deviceDragPayload (kind, deviceName, deviceId, uid, &preset);
}

// Goes through the same callback as the device row, but with the preset's real index and name.
void InstrumentPresetLeafItem::itemDoubleClicked (const juce::MouseEvent&)
{
    if (owner != nullptr && owner->onInstrumentDoubleClicked)
        owner->onInstrumentDoubleClicked (deviceId, deviceName, presetIndex, presetName, uid);
}

void addDeviceRoots (BrowserPanel& panel, juce::TreeViewItem& parent)
{
    // While searching, a root none of whose devices match is left out; with
    // "starred only", one with nothing starred.
    const auto add = [&] (const std::vector<DeviceEntry>& list, bool hasStarred, auto make)
    {
        // none_of is true for an empty list, so a search also drops a kind that has no devices.
        // Without a search or star filter such a kind still gets its root.
        if (panel.getSearchText().isNotEmpty()
            && std::none_of (list.begin(), list.end(), [&] (const auto& d) { return panel.deviceMatchesSearch (d); }))
            return;
        if (panel.isStarredOnly() && !hasStarred)
            return;
        // make runs only after both tests have passed, so a root that is left out is never
        // allocated and its list is not copied.
        parent.addSubItem (make());
    };
    const auto& instruments = panel.getInstruments();
    const auto& effects = panel.getEffects();
    const auto& midiEffects = panel.getMidiEffects();
    // The order of these calls is the order of the roots on screen. Each root takes its own copy
    // of the list, so later changes to the panel's lists show only after the roots are made again.
    add (instruments, panel.instrumentsHaveStarred (instruments), [&] { return new InstrumentsRootItem (&panel, instruments); });
    add (effects, panel.effectsHaveStarred (effects), [&] { return new EffectsRootItem (&panel, effects); });
    add (midiEffects, panel.midiEffectsHaveStarred (midiEffects), [&] { return new MidiEffectsRootItem (&panel, midiEffects); });
}
} // namespace Virodad::Browser
