/*
 * Shows one sample as a waveform with title, file details and play and loop buttons, and reduces
 * audio files to the peaks it draws. Showing a file first looks for its peaks in a cache;
 * otherwise a worker decodes them and a message hands them back to the panel, which stores and
 * displays them if that file is still shown. Clicks change nothing in the panel itself: they call
 * the owner's callbacks, and the owner reports the outcome through the setters for playing,
 * looping and playhead. A playhead fraction or download progress below zero means there is none.
 */
#include "browser/BrowserPreviews.h"

#include "Common/AudioFormats.h"
#include "Common/FunctionPoolJob.h"
#include "Common/RegularFile.h"
#include "browser/DevicePreviewDrawing.h"
#include "theme/ThemePalette.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <utility>

namespace Virodad::Browser
{
class SamplePreviewPanel::WaveformDecodeJob : public FunctionPoolJob
{
public:
    explicit WaveformDecodeJob (std::function<void (juce::ThreadPoolJob&)> work)
        : FunctionPoolJob ("waveform decode", std::move (work))
    {
    }
};

SamplePreviewPanel::SamplePreviewPanel() : decodePool (std::make_unique<juce::ThreadPool> (1))
{
    const auto& palette = ThemePalette::instance();
    for (auto* label : {&titleLabel, &infoLabel})
    {
        label->setJustificationType (juce::Justification::centredLeft);
        // Clicks on the text pass through to the panel, where `mouseDown` decides by position.
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*label);
    }
    titleLabel.setFont (juce::Font (12.0f, juce::Font::bold));
    titleLabel.setColour (juce::Label::textColourId, palette.browser.text);
    infoLabel.setFont (juce::Font (10.0f));
    infoLabel.setColour (juce::Label::textColourId, palette.browser.text.withAlpha (0.7f));
    playButton.onClick = [this]
    {
        // Chosen at click time from the state the owner last reported, so one button serves as
        // both play and stop.
        const auto& callback = playing ? onStop : onPlay;
        if (callback)
            callback();
    };
    addAndMakeVisible (playButton);
    loopButton.onClick = [this]
    {
        // Hands over the wanted state; `looping` itself changes when the owner calls `setLooping`.
        if (onLoopToggled)
            onLoopToggled (!looping);
    };
    addAndMakeVisible (loopButton);
    // No images are set yet at this point, so these two calls give the buttons their tooltips
    // alone.
    refreshPlayButton();
    refreshLoopButton();
}

SamplePreviewPanel::~SamplePreviewPanel()
{
    decodePool.reset(); // asks a running decode to exit and waits for it
}

// Leaves the info text to the caller. The zero duration matters beyond drawing: it turns off
// seeking by mouse and hides the playhead until new peaks arrive.
void SamplePreviewPanel::clearWaveform()
{
    peaksLeft.clear();
    peaksRight.clear();
    isStereo = false;
    durationSeconds = 0.0;
}

void SamplePreviewPanel::showFile (const juce::File& file, const juce::String& displayName)
{
    // A file that has vanished empties the panel, rather than leaving the previous sample on show
    // under a wrong title.
    if (!file.existsAsFile())
    {
        clear();
        return;
    }
    currentFile = file;
    pendingCloudKey.clear();
    titleLabel.setText (displayName.isNotEmpty() ? displayName : file.getFileName(), juce::dontSendNotification);
    errorText.clear();
    loadPeaksFromFile (file);
    playheadFraction = -1.0;
    downloadProgress = -1.0f;
    playButton.setEnabled (true);
    repaint();
}

void SamplePreviewPanel::showError (const juce::String& title, const juce::String& error)
{
    // An empty file also shuts out a decode still running, since its path no longer matches when
    // `peaksArrived` compares them.
    currentFile = juce::File();
    pendingCloudKey.clear();
    clearWaveform();
    playheadFraction = -1.0;
    downloadProgress = -1.0f;
    titleLabel.setText (title, juce::dontSendNotification);
    infoLabel.setText ({}, juce::dontSendNotification);
    errorText = error;
    playButton.setEnabled (false);
    repaint();
}

void SamplePreviewPanel::showDownloading (const juce::String& title, const juce::String& cloudKey)
{
    // Borrows the full reset of `showError` with an empty text, so no error is drawn and the play
    // button stays disabled. The key and the progress must be set afterwards, because that reset
    // clears both.
    showError (title, {});
    pendingCloudKey = cloudKey;
    downloadProgress = 0.0f;
    repaint();
}

void SamplePreviewPanel::clear()
{
    currentFile = juce::File();
    pendingCloudKey.clear();
    clearWaveform();
    playheadFraction = -1.0;
    downloadProgress = -1.0f;
    titleLabel.setText ({}, juce::dontSendNotification);
    infoLabel.setText ({}, juce::dontSendNotification);
    errorText.clear();
    playButton.setEnabled (true);
    repaint();
}

void SamplePreviewPanel::setDownloadProgress (float progress)
{
    if (progress == downloadProgress)
        return;
    downloadProgress = progress;
    repaint();
}

void SamplePreviewPanel::setPlaying (bool on)
{
    // `std::exchange` stores the new state and returns the old, so frequent calls with an
    // unchanged state do not rebuild the button's images.
    if (std::exchange (playing, on) != on)
        refreshPlayButton();
}

void SamplePreviewPanel::setLooping (bool on)
{
    if (std::exchange (looping, on) != on)
        refreshLoopButton();
    loopButton.setToggleState (on, juce::dontSendNotification);
}

void SamplePreviewPanel::setButtonImages (const juce::Image& play, const juce::Image& stop)
{
    playImage = play;
    stopImage = stop;
    refreshPlayButton();
}

void SamplePreviewPanel::setLoopImage (const juce::Image& image)
{
    loopImage = image;
    refreshLoopButton();
}

void SamplePreviewPanel::refreshPlayButton()
{
    const auto& image = playing ? stopImage : playImage;
    // Until a valid image is supplied the button keeps its look, while the tooltip below still
    // follows the state.
    if (image.isValid())
        playButton.setImages (false, true, true, image, 0.6f, {}, image, 0.8f, {}, image, 1.0f, {});
    playButton.setTooltip (juce::translate (playing ? "Stop playback" : "Play sample"));
}

void SamplePreviewPanel::refreshLoopButton()
{
    // The idle opacity shows the state without hovering: 1.0 when looping, 0.5 when not.
    if (loopImage.isValid())
        loopButton.setImages (false, true, true, loopImage, looping ? 1.0f : 0.5f, {}, loopImage, 0.8f, {}, loopImage,
                              looping ? 0.85f : 0.4f, {});
    loopButton.setTooltip (juce::translate (looping ? "Disable preview looping" : "Enable preview looping"));
}

// The peaks are copied, so dropping this record from the cache later does not affect what is on
// screen.
void SamplePreviewPanel::showRecord (const BrowserPanelHelpers::CachedWaveform& record)
{
    peaksLeft = record.peaksLeft;
    peaksRight = record.peaksRight;
    isStereo = record.isStereo;
    durationSeconds = record.durationSeconds;
    infoLabel.setText (record.infoText, juce::dontSendNotification);
}

void SamplePreviewPanel::loadPeaksFromFile (const juce::File& file)
{
    const auto key = file.getFullPathName();
    // The path alone is not enough: size and modification time must match too, so a file edited on
    // disk is decoded again.
    if (auto hit = cache.find (key); hit != cache.end() && hit->second.fileSize == file.getSize() &&
                                     hit->second.modificationTime == file.getLastModificationTime())
    {
        hit->second.lastUse = ++useCounter;
        showRecord (hit->second);
        return;
    }
    // Raised on a cache miss only. After a hit an older decode may still hold the current
    // generation, which is why `peaksArrived` compares the path as well.
    const auto generation = ++loadGeneration;
    clearWaveform();
    infoLabel.setText (juce::translate ("Reading waveform..."), juce::dontSendNotification);
    repaint();
    // The weak reference is for the message, which can run after the panel is gone. The worker
    // goes through `this` for the generation counter.
    juce::WeakReference<SamplePreviewPanel> weak (this);
    decodePool->addJob (new WaveformDecodeJob (
                            [weak, file, key, generation, this] (juce::ThreadPoolJob& job)
                            {
                                // The pool goes first in the destructor, so the panel outlives a running job.
                                if (job.shouldExit() || loadGeneration.load() != generation)
                                    return;
                                // Polling the exit flag inside the decode keeps the destructor
                                // from having to wait for a whole long file.
                                auto record = BrowserPanelHelpers::decodeWaveformPeaks (file, [&job]
                                                                                        { return job.shouldExit(); });
                                if (job.shouldExit())
                                    return;
                                juce::MessageManager::callAsync (
                                    [weak, key, generation, record]
                                    {
                                        if (auto* panel = weak.get())
                                            panel->peaksArrived (key, generation, record);
                                    });
                            }),
                        true);
}

void SamplePreviewPanel::peaksArrived (const juce::String& key, juce::int64 generation,
                                       std::shared_ptr<BrowserPanelHelpers::CachedWaveform> record)
{
    // Both tests are needed. The generation drops results overtaken by a newer decode; the path
    // drops those overtaken by a cached file, an error or a cleared panel.
    if (loadGeneration.load() != generation || currentFile.getFullPathName() != key)
        return;
    // A null record means the file could not be opened as audio or the decode was cancelled. It is
    // not cached, so showing the file again makes a new attempt.
    if (record != nullptr)
    {
        auto& entry = cache[key] = *record;
        entry.lastUse = ++useCounter;
        showRecord (entry);
    }
    else
    {
        clearWaveform();
        infoLabel.setText ({}, juce::dontSendNotification);
    }
    // Drops the least recently used entries. With uses 4, 9 and 7 the entry at 4 goes; the record
    // just added carries the highest count, so older ones go before it.
    while (cache.size() > (size_t)maxCachedFiles)
    {
        auto oldest = cache.begin();
        for (auto it = cache.begin(); it != cache.end(); ++it)
            if (it->second.lastUse < oldest->second.lastUse)
                oldest = it;
        cache.erase (oldest);
    }
    repaint();
}

// The space between the button row and the info line placed by `resized`. A 300 by 120 panel gives
// x 10, y 26, width 280 and height 72, two pixels clear of both. The minimums let the parts shrink
// to zero in a tiny panel instead of turning negative.
juce::Rectangle<int> SamplePreviewPanel::getWaveformArea() const
{
    const auto b = getLocalBounds();
    const int f = std::max (b.getHeight() - 16, 0), r = std::min (f, 18);
    return {b.getX() + 10, b.getY() + 8 + r, std::max (b.getWidth() - 20, 0), f - r - std::min (f - r, 14)};
}

void SamplePreviewPanel::resized()
{
    auto inner = getLocalBounds().withTrimmedLeft (10).withTrimmedTop (6);
    inner.setSize (std::max (getWidth() - 20, 0), std::max (getHeight() - 12, 0));
    // Taken from the right, so the order of calls sets the layout. In a panel 300 wide, play
    // covers x 272 to 290, loop 250 to 268, and the title keeps 10 to 246.
    auto row = inner.removeFromTop (std::min (inner.getHeight(), 18));
    playButton.setBounds (row.removeFromRight (std::min (row.getWidth(), 18)));
    row.removeFromRight (std::min (row.getWidth(), 4));
    loopButton.setBounds (row.removeFromRight (std::min (row.getWidth(), 18)));
    row.removeFromRight (std::min (row.getWidth(), 4));
    titleLabel.setBounds (row);
    infoLabel.setBounds (inner.removeFromBottom (std::min (inner.getHeight(), 14)));
}

void SamplePreviewPanel::paintLanes (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour left,
                                     juce::Colour right) const
{
    const auto& palette = ThemePalette::instance();
    const bool twoLanes = isStereo && !peaksRight.empty();
    // Stereo splits the height into two lanes with 6 pixels between them: 72 gives two lanes of
    // 33. Mono uses the full height.
    const float laneA = twoLanes ? std::min (area.getHeight(), (area.getHeight() - 6.0f) / 2.0f) : area.getHeight();
    const float gap = twoLanes ? std::min (area.getHeight() - laneA, 6.0f) : 0.0f;
    const std::pair<const std::vector<float>*, juce::Rectangle<float>> lanes[] = {
        {&peaksLeft, area.withHeight (laneA)}, {&peaksRight, area.withTrimmedTop (laneA + gap)}};
    for (int l = 0; l < (twoLanes ? 2 : 1); ++l)
    {
        const auto& [peaks, lane] = lanes[l];
        const float centre = lane.getCentreY();
        g.setColour (palette.app.visualizer.centerLine.withAlpha (0.5f));
        g.drawHorizontalLine (juce::roundToInt (centre), lane.getX(), lane.getRight());
        // Set anew for each lane, since the centre line's `setColour` has just replaced the fill.
        // It spans the whole area, so both lanes shade alike.
        g.setGradientFill (juce::ColourGradient (left, area.getX(), 0.0f, right, area.getRight(), 0.0f, false));
        const auto n = peaks->size();
        // The `n > 1` test keeps the division by `n - 1` below from dividing by zero.
        for (size_t i = 0; n > 1 && i < n; ++i)
        {
            const float x = area.getX() + (float)i / (float)(n - 1) * area.getWidth();
            // A silent bin draws nothing: the centre line shows there.
            if (const float v = juce::jlimit (0.0f, 1.0f, (*peaks)[i]) * lane.getHeight() * 0.45f; v > 0.0f)
                g.fillRect (x, centre - v, 1.0f, 2.0f * v);
        }
    }
}

void SamplePreviewPanel::paint (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    paintPreviewPanelBackdrop (g, getWidth(), getHeight());

    const auto area = getWaveformArea().toFloat();
    const bool downloading = downloadProgress >= 0.0f;
    if (downloading)
    {
        g.setColour (juce::Colours::white.withAlpha (0.8f));
        g.setFont (juce::Font (20.0f, juce::Font::bold));
        // Below one percent no number is shown; a progress of 0.5 reads as 50%.
        const auto text = downloadProgress < 0.01f
                              ? juce::translate ("Loading...")
                              : juce::translate ("Loading %PERCENT%")
                                    .replace ("%PERCENT%", juce::String ((int)(downloadProgress * 100.0f)) + "%");
        g.drawFittedText (text, area.toNearestInt(), juce::Justification::centred, 1);
    }
    // An error takes the place of the waveform, so nothing further is drawn.
    if (errorText.isNotEmpty())
    {
        g.setColour (juce::Colour (0xffff4444));
        g.setFont (juce::Font (12.0f));
        g.drawFittedText (errorText, area.reduced (8.0f).toNearestInt(), juce::Justification::centred, 3);
        return;
    }
    if (peaksLeft.size() < 2)
        return;
    // Peaks still present during a download are dimmed, so the loading text stays readable over
    // them.
    const float alpha = downloading ? 0.3f : 1.0f;
    const auto& vis = palette.app.visualizer;
    paintLanes (g, area, vis.waveformLeft.withAlpha (alpha), vis.waveformRight.withAlpha (alpha));
    if (downloading || playheadFraction < 0.0 || playheadFraction > 1.0)
        return;
    // The played part is the same waveform drawn again in brighter colours, clipped to the left of
    // the playhead. At fraction 0.25 of a width of 280 that is the first 70 pixels.
    if (const float played = (float)playheadFraction * area.getWidth(); played > 0.0f)
    {
        // Restores the clip at the end of this block; otherwise the playhead line below would be
        // cut off at the played edge.
        const juce::Graphics::ScopedSaveState keep (g);
        g.reduceClipRegion (area.withWidth (std::ceil (played)).toNearestInt());
        paintLanes (g, area, vis.waveformLeft.brighter (0.6f).withAlpha (1.0f),
                    vis.waveformRight.brighter (0.6f).withAlpha (0.95f));
    }
    g.setColour (juce::Colours::white);
    g.fillRect (area.getX() + (float)playheadFraction * area.getWidth() - 1.0f, area.getY(), 2.0f, area.getHeight());
}

void SamplePreviewPanel::mouseDown (const juce::MouseEvent& e)
{
    const auto area = getWaveformArea();
    // Without a known duration or peaks a click has no time to map to, so it is ignored, as are
    // clicks outside the waveform.
    if (durationSeconds <= 0.0 || peaksLeft.empty() || !area.contains (e.getPosition()) || area.getWidth() <= 0)
        return;
    // A click 70 pixels into a width of 280 is fraction 0.25, which in an 8 second sample asks for
    // 2.0 seconds.
    const double fraction = juce::jlimit (0.0, 1.0, (double)(e.x - area.getX()) / area.getWidth());
    if (onSeek)
        onSeek (fraction * durationSeconds);
}

void SamplePreviewPanel::setPlayheadSeconds (double seconds)
{
    if (durationSeconds <= 0.0)
    {
        playheadFraction = -1.0;
        return;
    }
    // A negative time hides the playhead and a time past the end rests on the end: in an 8 second
    // sample, 2 gives 0.25 and 10 gives 1.0.
    const double next = seconds < 0.0 ? -1.0 : std::min (seconds / durationSeconds, 1.0);
    const double old = std::exchange (playheadFraction, next);
    if (next == old)
        return;
    const auto area = getWaveformArea();
    // When the playhead appears or disappears there is no strip between two positions, so the
    // whole panel is redrawn.
    if (old < 0.0 || old > 1.0 || next < 0.0 || next > 1.0)
    {
        repaint();
        return;
    }
    // Repaints just the strip between the old and new positions, with a margin for the line's
    // width and rounding. Moving from 0.25 to 0.26 in an area at x 10, 280 wide, redraws x 78 to
    // 86.
    const int x0 = (int)std::floor (std::min (old, next) * area.getWidth() + area.getX()) - 2;
    const int x1 = (int)std::ceil (std::max (old, next) * area.getWidth() + area.getX()) + 3;
    repaint (x0, area.getY(), x1 - x0, area.getHeight());
}
} // namespace Virodad::Browser

namespace Virodad::BrowserPanelHelpers
{
// Two channels at 44100 Hz, 16 bits and 5242880 bytes read "Stereo | 44.1 kHz | 16-bit | 5.00 MB".
// Any count above one reads as Stereo.
juce::String waveformInfoText (int numChannels, double sampleRate, int bitsPerSample, juce::int64 bytes)
{
    return juce::String (numChannels > 1 ? "Stereo" : "Mono") + " | " + juce::String (sampleRate / 1000.0, 1) +
           " kHz | " + juce::String (bitsPerSample) + "-bit | " + juce::String ((double)bytes / 1048576.0, 2) + " MB";
}

// Runs on the worker and touches no panel state; the result is a record of its own. An empty
// `cancelled` means the decode cannot be interrupted.
std::shared_ptr<CachedWaveform> decodeWaveformPeaks (const juce::File& file, const std::function<bool()>& cancelled)
{
    juce::AudioFormatManager formats;
    Virodad::registerAudioFormats (formats);
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr || reader->lengthInSamples < 1 || reader->numChannels < 1 || reader->sampleRate <= 0.0)
        return nullptr;
    auto record = std::make_shared<CachedWaveform>();
    const auto length = reader->lengthInSamples;
    const int channels = (int)reader->numChannels;
    // Size and time are stored with the peaks, as `loadPeaksFromFile` later compares them with the
    // file on disk.
    record->fileSize = file.getSize();
    record->modificationTime = file.getLastModificationTime();
    record->durationSeconds = (double)length / reader->sampleRate;
    record->isStereo = channels > 1;
    record->infoText = waveformInfoText (channels, reader->sampleRate, (int)reader->bitsPerSample, record->fileSize);
    // Both sides start at zero, so bins that receive no sample, as in a file with fewer samples
    // than bins, stay silent. For mono the right side remains zero and `isStereo` keeps it from
    // being drawn.
    record->peaksLeft.assign ((size_t)Browser::SamplePreviewPanel::peakCount, 0.0f);
    record->peaksRight.assign ((size_t)Browser::SamplePreviewPanel::peakCount, 0.0f);

    constexpr int block = 4096;
    juce::AudioBuffer<float> buffer (channels, block);
    for (juce::int64 start = 0; start < length; start += block)
    {
        if (cancelled && cancelled())
            return nullptr;
        const int n = (int)std::min<juce::int64> (block, length - start);
        if (!reader->read (&buffer, 0, n, start, true, true))
            break; // the peaks found so far stay
        for (int i = 0; i < n; ++i)
        {
            const auto bin =
                (juce::int64) ((double)(start + i) * Browser::SamplePreviewPanel::peakCount / (double)length);
            // The formula maps the file evenly onto the bins, the middle sample landing in the
            // middle bin. This test guards the vector index against rounding at the end.
            if (bin < 0 || bin >= Browser::SamplePreviewPanel::peakCount)
                continue;
            auto& left = record->peaksLeft[(size_t)bin];
            if (record->isStereo)
            {
                // Each bin keeps the largest magnitude it meets, so a short click stays visible
                // however many samples share the bin. For stereo, channels 0 and 1 supply the two
                // lanes.
                left = std::max (left, std::abs (buffer.getSample (0, i)));
                auto& right = record->peaksRight[(size_t)bin];
                right = std::max (right, std::abs (buffer.getSample (1, i)));
            }
            else
                for (int c = 0; c < channels; ++c)
                    left = std::max (left, std::abs (buffer.getSample (c, i)));
        }
    }
    return record;
}
} // namespace Virodad::BrowserPanelHelpers
