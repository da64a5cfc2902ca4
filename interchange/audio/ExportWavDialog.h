#pragma once

#include "interchange/audio/AudioExportJob.h"
#include "widgets/ThemedButtons.h"
#include "widgets/ThemedComboBox.h"
#include "widgets/UiFrameClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

class HostAudioProcessor;

// The "Export Audio" panel: what (master mix, stems), which range, format,
// channels, rate, dither and real-time rendering; it runs the export thread,
// shows its progress on a 30 Hz tick and hands the outcome to onComplete.
// Message thread; only the progress fraction is shared with the thread.
class ExportWavDialog : public juce::Component, private Virodad::UiClockedTimer
{
public:
    using ExportSettings = Virodad::AudioExportSettings;
    using ExportThread = Virodad::AudioExportThread;

    // The ticked boxes of the tracks offered for stems, two columns of 24-pixel rows.
    class TrackSelectionContent : public juce::Component
    {
    public:
        void paint (juce::Graphics&) override;
        void resized() override;

        juce::OwnedArray<Virodad::ThemedControls::Checkbox> boxes;
        std::vector<int> trackIndices; // engine track index of each box
    };

    ExportWavDialog (HostAudioProcessor& engine, const juce::File& initialOutputFile, int preselectedTrack,
                     std::function<juce::String (int)> trackNameProvider);
    ~ExportWavDialog() override;

    void updateOutputDescription();
    int preferredHeight() const;
    void startExport();
    void browseForOutput();
    void launchExportThread (const juce::File& outputFile, int formatIndex);
    void timerCallback() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    std::function<void (bool succeeded, const juce::String& message, const juce::StringArray& files)> onComplete;
    std::function<void()> onExportStarted;
    std::function<void (const juce::File&)> onUploadCloudPreview;
    // The output chooser's pattern for an extension, from the program's
    // rendered-audio export formats; unset: the chosen format's extension alone.
    std::function<juce::String (const juce::String& extension)> outputFilePatternFor;
    // The pattern the output chooser opens with for the chosen format.
    juce::String outputChooserPattern() const;
    bool cloudPreviewAvailable = false;

    HostAudioProcessor& engine;
    std::function<juce::String (int)> trackNameProvider;
    ExportSettings settings;
    juce::File defaultFolder;
    int preselectedTrack = -1;
    bool hasSelection = false;
    bool exporting = false;
    bool cancelRequested = false;
    double totalSeconds = 0.0;
    // Written by the export thread, read by the tick; kept alive by whichever side ends last.
    std::shared_ptr<std::atomic<double>> progress = std::make_shared<std::atomic<double>> (0.0);
    double progressValue = 0.0;

    juce::Label outputLabel{{}, "Output file:"};
    juce::TextEditor pathEditor;
    Virodad::ThemedControls::Button browseButton{"Browse..."};
    juce::Label exportLabel{{}, "Export:"};
    Virodad::ThemedControls::Checkbox masterMixButton{"Master mix (one file)"};
    Virodad::ThemedControls::Checkbox separateTracksButton{"Individual tracks (stems)"};
    juce::Label stemsNoteLabel{{}, "Each selected track is written as <baseName>_<TrackName>.<ext>."};
    Virodad::ThemedControls::Checkbox stemsSubfolderButton{"Put stems in a subfolder"};
    juce::Label rangeLabel{{}, "Range:"};
    Virodad::ThemedControls::Checkbox completeSongButton{"Complete song"};
    Virodad::ThemedControls::Checkbox selectionButton{"Song selection"};
    juce::Label tracksLabel{{}, "Tracks to export:"};
    Virodad::ThemedControls::Button selectAllButton{"All"};
    Virodad::ThemedControls::Button selectNoneButton{"None"};
    juce::Viewport trackViewport;
    TrackSelectionContent trackList;
    juce::Label bitDepthLabel{{}, "Wave bit depth:"};
    Virodad::ThemedControls::ComboBox bitDepthBox;
    Virodad::ThemedControls::Checkbox ditherButton{"Dither (16/24-bit)"};
    Virodad::ThemedControls::Checkbox realtimeButton{"Render at real-time speed (1x)"};
    juce::Label mp3BitrateLabel{{}, "MP3 bitrate:"};
    Virodad::ThemedControls::ComboBox mp3BitrateBox;
    Virodad::ThemedControls::Checkbox cloudPreviewButton{"Save this audio as the cloud project preview"};
    juce::Label formatLabel{{}, "Format:"};
    Virodad::ThemedControls::ComboBox formatBox;
    juce::Label channelsLabel{{}, "Channels:"};
    Virodad::ThemedControls::ComboBox foldBox;
    juce::Label descriptionLabel;
    juce::Label sampleRateLabel{{}, "Sample rate:"};
    Virodad::ThemedControls::ComboBox sampleRateBox;
    juce::Label progressLabel{{}, "Progress:"};
    juce::ProgressBar progressBar{progressValue};
    juce::Label timeLabel{{}, "0.0s / 0.0s rendered"};
    juce::TextButton renderButton, cancelButton;

    std::unique_ptr<ExportThread> exportThread;
    std::unique_ptr<juce::FileChooser> fileChooser;

private:
    void buildControls (const juce::File& initialOutputFile);
    void populateTrackList();
    void updateStemControls();
    void updateRenderEnabled();
    void onFormatChanged();
    void cancelPressed();
    void finishExport();
    int formatIndex() const;
    juce::File resolvedOutputFile() const;
    int trackListHeight() const;
};
