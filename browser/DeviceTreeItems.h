#pragma once

// The device rows of the Library tab: "Audio Effects", "Instruments" and
// "MIDI Effects" roots, one leaf per device and, below effects and
// instruments, one row per preset. Rows hold copies of their entries.
// Message thread.

#include "browser/BrowserTreeItems.h"

namespace Virodad::Browser
{
using DeviceEntry = BrowserPanel::DeviceEntry;
using DevicePresetRef = BrowserPanel::PresetRef;

// What differs between the three kinds of device.
struct DeviceKind
{
    const char* kind;        // "effect", "instrument", "midi-effect": keys and payloads
    const char* rootText;
    const char* rootName;    // the root's unique name
    const char* rootStarKey;
    const char* icon;
    const char* presetPrefix; // preset favourite keys
};
extern const DeviceKind effectDevices, instrumentDevices, midiEffectDevices;

// "star:<kind>-preset:" + id + ":" + preset name + ":" + index.
juce::String devicePresetStarKey (const DeviceKind& kind, const DeviceEntry& entry, const DevicePresetRef& preset);
// {"type", "name", "path", "uid"} and, for a preset, "presetIndex" and "presetName".
juce::var deviceDragPayload (const DeviceKind& kind, const juce::String& name, const juce::String& id, int uid,
                             const DevicePresetRef* preset);

class DeviceRootItem : public StarredToggleTreeItem
{
public:
    DeviceRootItem (BrowserPanel* owner, const DeviceKind& kind, std::vector<DeviceEntry> entries);
    bool mightContainSubItems() override { return true; }
    juce::String getUniqueName() const override { return kind.rootName; }
    int getItemHeight() const override { return 24; }
    juce::String getAccessibilityName() override { return juce::translate (kind.rootText); }
    void itemOpennessChanged (bool isNowOpen) override;
    void paintItem (juce::Graphics&, int width, int height) override;
    // Lists the devices that pass the search and the star filter.
    void rebuildChildren();

private:
    const DeviceKind& kind;
    std::vector<DeviceEntry> entries;
};

class EffectsRootItem : public DeviceRootItem
{
public:
    EffectsRootItem (BrowserPanel* owner, std::vector<DeviceEntry> entries);
};

class InstrumentsRootItem : public DeviceRootItem
{
public:
    InstrumentsRootItem (BrowserPanel* owner, std::vector<DeviceEntry> entries);
};

class MidiEffectsRootItem : public DeviceRootItem
{
public:
    MidiEffectsRootItem (BrowserPanel* owner, std::vector<DeviceEntry> entries);
};

// A device row; effects and instruments open on their presets.
class DeviceLeafItem : public StarredToggleTreeItem
{
public:
    DeviceLeafItem (BrowserPanel* owner, const DeviceKind& kind, DeviceEntry entry, juce::String formatBadge);
    bool mightContainSubItems() override { return !entry.presets.empty(); }
    juce::String getUniqueName() const override;
    int getItemHeight() const override { return 22; }
    juce::String getAccessibilityName() override { return entry.name; }
    void itemOpennessChanged (bool isNowOpen) override;
    void paintItem (juce::Graphics&, int width, int height) override;
    juce::var getDragSourceDescription() override;
    void rebuildPresetItems();
    const DeviceEntry& getEntry() const noexcept { return entry; }
    const juce::String& getFormatBadge() const noexcept { return formatBadge; }

protected:
    const DeviceKind& kind;
    DeviceEntry entry;
    juce::String formatBadge;
};

class EffectLeafItem : public DeviceLeafItem
{
public:
    EffectLeafItem (BrowserPanel* owner, DeviceEntry entry, juce::String formatBadge);
    void itemSelectionChanged (bool isNowSelected) override;
};

class InstrumentLeafItem : public DeviceLeafItem
{
public:
    InstrumentLeafItem (BrowserPanel* owner, DeviceEntry entry, juce::String formatBadge);
    void itemSelectionChanged (bool isNowSelected) override;
    void itemDoubleClicked (const juce::MouseEvent&) override;
};

// MIDI effects have no presets and do not open: a click only stars.
class MidiEffectLeafItem : public DeviceLeafItem
{
public:
    MidiEffectLeafItem (BrowserPanel* owner, DeviceEntry entry, juce::String formatBadge);
    bool mightContainSubItems() override { return false; }
    void itemClicked (const juce::MouseEvent& e) override { StarredTreeItem::itemClicked (e); }
    void itemOpennessChanged (bool) override {}
    void itemSelectionChanged (bool isNowSelected) override;
};

class DevicePresetLeafItem : public StarredTreeItem
{
public:
    DevicePresetLeafItem (BrowserPanel* owner, const DeviceKind& kind, juce::String deviceId, juce::String deviceName,
                          int presetIndex, juce::String presetName, int uid);
    bool mightContainSubItems() override { return false; }
    juce::String getUniqueName() const override;
    int getItemHeight() const override { return 18; }
    juce::String getAccessibilityName() override { return presetName; }
    void paintItem (juce::Graphics&, int width, int height) override;
    juce::var getDragSourceDescription() override;

protected:
    const DeviceKind& kind;
    juce::String deviceId, deviceName;
    int presetIndex;
    juce::String presetName;
    int uid;
};

class EffectPresetLeafItem : public DevicePresetLeafItem
{
public:
    EffectPresetLeafItem (BrowserPanel* owner, juce::String deviceId, juce::String deviceName, int presetIndex,
                          juce::String presetName, int uid);
};

class InstrumentPresetLeafItem : public DevicePresetLeafItem
{
public:
    InstrumentPresetLeafItem (BrowserPanel* owner, juce::String deviceId, juce::String deviceName, int presetIndex,
                              juce::String presetName, int uid);
    void itemDoubleClicked (const juce::MouseEvent&) override;
};

// The three roots under the Library root, each only when a device in it
// passes the search and the star filter.
void addDeviceRoots (BrowserPanel& panel, juce::TreeViewItem& parent);
} // namespace Virodad::Browser
