// The beats editor's settings menu, its MIDI-out submenu and its preference
// file. Message thread.

#include "editors/beats/BeatsEditorContainer.h"

#include "editors/beats/BeatsEditorPrefs.h"
#include "editors/beats/BeatsRowPalette.h"
#include "engine/beats/DrumkitLibrary.h"
#include "engine/beats/KitBeatsEngine.h"
#include "widgets/ThemedDialog.h"

namespace
{
// A position here is the menu id less 200. The values must be ones that snapRowTint leaves
// unchanged, or the chosen entry would not be ticked.
constexpr int tintSteps[] = {0, 3, 6, 9, 12, 15};
// A position here is the menu id less 10; 28 is also the default width in BeatsEditorPrefs.
constexpr std::pair<const char*, int> cellWidths[] = {{"Narrow", 18}, {"Medium", 28}, {"Wide", 42}};
// Menu ids 310.. name destinations by position; the id range stops before 990.
constexpr int maxMenuDestinations = 680;
} // namespace

void BeatsEditorContainer::setMidiDestinations (std::vector<BeatsMidiOutDestination> destinations)
{
    midiDestinations = std::move (destinations);
}

void BeatsEditorContainer::setRowPalette (const std::array<juce::Colour, 12>& colours)
{
    // Skips the repaints when the same twelve colours arrive again.
    if (BeatsRowPalette::colours() == colours)
        return;
    BeatsRowPalette::colours() = colours;
    for (auto* row : rowControls)
        row->repaint();
    grid.repaint();
}

void BeatsEditorContainer::setDeviceManager (juce::AudioDeviceManager* manager)
{
    deviceManager = manager;
    for (auto* row : rowControls)
        row->setDeviceManager (manager);
}

// Expects values that BeatsEditorPrefs::limited has already passed. It neither saves nor reports,
// so settings that come from the file or from the owner aren't echoed back through
// onEditorSettingsChanged.
void BeatsEditorContainer::applyLimitedSettings (int scheme, int width, int voices)
{
    colourScheme = scheme;
    voicesPerDrum = voices;
    grid.setColourScheme (scheme);
    grid.setCellWidth (width);
    for (auto* row : rowControls)
        row->setColourScheme (scheme);
    // Without a live engine the limit is still kept in voicesPerDrum.
    if (engineLive())
        engine->setMaxVoicesPerDrum (voices);
    // Must follow setCellWidth, so that the grid is sized with the new width.
    resizeGrid();
    repaint();
}

void BeatsEditorContainer::applyEditorSettings (int scheme, int width, int voices)
{
    // The tint just fills the argument and its result is dropped. A call with (5, 0, 40) applies
    // scheme 2, width 28 and 16 voices.
    const auto p = BeatsEditorPrefs::limited (scheme, width, voices, rowTint);
    applyLimitedSettings (p.colourScheme, p.cellWidth, p.maxVoices);
}

void BeatsEditorContainer::loadEditorPrefs()
{
    const auto p = BeatsEditorPrefs::load (BeatsEditorPrefs::defaultFile());
    if (p.colourScheme != colourScheme || p.cellWidth != grid.getCellWidth() || p.maxVoices != voicesPerDrum)
        applyLimitedSettings (p.colourScheme, p.cellWidth, p.maxVoices);
    // The tint is outside the comparison above and is set on each load.
    rowTint = p.rowTint;
    grid.setRowTint (rowTint);
}

void BeatsEditorContainer::saveEditorPrefs() const
{
    BeatsEditorPrefs p;
    p.colourScheme = colourScheme;
    // The grid holds the cell width; the editor has no copy of its own to save.
    p.cellWidth = grid.getCellWidth();
    p.maxVoices = voicesPerDrum;
    p.rowTint = rowTint;
    p.save (BeatsEditorPrefs::defaultFile()); // a failed write keeps the settings for this run only
}

// The common end of a user's change to scheme, width or voices: the file is written first, then
// the owner is told. The tint is saved but not passed on.
void BeatsEditorContainer::reportEditorSettings()
{
    saveEditorPrefs();
    if (onEditorSettingsChanged)
        onEditorSettingsChanged (colourScheme, grid.getCellWidth(), voicesPerDrum);
}

// The user's way to change the scheme: unlike applyLimitedSettings, it saves and reports.
void BeatsEditorContainer::setColorScheme (int scheme)
{
    colourScheme = juce::jlimit (0, 2, scheme);
    grid.setColourScheme (colourScheme);
    for (auto* row : rowControls)
        row->setColourScheme (colourScheme);
    repaint();
    reportEditorSettings();
}

void BeatsEditorContainer::setCellWidth (int width)
{
    // The other arguments are there to satisfy limited(); just the width is used. It has to reach
    // the grid before reportEditorSettings, which reads it back from there.
    grid.setCellWidth (BeatsEditorPrefs::limited (colourScheme, width, voicesPerDrum, rowTint).cellWidth);
    resizeGrid();
    reportEditorSettings();
}

//==============================================================================
juce::String BeatsEditorContainer::midiOutputLabel() const
{
    if (!engineLive())
        return "None";
    const auto settings = engine->getMidiOutSettings();
    if (settings.id.isEmpty())
        return "None";
    // Prefers the name in the present destination list, then the name stored with the setting,
    // then the bare id, so a destination that has gone still gets a label.
    juce::String name;
    for (const auto& d : midiDestinations)
        if (d.kind == settings.kind && d.id == settings.id && d.name.isNotEmpty())
            name = d.name;
    if (name.isEmpty())
        name = settings.name.isNotEmpty() ? settings.name : settings.id;
    // Kind 2 is a track and is shown without a channel. A device reads like "Synth (Channel 10)".
    if (settings.kind == 2)
        return name;
    return name + " (" + "Channel" + " " + juce::String (settings.channel) + ")";
}

// Ids are 300 for None, 301 for entries that can't be chosen, 310 upwards for destinations and
// 1001 to 1016 for channels; handleSettingsMenuResult depends on these ranges. Without a live
// engine the entries are disabled.
juce::PopupMenu BeatsEditorContainer::buildMidiOutputMenu() const
{
    const bool live = engineLive();
    const auto settings = live ? engine->getMidiOutSettings() : BeatsCommon::BeatsMidiOutSettings{};
    juce::PopupMenu menu;
    menu.addItem (300, "None", live, settings.id.isEmpty());

    bool matched = false;
    const auto addKind = [&] (int kind, const char* header)
    {
        bool any = false;
        // Caps the ids at 989, as 310 + 679, however long the list is.
        const auto count = std::min (midiDestinations.size(), (size_t)maxMenuDestinations);
        for (size_t i = 0; i < count; ++i)
        {
            const auto& d = midiDestinations[i];
            if (d.kind != kind)
                continue;
            if (!any)
                menu.addSectionHeader (header);
            any = true;
            auto text = d.name.isNotEmpty() ? d.name : d.id;
            if (!d.available)
                text << "  (" << "will be enabled" << ")";
            // Both kind and id must agree, as a track and a device could share an id. A tick also
            // sets matched, which the "Unavailable" entry below depends on.
            const bool ticked = settings.id.isNotEmpty() && settings.kind == kind && settings.id == d.id;
            matched = matched || ticked;
            // The id carries the position in the whole list, not in the section, so
            // selectMidiOutputTarget can use it as an index: the device at position 4 gets 314
            // even if it is the first device listed.
            menu.addItem (310 + (int)i, text, live, ticked);
        }
        return any;
    };
    const bool tracks = addKind (2, "Tracks");
    const bool devices = addKind (1, "MIDI devices");
    // The stored destination isn't in the list, so it is shown ticked but disabled. Otherwise the
    // menu would have no tick and hide what is set.
    if (settings.id.isNotEmpty() && !matched)
    {
        menu.addSeparator();
        menu.addItem (301, juce::String ("Unavailable") + ": " + (settings.name.isNotEmpty() ? settings.name : settings.id),
                      false, true);
    }
    if (!tracks && !devices)
    {
        menu.addSeparator();
        menu.addItem (301, "No destinations - add an instrument track or connect a MIDI device", false, false);
    }

    menu.addSeparator();
    // The channel can be chosen for a device (kind 1) but not for a track.
    const bool channelsOn = live && settings.kind == 1 && settings.id.isNotEmpty();
    juce::PopupMenu channels;
    for (int c = 1; c <= 16; ++c)
        channels.addItem (1000 + c, c == 10 ? juce::String ("10") + " (" + "Drums" + ")" : juce::String (c), channelsOn,
                          settings.channel == c);
    menu.addSubMenu (juce::String ("Channel") + ": " + juce::String (settings.channel), channels, channelsOn);
    return menu;
}

// Every id given here has its matching range in handleSettingsMenuResult. Ids start at 1 because a
// popup menu returns 0 when it is dismissed.
juce::PopupMenu BeatsEditorContainer::buildSettingsMenu() const
{
    juce::PopupMenu schemes;
    const char* const schemeNames[] = {"Colorful (category colors)", "Gradient (hue per track)",
                                       "Category hue (gradient per category)"};
    for (int i = 0; i < 3; ++i)
        schemes.addItem (i + 1, schemeNames[i], true, colourScheme == i);

    juce::PopupMenu tints;
    for (int i = 0; i < 6; ++i)
        tints.addItem (200 + i, juce::String (tintSteps[i]) + "%", true, rowTint == tintSteps[i]);

    juce::PopupMenu widths;
    for (int i = 0; i < 3; ++i)
        widths.addItem (10 + i, cellWidths[i].first, true, grid.getCellWidth() == cellWidths[i].second);

    juce::PopupMenu voices;
    for (int v = 1; v <= 16; ++v)
        voices.addItem (20 + v, juce::String (v), true, voicesPerDrum == v);

    juce::PopupMenu menu;
    menu.addSubMenu ("Color scheme", schemes);
    menu.addSubMenu ("Background color tint", tints);
    menu.addSubMenu ("Pattern width", widths);
    menu.addSubMenu ("Max voices per drum", voices);
    menu.addSeparator();
    menu.addSubMenu (juce::String ("MIDI output") + ": " + midiOutputLabel(), buildMidiOutputMenu());
    menu.addSeparator();
    menu.addItem (100, "Show drumkit folder");
    return menu;
}

void BeatsEditorContainer::showSettingsMenu()
{
    // The menu returns its result later, when the editor may be gone; hence the SafePointer.
    buildSettingsMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&settingsButton),
                                       [safe = juce::Component::SafePointer<BeatsEditorContainer> (this)] (int id)
                                       {
                                           if (safe != nullptr)
                                               safe->handleSettingsMenuResult (id);
                                       });
}

void BeatsEditorContainer::selectMidiOutputTarget (int index)
{
    if (index < 0 || (size_t)index >= midiDestinations.size())
        return;
    // A copy, so that d stays valid if the callback below replaces the destination list.
    const auto d = midiDestinations[(size_t)index];
    // The owner hears of a chosen device before the engine is pointed at it, which lets it act on
    // the device first.
    if (d.kind == 1 && d.id.isNotEmpty() && onMidiOutputDeviceChosen)
        onMidiOutputDeviceChosen (d.id, d.name);
    if (!engineLive())
        return;
    engine->setMidiOutTarget (d.kind, d.id, d.name);
    if (onKitEdited)
        onKitEdited (boundId);
}

// Maps an id back to its setting by range. A dismissed menu gives 0, which matches no branch.
void BeatsEditorContainer::handleSettingsMenuResult (int id)
{
    // The MIDI output belongs to the kit, so its changes are reported as kit edits and not written
    // to the preference file.
    const auto kitEdited = [this]
    {
        if (onKitEdited)
            onKitEdited (boundId);
    };
    if (id >= 1 && id <= 3)
        setColorScheme (id - 1);
    else if (id >= 10 && id <= 12)
        setCellWidth (cellWidths[id - 10].second);
    else if (id >= 21 && id <= 36)
    {
        // Id 28 means 8 voices. The choice is saved and reported even when there is no live engine
        // to take it.
        voicesPerDrum = id - 20;
        if (engineLive())
            engine->setMaxVoicesPerDrum (voicesPerDrum);
        reportEditorSettings();
    }
    else if (id >= 200 && id <= 205)
    {
        rowTint = BeatsEditorPrefs::snapRowTint (tintSteps[id - 200]);
        grid.setRowTint (rowTint);
        saveEditorPrefs(); // the tint is the editor's own, not the project's
    }
    else if (id == 300)
    {
        if (!engineLive())
            return;
        // An empty id is what the label and the menu read as "None".
        engine->setMidiOutTarget (0, {}, {});
        kitEdited();
    }
    else if (id >= 310 && id < 310 + maxMenuDestinations)
        selectMidiOutputTarget (id - 310);
    else if (id >= 1001 && id <= 1016)
    {
        if (!engineLive())
            return;
        if (engine->getMidiOutSettings().channel != id - 1000)
            engine->setMidiOutChannel (id - 1000);
        kitEdited();
    }
    else if (id == 100)
    {
        const auto folder = DrumkitLibrary::installedKitsFolder();
        if (folder.isDirectory())
            folder.revealToUser();
        else
            Virodad::ThemedDialog::showMessage ("Drumkit folder", "The drumkit folder could not be located.", this);
    }
}
