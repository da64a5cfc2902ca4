#pragma once

// The sample preview panel below the browser's tree, with its waveform
// decode and cache. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace Virodad::BrowserPanelHelpers
{
// One decoded file's waveform: 512 peaks per lane and its facts.
struct CachedWaveform
{
    juce::int64 fileSize = 0;
    juce::Time modificationTime;
    std::vector<float> peaksLeft, peaksRight;
    bool isStereo = false;
    double durationSeconds = 0.0;
    juce::String infoText;
    juce::int64 lastUse = 0;
};

// Null for what no format reads, or when `cancelled` says so between blocks.
std::shared_ptr<CachedWaveform> decodeWaveformPeaks (const juce::File& file, const std::function<bool()>& cancelled);
// "Stereo | 48.0 kHz | 24-bit | 5.07 MB".
juce::String waveformInfoText (int numChannels, double sampleRate, int bitsPerSample, juce::int64 bytes);
} // namespace Virodad::BrowserPanelHelpers

namespace Virodad::Browser
{
// The strip that shows the sample last clicked: its name, a one- or
// two-lane peak waveform, the file's facts, a play button, the preview's
// playhead and a cloud download's state. It plays nothing itself.
//
// Hand-off: peaks are decoded on `decodePool`'s one worker into a record of
// its own, handed over by shared pointer in a callAsync message. Retire rule:
// a result whose generation is no longer current, or whose file is no longer
// shown, or that finds the panel gone, is dropped.
class SamplePreviewPanel : public juce::Component
{
public:
    SamplePreviewPanel();
    ~SamplePreviewPanel() override;

    static constexpr int peakCount = 512, maxCachedFiles = 64;

    void showFile (const juce::File& file, const juce::String& displayName);
    void showError (const juce::String& title, const juce::String& error);
    void showStatus (const juce::String& status) { showError (status, {}); }
    // A cloud sample on its way: its title, and the key it is fetched under.
    void showDownloading (const juce::String& title, const juce::String& cloudKey);
    const juce::String& getPendingCloudKey() const noexcept { return pendingCloudKey; }
    void clear();
    // The fetch's progress 0..1; -1 ends the download display.
    void setDownloadProgress (float progress);
    float getDownloadProgress() const noexcept { return downloadProgress; }
    void setPlayheadSeconds (double seconds);
    void clearPlayhead() { setPlayheadSeconds (-1.0); }
    double getPlayheadFraction() const noexcept { return playheadFraction; }
    void setPlaying (bool on);
    bool isPlaying() const noexcept { return playing; }
    void setLooping (bool on);
    bool isLooping() const noexcept { return looping; }
    void setButtonImages (const juce::Image& play, const juce::Image& stop);
    void setLoopImage (const juce::Image& image);

    const juce::File& getFile() const noexcept { return currentFile; }
    double getLengthSeconds() const noexcept { return durationSeconds; }
    juce::String getTitle() const { return titleLabel.getText(); }
    juce::String getInfoText() const { return infoLabel.getText(); }
    const juce::String& getErrorText() const noexcept { return errorText; }
    const std::vector<float>& getPeaksLeft() const noexcept { return peaksLeft; }
    const std::vector<float>& getPeaksRight() const noexcept { return peaksRight; }
    // Kept for tests: they check a stereo file draws two lanes.
    bool showsStereo() const noexcept { return isStereo; }
    size_t getCachedFileCount() const noexcept { return cache.size(); }
    int getPreferredHeight() const noexcept { return 165; }
    juce::Rectangle<int> getWaveformArea() const;

    std::function<void (double seconds)> onSeek;
    std::function<void()> onPlay, onStop;
    // The loop button asks for the other state; the owner decides and calls setLooping.
    std::function<void (bool looping)> onLoopToggled;

    juce::Label titleLabel, infoLabel;
    juce::ImageButton playButton, loopButton;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    class WaveformDecodeJob;

    void loadPeaksFromFile (const juce::File& file);
    void peaksArrived (const juce::String& key, juce::int64 generation,
                       std::shared_ptr<BrowserPanelHelpers::CachedWaveform> record);
    void showRecord (const BrowserPanelHelpers::CachedWaveform& record);
    void clearWaveform();
    void refreshPlayButton();
    void refreshLoopButton();
    void paintLanes (juce::Graphics&, juce::Rectangle<float> area, juce::Colour left, juce::Colour right) const;

    juce::File currentFile;
    juce::String errorText;
    std::vector<float> peaksLeft, peaksRight;
    bool isStereo = false;
    double durationSeconds = 0.0, playheadFraction = -1.0;
    float downloadProgress = -1.0f;
    juce::String pendingCloudKey;
    bool playing = false, looping = false;
    juce::Image playImage, stopImage, loopImage;
    std::map<juce::String, BrowserPanelHelpers::CachedWaveform> cache;
    juce::int64 useCounter = 0;
    std::atomic<juce::int64> loadGeneration{0};
    std::unique_ptr<juce::ThreadPool> decodePool; // last: its worker stops first

    JUCE_DECLARE_WEAK_REFERENCEABLE (SamplePreviewPanel)
    JUCE_DECLARE_NON_COPYABLE (SamplePreviewPanel)
};
} // namespace Virodad::Browser
