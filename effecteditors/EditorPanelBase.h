#pragma once

#include "effects/editors/EditorFamily.h"
#include "widgets/EditorControls.h"
#include "effecteditors/EditorVisualizer.h"

#include "widgets/InternalEffectComponent.h"
#include "widgets/PresetBar.h"
#include "widgets/RackSidebarComponent.h"

// What every built-in effect editor panel shares, for the audio base
// (InternalEffectComponent) and the MIDI base (InternalMidiEffectComponent):
// the family row, the sidebar, the controls, the optional visualizer, the
// frame and title, the collapsed strip, and the rules run after every change
// of state, mute or collapse. Message thread.
class EditorPanelParts
{
public:
    EditorPanelParts (ModulatableSlotComponent& panel, const char* typeId, bool midi);

    const EditorFamily::Row& row;
    EditorControls controls;
    RackSidebarComponent sidebar;
    EditorVisualizer* visualizer = nullptr;
    const bool midi;

    // Sidebar, then (expanded) the body below the header; collapsed hides the body.
    juce::Rectangle<int> layout (ModulatableSlotComponent& panel, bool collapsed);
    void paintFrame (juce::Graphics& g, const ModulatableSlotComponent& panel, juce::Colour accent, bool selected,
                     bool muted, bool collapsed) const;
    void applyRules (bool muted, bool collapsed);
    void attachVisualizer (juce::Component& panel, EditorVisualizer& v, int height);
    // The visualizer on top, the controls below it.
    void layoutBody (juce::Rectangle<int> body, int columns, int rowColumns);
    // An option button's reset action: the change, then the controls follow and
    // the state is reported as after a click.
    std::function<void()> resetAction (std::function<void()> change)
    {
        return [this, change = std::move (change)] {
            change();
            controls.pull();
            if (controls.onEdited)
                controls.onEdited();
        };
    }
    // The device preset bar, for editors that keep presets: the bar reads the
    // panel's state and hands a chosen preset to `load`; the panel lays it out.
    void addPresetBar (juce::Component& panel, std::function<juce::var()> state,
                       std::function<void (const juce::var& preset)> load);
    // Selects the panel state's "presetName" in the bar, if the panel has one.
    void syncPresetBar() const;
    static constexpr int headerHeight = 22, presetBarHeight = 22;
    int visualizerHeight = 0;
    // An editor whose picture needs a least height clears this when the panel is lower.
    bool visualizerHasRoom = true;
    std::unique_ptr<PresetBar> presetBar;
};

// The audio editors' base; Record is the effect's state record.
class AudioEditorPanel : public InternalEffectComponent
{
public:
    AudioEditorPanel (const char* typeId);

    juce::String getEffectTypeId() const override { return parts.row.typeId; }
    juce::String getDisplayName() const override { return parts.row.displayName; }
    int getPanelWidth() const override { return parts.row.width; }
    juce::var getDefaultState() const override { return EditorFamily::defaultState (parts.row.typeId, false); }
    RackSidebarComponent* getSlotSidebar() override { return &parts.sidebar; }

    EditorControls& getControls() noexcept { return parts.controls; }
    EditorControls* getEditorControls() override { return &parts.controls; }
    EditorVisualizer* getVisualizer() const noexcept { return parts.visualizer; }

    void resized() override;
    void paint (juce::Graphics&) override;

    // Runs the enable and visibility rules again.
    void refreshControlStates() override;

protected:
    // The body below the header; the default puts the visualizer on top and
    // the controls below it in `columns` columns.
    virtual void layoutBody (juce::Rectangle<int> body);
    // Targets into the visualizer after a state arrived or a control moved;
    // the base installs it as the panel's state-changed hook.
    virtual void pushTargets() {}
    // A knob shows another effective value (modulation): the picture follows;
    // the state stays as it is.
    virtual void showEffectiveValues() { pushTargets(); }
    // The panel's own components outside the control table follow the same
    // muted and collapsed rules here; runs after the table's rules.
    virtual void applyPanelRules() {}
    // The state key "enabled" follows the slot's mute in some editors.
    virtual bool mirrorsEnabled() const { return false; }
    // True when the stored "enabled" changed.
    virtual bool mirrorEnabled (bool enabled)
    {
        juce::ignoreUnused (enabled);
        return false;
    }
    // Tape and Vinyl report a mirrored "enabled" at once when it changed.
    virtual bool publishesMirroredEnabled() const { return false; }
    void updateEnabledStates() override;

    void setVisualizer (EditorVisualizer& v, int height);
    void afterStateRead();
    std::function<void()> resetAction (std::function<void()> change) { return parts.resetAction (std::move (change)); }
    // The sidebar's "Effect Mix" and "Effect Pan" knobs and their colours.
    void setupSidebarKnobs();

    // The device preset bar across the top of the body, for editors that keep presets.
    void addPresetBar (std::function<void (const juce::var& preset)> load);
    // A preset the bar loaded is in the record: controls follow, the owner hears it.
    void presetLoaded();
    // A reset through the bar's "Init" when the bar lists it (its load reports
    // the state); false leaves the reset to the editor's own defaults.
    bool resetToInitPreset()
    {
        auto* bar = parts.presetBar.get();
        if (bar == nullptr)
            return false;
        bar->loadSelectedPreset();
        return bar->selectPresetByName ("Init");
    }
    static constexpr int presetBarHeight = EditorPanelParts::presetBarHeight, presetBarGap = 4;
    // The preset bar's row; panels with more in it override.
    virtual void layoutPresetRow (juce::Rectangle<int> row);

    EditorPanelParts parts;
    int columns = 3, rowColumns = 1;

public:
    PresetBar* getPresetBar() const noexcept { return parts.presetBar.get(); }
};

// A panel holding its effect's state record: setState reads the state through
// the record's reader (defaults for missing keys, values clamped) and writes
// the controls without reporting; getState is the record written again.
template <typename Record, typename Panel> class RecordEditor : public Panel
{
public:
    using Panel::Panel;

    juce::var getState() const override { return record.toVar(); }
    void setState (const juce::var& state) override
    {
        record = Record::fromVar (state);
        this->afterStateRead();
    }
    const Record& getRecord() const noexcept { return record; }

protected:
    // A loaded preset becomes the record under the bar's selected name and is reported.
    void addRecordPresetBar()
    {
        this->addPresetBar ([this] (const juce::var& preset)
                            {
                                record = Record::fromVar (preset);
                                if (auto* bar = this->getPresetBar())
                                    record.presetName = bar->getSelectedPresetName();
                                this->presetLoaded();
                            });
    }

    Record record;
};

template <typename Record> class AudioRecordEditor : public RecordEditor<Record, AudioEditorPanel>
{
public:
    using RecordEditor<Record, AudioEditorPanel>::RecordEditor;

protected:
    bool mirrorEnabled (bool enabled) override
    {
        if constexpr (requires (Record r) { r.enabled; })
        {
            const bool changed = (bool) this->record.enabled != enabled;
            this->record.enabled = enabled;
            return changed;
        }
        return false;
    }

};

// The MIDI editors' base.
class MidiEditorPanel : public InternalMidiEffectComponent
{
public:
    explicit MidiEditorPanel (const char* typeId);

    juce::String getEffectTypeId() const override { return parts.row.typeId; }
    juce::String getDisplayName() const override { return parts.row.displayName; }
    int getPreferredWidth() const override { return parts.row.width; }
    juce::var getDefaultState() const override { return EditorFamily::defaultState (parts.row.typeId, true); }
    RackSidebarComponent* getSlotSidebar() { return &parts.sidebar; }

    EditorControls& getControls() noexcept { return parts.controls; }
    EditorControls* getEditorControls() override { return &parts.controls; }
    EditorVisualizer* getVisualizer() const noexcept { return parts.visualizer; }

    void resized() override;
    void paint (juce::Graphics&) override;
    void refreshControlStates() override;
    void resetToDefaults();
    PresetBar* getPresetBar() const noexcept { return parts.presetBar.get(); }

protected:
    // The device preset bar; the editor's layoutBody places it.
    void addPresetBar (std::function<void (const juce::var& preset)> load);
    void presetLoaded();
    virtual void layoutBody (juce::Rectangle<int> body);
    virtual void pushTargets() {}
    virtual void showEffectiveValues() { pushTargets(); }
    void updateEnabledStates() override;
    void layoutCollapsedHeader() override;
    void setVisualizer (EditorVisualizer& v, int height);
    void afterStateRead();
    std::function<void()> resetAction (std::function<void()> change) { return parts.resetAction (std::move (change)); }

    EditorPanelParts parts;
    int columns = 3, rowColumns = 1;
};

template <typename Record> class MidiRecordEditor : public RecordEditor<Record, MidiEditorPanel>
{
public:
    using RecordEditor<Record, MidiEditorPanel>::RecordEditor;
};
