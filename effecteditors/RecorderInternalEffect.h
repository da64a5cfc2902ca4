#pragma once

// The recorder's rack panel ("recorder"): play or pause, stop, record and
// loop, the record mode and length limit, the take handle, discard and the
// editing-tools toggle above an embedded sample editor that shows the take.
// It reaches its recorder only through the bound processor's alive flag,
// keeps its own copy of the state and publishes it whole; takes reach tracks
// through onSendTakeToTrack, onSendExcerptToTrack and the take handle's drag.
// The take clip the sample editor edits is the panel's own view of the
// recorder's take: its edits are pulled into the state and published.
// Message thread.

#include "effecteditors/EffectResizeHandle.h"
#include "effecteditors/RecorderPanelStatus.h"
#include "effecteditors/RecorderTakeGrip.h"
#include "editors/sample/SampleEditorContainer.h"
#include "effects/recorder/RecorderEffectProcessor.h"
#include "engine/TrackContent.h"
#include "widgets/InternalEffectComponent.h"
#include "widgets/RackCompactButton.h"
#include "widgets/SharpIconButton.h"
#include "widgets/ThemedComboBox.h"
#include "widgets/UiFrameClock.h"

#include <array>
#include <functional>

class RecorderInternalEffect : public InternalEffectComponent,
                               public juce::DragAndDropContainer,
                               private Virodad::UiClockedTimer
{
public:
    static constexpr int baseWidth = 684, panelHeight = 320;
    using TakeGrip = RecorderTakeGrip;

    struct LengthChoice
    {
        int seconds;
        const char* label;
    };
    static const std::array<LengthChoice, 10>& lengthChoices();

    RecorderInternalEffect();
    ~RecorderInternalEffect() override;

    juce::String getEffectTypeId() const override { return "recorder"; }
    juce::String getDisplayName() const override { return "Recorder"; }
    int getPanelWidth() const override { return getPreferredWidth(); }
    int getPreferredWidth() const noexcept { return baseWidth + juce::jlimit (0, 900, state.extraWidth); }
    juce::var getState() const override { return state.toVar(); }
    juce::var getDefaultState() const override { return RecorderState().toVar(); }
    void setState (const juce::var& json) override;
    void setTempo (double bpm) override;

    void bindProcessor (RecorderEffectProcessor* processor);
    // A detail view hands its live processor: the recorder when it is one, else none.
    void takeLiveProcessor (InternalEffectProcessor* live) override
    {
        bindProcessor (dynamic_cast<RecorderEffectProcessor*> (live));
    }
    void timerCallback() override;
    void refreshStatus();

    std::function<void()> onSendTakeToTrack, onSendExcerptToTrack;
    std::function<juce::String()> trackNameProvider;

    // The controls, for the rack's layout and tests.
    RackCompactButton& getPlayButton() noexcept { return playButton; }
    RackCompactButton& getStopButton() noexcept { return stopButton; }
    RackCompactButton& getRecordButton() noexcept { return recordButton; }
    RackCompactButton& getLoopButton() noexcept { return loopButton; }
    juce::Button& getDiscardButton() noexcept { return discardButton; }
    juce::Button& getToolsButton() noexcept { return toolsButton; }
    juce::ComboBox& getModeBox() noexcept { return modeBox; }
    juce::ComboBox& getLengthBox() noexcept { return lengthBox; }
    TakeGrip& getTakeGrip() noexcept { return takeGrip; }
    Virodad::SampleEditorContainer& getSampleEditor() noexcept { return sampleEditor; }
    const RecorderState& getStateCopy() const noexcept { return state; }
    const RecorderPanelLook& getLook() const noexcept { return look; }
    // Kept for tests: they check the tools toggle.
    bool areToolsShown() const noexcept { return toolsShown; }
    void setExtraWidth (int width);
    // Collapsed hides every child; expanded shows the row and the take view,
    // the tools where they are shown and fit, the resize grip outside the
    // detail view. Runs at the end of every layout pass.
    void refreshControlStates() override;
    // The sample editor asked for its tools: shown as the tools toggle shows them.
    void toolsRequested();

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

protected:
    void updateEnabledStates() override;
    void layoutFlagChanged() override;

private:
    RecorderEffectProcessor* bound() const noexcept;
    void wireEditor();
    void syncCombosFromState();
    void copyProcessorState();
    void refreshTakeView();
    void pullTakeEdits();
    void takeAdopted();
    void showTools (bool shown);
    void applyEditorBackground();
    juce::String takeName() const { return state.name.isNotEmpty() ? state.name : juce::String ("Take"); }

    void playClicked();
    void stopClicked();
    void recordClicked();
    void discardClicked();
    void takeGripClicked();

    RecorderState state;
    RecorderEffectProcessor* lastBound = nullptr;
    TrackContent takeClip; // the panel's view of the take, shown by the sample editor

    RackCompactButton playButton, stopButton, recordButton, loopButton;
    Virodad::ThemedControls::ComboBox modeBox, lengthBox;
    TakeGrip takeGrip;
    Virodad::SharpIconButton discardButton, toolsButton;
    juce::Image toolsImage;
    Virodad::SampleEditorContainer sampleEditor;
    Virodad::EffectResizeHandle resizeHandle;

    bool toolsShown = false, toolsFit = false, armedShown = false, pauseShown = false;
    int seenGeneration = -1, seenPublication = 0;
    double fallbackTempo = 120.0;
    juce::Image playImage, pauseImage, recOff, recOn;
    RecorderPanelLook look;
};
