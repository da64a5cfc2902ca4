#pragma once

// The MIDI router's rack panel: the message-kind filter, the note range
// (picked with the note picker) and the outputs, one row each (on/off,
// destination, channel, remove). Every edit reports the whole state through
// onStateChanged; state from outside never reports back. Menus, the note
// picker's commit and the deferred row rebuild hold a weak reference to the
// panel. Message thread.

#include "Common/MidiRouterState.h"
#include "widgets/ModulatableSlotComponent.h"
#include "widgets/NoteNaming.h"
#include "widgets/ThemedButtons.h"

#include <memory>
#include <utility>
#include <vector>

class MidiRouterMidiEffect : public InternalMidiEffectComponent
{
public:
    using Target = std::pair<juce::String, juce::String>; // id, name

    struct OutputRow
    {
        Virodad::ThemedControls::Checkbox enabledToggle;
        juce::ComboBox destinationBox, channelBox;
        juce::ImageButton removeButton;
    };

    MidiRouterMidiEffect();
    ~MidiRouterMidiEffect() override;

    juce::String getEffectTypeId() const override { return "midi_router"; }
    juce::String getDisplayName() const override { return "MIDI Router"; }
    int getPreferredWidth() const override { return 335; }
    juce::var getState() const override { return state.toVar(); }
    void setState (const juce::var& json) override;
    juce::var getDefaultState() const override;

    void setAvailableTargets (std::vector<Target> tracks, std::vector<Target> devices);
    juce::String describeMessageFilter() const;
    const MidiRouterState& getRouterState() const noexcept { return state; }

    // The menus as they would open: (item id, text, enabled) rows; ids 0 are headers.
    struct MenuRow
    {
        int id = 0;
        juce::String text;
        bool enabled = true;
    };
    std::vector<MenuRow> addOutputMenuRows() const;
    void chooseAddOutputItem (int id);
    void toggleMessageKind (int kind);
    void setAllMessageKinds (bool on);
    // The note picker's commit for the low (true) or high bound.
    void commitNoteBound (bool low, int note);
    void applyDestinationChoice (int row);
    void applyChannelChoice (int row);
    void applyEnabledToggle (int row);
    void removeOutput (int row);

    OutputRow* getRow (int row) { return row >= 0 && row < (int) rows.size() ? rows[(size_t) row].get() : nullptr; }
    int getRowCount() const noexcept { return (int) rows.size(); }
    int getRowBuildCount() const noexcept { return rowBuildCount; }
    juce::TextButton& getFilterButton() noexcept { return filterButton; }
    juce::TextButton& getLowNoteButton() noexcept { return lowNoteButton; }
    juce::TextButton& getHighNoteButton() noexcept { return highNoteButton; }

    void paint (juce::Graphics&) override;
    void resized() override;

protected:
    void updateEnabledStates() override;

private:
    static constexpr int kindCount = 8;
    bool* kindFlag (int kind);
    void showAddOutputMenu();
    void showFilterMenu();
    void showNoteRangePicker (bool low);
    void addOutput (int type, const juce::String& id, const juce::String& name);
    juce::String targetDisplayName (int type, const juce::String& id) const;
    // One output's controls, added to the panel and wired to that row.
    std::unique_ptr<OutputRow> createRow (int index);
    void rebuildRows();
    void refreshRows();
    void refreshRow (int row);
    // The item of a row's target box that shows the row's current target; 0 for none.
    int findTargetItemId (int row) const;
    void updateNoteRangeButtons();
    void notifyStateChanged();

    MidiRouterState state;
    juce::TextButton addOutputButton{"+ Output"};
    Virodad::ThemedControls::MenuButton filterButton;
    juce::TextButton lowNoteButton, highNoteButton;
    std::vector<Target> trackTargets, deviceTargets;
    std::vector<std::unique_ptr<OutputRow>> rows;
    bool suppressUpdates = false;
    int rowBuildCount = 0;
    Virodad::NoteNaming::ScopedSubscription noteNamingSubscription;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiRouterMidiEffect)
};
