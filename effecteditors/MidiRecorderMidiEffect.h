#pragma once

// The MIDI recorder's rack panel: play or pause, stop, record and loop, the
// record mode and time limit, the file menu, the new piano-roll track and
// discard buttons, and the note view with the take and the live capture.
// It drives its bound processor directly (through the processor's own
// message-thread operations and its alive flag), keeps its own copy of the
// state and reports it whole through onStateChanged; file work and track
// creation leave through three callbacks. Message thread.

#include "effecteditors/EffectResizeHandle.h"
#include "effecteditors/MidiRecorderNoteView.h"
#include "effects/midirecorder/MidiRecorderMidiProcessor.h"
#include "widgets/ModulatableSlotComponent.h"
#include "widgets/RackCompactButton.h"
#include "widgets/SharpIconButton.h"
#include "widgets/ThemedButtons.h"
#include "widgets/ThemedComboBox.h"
#include "widgets/UiFrameClock.h"

#include <atomic>
#include <functional>
#include <memory>

class MidiRecorderMidiEffect : public InternalMidiEffectComponent, private Virodad::UiClockedTimer
{
public:
    static constexpr int baseWidth = 420, panelHeight = 320;
    static constexpr juce::uint32 slotColour = 0xFF5B8DEF;

    struct MaxLengthChoice
    {
        int id;
        const char* label;
        int seconds;
    };
    static const std::array<MaxLengthChoice, 10>& maxLengthChoices();

    MidiRecorderMidiEffect();
    ~MidiRecorderMidiEffect() override;

    juce::String getEffectTypeId() const override { return "midi_recorder"; }
    juce::String getDisplayName() const override { return "MIDI Recorder"; }
    int getPreferredWidth() const noexcept override { return baseWidth + juce::jlimit (0, 900, state.extraWidth); }
    juce::var getState() const override { return state.toVar(); }
    juce::var getDefaultState() const override { return MidiRecorderMidiState().toVar(); }
    void setState (const juce::var& json) override;

    void setProcessor (MidiRecorderMidiProcessor* processor);
    // The track colour (ARGB) the note view draws the take in.
    void setNoteColour (juce::uint32 argb) { noteView.setNoteColour (argb); }
    void refreshFromProcessor();
    void timerCallback() override;

    std::function<void()> onOpenTake, onSaveTake, onSendTakeToTrack;

    // The file menu as it would open: (id, text, enabled).
    struct MenuRow
    {
        int id;
        juce::String text;
        bool enabled;
    };
    std::vector<MenuRow> fileMenuRows() const;
    void chooseFileMenuItem (int id);
    void setExtraWidth (int width);

    RackCompactButton& getRecordButton() noexcept { return recordButton; }
    RackCompactButton& getPlayButton() noexcept { return playButton; }
    RackCompactButton& getStopButton() noexcept { return stopButton; }
    RackCompactButton& getLoopButton() noexcept { return loopButton; }
    juce::Button& getFileButton() noexcept { return fileButton; }
    juce::Button& getPianoRollButton() noexcept { return pianoRollButton; }
    juce::Button& getDiscardButton() noexcept { return discardButton; }
    juce::ComboBox& getModeBox() noexcept { return modeBox; }
    juce::ComboBox& getLimitBox() noexcept { return limitBox; }
    MidiRecorderNoteView& getNoteView() noexcept { return noteView; }
    const MidiRecorderMidiState& getStateCopy() const noexcept { return state; }

    static juce::String formatElapsed (double seconds);
    static juce::String formatLimit (int seconds);

    void paint (juce::Graphics&) override;
    void resized() override;
    // The ten controls are shown unless the slot is collapsed.
    void refreshControlStates() override;

protected:
    void updateEnabledStates() override { noteView.setFaded (isSlotMuted()); }

private:
    MidiRecorderMidiProcessor* bound() const noexcept;
    void copyProcessorState();
    void notifyStateChanged();
    void syncControlsFromState();
    void updateStatusTexts();
    void layoutControls (juce::Rectangle<int> area);
    void setControlsVisible (bool shown);
    void showFileMenu();
    void recordClicked();
    void playClicked();
    void stopClicked();
    void discardClicked();

    MidiRecorderMidiState state;
    MidiRecorderMidiProcessor* processor = nullptr;
    std::shared_ptr<std::atomic<bool>> processorAlive;
    int cachedTakeRevision = -2, cachedViewRevision = -2;
    double nextPreviewMs = 0.0;

    // The transport row: the rack's compact buttons, icons without text.
    RackCompactButton recordButton, playButton, stopButton, loopButton;
    Virodad::ThemedControls::ComboBox modeBox, limitBox;
    Virodad::ThemedControls::MenuIconButton fileButton;
    Virodad::SharpIconButton pianoRollButton, discardButton;
    MidiRecorderNoteView noteView;
    Virodad::EffectResizeHandle resizeHandle;
    juce::Image recOff, recOn, playImage, pauseImage;
};
