#pragma once

// The header at the left end of one arrangement row (or the master row): the
// colour strip, kind icon or custom icon, name, the M S R L FX A switches,
// volume and pan knobs and a two-channel meter. It never touches the store
// or the engine: every gesture leaves through a callback member, which the
// arrangement panel turns into an intent; state comes back through the
// setters and the public members. Message thread only.

#include "arrangement/headers/StripMeterState.h"
#include "arrangement/headers/TrackHeaderMenu.h"
#include "arrangement/headers/TrackAutomationOptions.h"
#include "arrangement/presenter/ArrangementModes.h"
#include "widgets/GlyphButtons.h"
#include "widgets/MappedKnob.h"
#include "widgets/MixerStyleButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <set>
#include <vector>

class TrackInfoComponent : public juce::Component
{
public:
    TrackInfoComponent (int trackIndex, bool isMaster);
    ~TrackInfoComponent() override;

    // Written directly by the panel, which repaints.
    juce::Colour trackColour;
    bool selected = false;
    bool hasSelectedClip = false;

    std::set<juce::String> automationLaneIds, visibleTrackLaneIds, visibleClipLaneIds;

    // Callbacks (empty ones turn their gesture into nothing).
    std::function<void (int, bool)> onSoloChanged, onMuteChanged, onMonitorChanged;
    std::function<void (int, bool, juce::ModifierKeys)> onArmToggled;
    std::function<void (int, juce::Rectangle<int>)> onShowMidiInputMenu, onShowAudioInputMenu;
    std::function<void (int, const juce::String&)> onIconChosen, onIconChanged;
    std::function<void (int, float)> onVolumeChanged, onPanChanged;
    std::function<void (int)> onVolumeGestureStart, onVolumeGestureEnd, onPanGestureStart, onPanGestureEnd;
    std::function<void (int, juce::Rectangle<int>)> onShowSurroundPanner;
    std::function<void (int, juce::ModifierKeys)> onSelect;
    std::function<void (int)> onOpenRack, onNameClicked;
    std::function<void (int, juce::Rectangle<int>)> onColourStripClicked;
    std::function<void (int, const juce::String&)> onRenamed;
    std::function<void (int, int)> onReorder;
    std::function<int (int)> dropIndexForY;
    std::function<void (int, bool)> onSetCollapsed;
    // The automation picker of the A button and its one-item hide-all pop-up.
    std::function<std::vector<Virodad::AutomatableParam> (int)> getAutomatableParams;
    std::function<void (int)> onAddMidiCcAutomation;
    std::function<void (int, bool)> onSetAutomationLanesVisible;
    std::function<void (int, const juce::String&)> onShowTrackAutomationLane, onShowClipAutomationLane;
    std::vector<Virodad::TrackAutomationOption> automationOptions() const;
    void showAutomationMenu();
    void showHideAllAutomationPopup();
    void handleAutomationChoice (const Virodad::TrackAutomationOption& chosen);
    std::function<void (int, juce::Point<int>)> onShowContextMenu;
    std::function<void (Virodad::StripMeterMode)> onStripMeterModeChanged;
    // The context menu's services (empty ones leave their items out or do nothing).
    std::function<void (int, juce::Rectangle<int>)> onReplaceInstrument, onChooseModulatorSource,
        onChangeSelectedTracksColour, onSaveTrackPreset;
    std::function<void (int, const juce::File&)> onLoadTrackPreset;
    std::function<void (int)> onDeleteTrack, onDuplicateTrack;
    std::function<void()> onDeleteSelectedTracks, onToggleCollapseAll;
    std::function<int()> getSelectedTrackCount, getTrackPresetCount;
    std::function<bool()> areAllTracksCollapsed;
    std::function<void (int, int)> onLatencyCommand; // 0 reset, 1 ms, 2 samples, 3 MIDI playback offset
    std::function<void (const std::vector<int>&)> onFreezeTracks, onUnfreezeTracks;
    std::function<bool (int)> isTrackFrozen, supportsModulatorSource;
    std::function<std::vector<int>()> getSelectedTrackIndices;

    // The icon picker: a call-out of the custom icons pointing at the icon;
    // a choice shows at once and goes to onIconChosen (else onIconChanged).
    void showIconPicker();
    void handleIconChosen (const juce::String& fileName);
    const juce::String& getIconName() const noexcept { return iconName; }

    // The track-preset picker of "Load preset..." pointing at a screen area; a
    // choice made while the header exists goes to onLoadTrackPreset.
    void showTrackPresetPicker (juce::Rectangle<int> screenAnchor);

    // The meter column's mode menu (Peak, Peak + RMS, VU) at a screen position.
    void showStripMeterModePopup (juce::Point<int> screenPosition);

    // The row's context menu at a screen position; answered through the callbacks above.
    void showContextMenu (juce::Point<int> screenPosition);
    void handleContextMenuChoice (int chosenId, juce::Point<int> screenPosition, bool multi,
                                  const std::vector<int>& affected,
                                  const std::vector<Virodad::TrackHeaderMenu::Item>& items);

    // Setters; each repaints what it changes.
    void setTrackIndex (int index);
    void setTrackKind (int kind);
    void setCollapsed (bool shouldCollapse);
    void setArmed (bool shouldBeArmed);
    void setMonitoring (bool shouldMonitor);
    void refreshMonitorButton();
    void setHasEffects (bool hasFx);
    void setDimmed (bool shouldDim);
    void setFreezeState (int state);
    void setIconName (const juce::String& fileName);
    void setStripMeterMode (int mode);
    Virodad::StripMeterMode getStripMeterMode() const noexcept { return meterMode; }
    void setSurroundPannerAvailable (bool available);
    void setTrackName (const juce::String& name);
    void setMuteSolo (bool muted, bool soloed);
    void setVolumePan (float gain, float pan);
    void refreshAutomationButton();
    // What the owner shows under the row; recorded, the A button follows the second.
    void setShownAutomationParameter (const juce::String& parameterId);
    void setHasShownAutomationLanes (bool hasLanes);
    const juce::String& getShownAutomationParameter() const noexcept { return shownAutomationParameter; }
    bool getHasShownAutomationLanes() const noexcept { return hasShownAutomationLanes; }
    // Linear values from the meter clock; repaints only the meter column when it changed.
    void updateMeter (float peakL, float peakR, float rmsL, float rmsR, float vuL, float vuR);
    void setLiveVolume (float gain); // negative hides the marker
    void setLivePan (float pan);     // below -1.5 hides the marker
    bool isOverKnob (juce::Point<int> p) const;

    int getTrackIndex() const noexcept { return trackIndex; }
    int getTrackKind() const noexcept { return trackKind; }
    bool isArmed() const noexcept { return armed; }
    int getFreezeState() const noexcept { return freezeState; }
    bool isCollapsed() const noexcept { return collapsed; }
    int getMeterRepaintCount() const noexcept { return meterRepaints; }
    int getLayoutCount() const noexcept { return layouts; }
    juce::Rectangle<int> getIconBounds() const noexcept { return iconBounds; }
    double getLiveVolumePosition() const noexcept { return liveVolumePosition; }
    double getLivePanPosition() const noexcept { return livePanPosition; }
    juce::Rectangle<int> meterArea() const;

    // Children, public for the panel's refresh and for tests.
    juce::Label nameLabel;
    ClaimableButton<MixerStyleButton> muteButton, soloButton;
    ClaimableButton<Virodad::RecordArmButton> armButton;
    ClaimableButton<MixerStyleButton> monitorButton, fxButton, automationButton;
    MappedKnob volumeKnob, panKnob;

    static inline bool rowDragActive = false;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

private:
    // A right press on R opens the track's input menu: MIDI inputs for
    // instrument and drums tracks, audio inputs for audio tracks.
    class ArmBtnListener : public juce::MouseListener
    {
    public:
        explicit ArmBtnListener (TrackInfoComponent& h) : header (&h) {}
        void mouseDown (const juce::MouseEvent& e) override;

    private:
        TrackInfoComponent* header;
    };

    void applyThemeColours();
    void updateControllerTargetIds();
    void layOutExpanded();
    void layOutCollapsed();
    bool claimModifierPress (const juce::MouseEvent& e);

    int trackIndex;
    const bool isMaster;
    int trackKind = 0;
    bool dimmed = false, collapsed = false, hasEffects = false, armed = false, monitoring = false;
    bool surroundPannerAvailable = false;
    int freezeState = 0;
    juce::String shownAutomationParameter{"volume"};
    bool hasShownAutomationLanes = false;
    ArmBtnListener armBtnListener{*this};
    juce::String iconName;
    juce::Rectangle<int> iconBounds;
    Virodad::StripMeterState stripMeter;
    Virodad::StripMeterMode meterMode = Virodad::StripMeterMode::peak;
    int meterRepaints = 0, layouts = 0;
    double liveVolumePosition = -1.0, livePanPosition = -1.0;
    int dragStartY = 0;
    bool dragging = false;
    int dropIndex = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackInfoComponent)
};
