#pragma once

#include "instrumentpanels/orchestra/OrchestraSfzLibrary.h"
#include "instrumentpanels/orchestra/PianoKeyboardView.h"
#include "instruments/OrchestraInstrument.h"
#include "widgets/InstrumentPanelBase.h"
#include "widgets/MappedKnob.h"
#include "widgets/ThemedButtons.h"
#include "widgets/VerticalDbVolumeSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <set>

// One layer's row of the orchestra panel; it owns its components.
struct OrchestraRow
{
    juce::Label channel, name;
    Virodad::ThemedControls::Button choose{juce::String::fromUTF8 ("\xe2\x96\xbe")};
    MappedKnob volume, pan;
    juce::ImageButton play;
    juce::Label status;
    juce::Rectangle<int> light, bounds;
    float activity = 0.0f;
};

// The orchestra's rack panel: sixteen layers (channel, SFZ chooser, volume,
// pan, random preview note, status, activity light), the selected layer's
// keyboard, a settings menu and the master fader. Edits go into the engine's
// state and are reported once each. Message thread only; the 10 Hz clock
// runs from construction on, with an engine or without one.
class OrchestraPanel : public Virodad::RackHostedInstrumentPanel<OrchestraInstrument>
{
public:
    static constexpr int panelWidth = 700;
    static constexpr int layers = OrchestraInstrument::numSlots;

    OrchestraPanel();
    ~OrchestraPanel() override;

    // Stars of the SFZ chooser, answered by the owner.
    std::function<std::set<juce::String>()> getStarredKeys;
    std::function<void (const juce::String&)> onStarToggled;
    std::function<bool()> getStarFilter;
    std::function<void (bool)> onStarFilterChanged;
    void setSfzStarHandlers (SfzStarHandlers handlers) override
    {
        getStarredKeys = std::move (handlers.starredKeys);
        onStarToggled = std::move (handlers.toggleStar);
        getStarFilter = std::move (handlers.starredOnly);
        onStarFilterChanged = std::move (handlers.setStarredOnly);
    }

    void selectRow (int layer);
    int getSelectedRow() const noexcept { return selectedRow; }
    void refreshFromEngine() override;
    void refreshRowName (int layer);
    void refreshKeyboardMapping();
    // The library again (every chooser opening rescans), into this panel's list.
    void refreshSfzList (bool rescan);
    std::vector<SfzSelectorComponent::Entry> buildSfzPopupEntries() const;
    void showSfzPopup (int layer);
    void chooseSfzForLayer (int layer, const juce::String& path);
    void playRandomNote (int layer);
    void showSettingsMenu();

    void resized() override;
    void paint (juce::Graphics&) override;

    OrchestraRow& getRow (int layer) { return *rows[(size_t)layer]; }
    PianoKeyboardView keyboard;
    VerticalDbVolumeSlider masterSlider;
    juce::Label masterLabel;
    juce::ImageButton settingsButton;
    void tick() { tickNow(); }

    // The choose buttons' look: the shared down chevron instead of text. One
    // function-local instance serves all rows.
    class ArrowButtonLF : public Virodad::ThemedControls::InstrumentButtonLF
    {
    public:
        void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;
        static ArrowButtonLF& instance();
    };

private:
    class RowContainer : public juce::Component
    {
    public:
        explicit RowContainer (OrchestraPanel& p) : panel (p) {}
        void paint (juce::Graphics&) override;
        void mouseDown (const juce::MouseEvent&) override;
        OrchestraPanel& panel;
    };

    void onEngineBound (OrchestraInstrument* engine) override;
    void onEngineTick (OrchestraInstrument& engine) override;
    // Without an engine the clock runs on: the knobs drop what the engine
    // modulated and the rows' lights fade out.
    void onEngineLost() override;
    // One tick of a row's light without a new note; true when it changed.
    static bool fadeActivity (OrchestraRow& row) noexcept;
    void editLayer (int layer, const juce::String& key, const juce::var& value);
    juce::var layerValue (int layer, const juce::String& key) const;

    std::array<std::unique_ptr<OrchestraRow>, layers> rows;
    std::vector<Virodad::SfzLibraryEntry> sfzList;
    // The library snapshot sfzList was copied from, and the chooser built from
    // it while that is open: a rescan landing meanwhile refreshes it.
    std::shared_ptr<const std::vector<Virodad::SfzLibraryEntry>> sfzListSource;
    juce::Component::SafePointer<SfzSelectorComponent> openChooser;
    void followLibraryRescan();
    juce::Label headerCh, headerInstrument, headerVol, headerPan;
    juce::Viewport viewport;
    RowContainer container{*this};
    int selectedRow = 0, lastSelectedRow = -1, contentWidth = 0;
    juce::String lastSelectedPath;
    bool lastSelectedFound = false, refreshing = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (OrchestraPanel)
};
