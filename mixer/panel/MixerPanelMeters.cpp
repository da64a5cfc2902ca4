/*
 * Drives the mixer's meters and decides on each tick how much to repaint. pollMeters feeds engine
 * levels into the meters map, drops entries of vanished tracks and ends in publishMeterLevels,
 * which writes the display values into the view model and condenses them into meterHash. clockTick
 * compares that hash and the model's version with the last ones seen, so polling has to come
 * before the choice. Meters are keyed by track index, with -1 for the master.
 */
#include "engine/HostAudioProcessor.h"
#include "mixer/GainTaper.h"
#include "mixer/panel/MixerPanel.h"
#include "mixer/presenter/SignatureHasher.h"
#include "store/StateStore.h"

#include <cmath>
#include <limits>

// The 24 Hz tick: loudness feed, meter poll, and the choice between a full
// repaint, a meter-only repaint or none.
namespace
{
using namespace Virodad::Mixer;

// Visible up to a window on the desktop. Component::isShowing also asks the
// window system whether the window is minimised, a round trip to the X
// server on every tick; a minimised window paints nothing anyway.
bool isOnScreen (const juce::Component& c)
{
    const juce::Component* at = &c;
    // Each ancestor has to be visible too; the loop ends at the topmost component, which must
    // itself be on the desktop.
    for (; at->getParentComponent() != nullptr; at = at->getParentComponent())
        if (!at->isVisible())
            return false;
    return at->isVisible() && at->isOnDesktop();
}

// "-12.3" from -123 tenths, without a printf per meter and tick.
juce::String tenthsText (int tenths)
{
    // Filled from the end backwards, since the digits come out lowest first. Ten digits, a point
    // and a sign fit with room to spare.
    char text[16];
    char* end = text + sizeof text;
    char* at = end;
    const bool negative = tenths < 0;
    unsigned v = (unsigned)(negative ? -tenths : tenths);
    *--at = (char)('0' + v % 10);
    *--at = '.';
    v /= 10;
    // Runs at least once, so 5 tenths give "0.5" and not ".5".
    do
        *--at = (char)('0' + v % 10);
    while ((v /= 10) != 0);
    if (negative)
        *--at = '-';
    return juce::String (at, (size_t)(end - at));
}

// Zero and negative levels go straight to the floor, as they have no usable logarithm. A level of
// 0.5 gives about -6.02 dB.
float toDb (float v, float floor) { return v > 0.0f ? std::max (floor, 20.0f * std::log10 (v)) : floor; }
// Steps of 0.02 dB between -72 and 0: -12.34 becomes -617. Movement below -72 dB does not alter
// the hash and so causes no repaint.
int quantise (float db) { return juce::roundToInt (juce::jlimit (-72.0f, 0.0f, db) * 50.0f); }
} // namespace

void MixerPanel::clockTick()
{
    loudnessFeed->update();

    // Raising the master volume ends the mute look. The flag is cleared before sending, so the
    // intent goes out once, and this happens even while the panel is hidden.
    if (masterMuteLook && store.getState().project.masterVolume > 0.0001f)
    {
        masterMuteLook = false;
        sendIntent (MasterMuteVisualChangedIntent{false});
    }
    updateMappedControls();
    const bool marksChanged = refreshStripMarks();
    // Off screen, the meters are neither polled nor painted; the steps above still run.
    if (!isOnScreen (*this))
        return;

    const int expectedMaster = store.getState().project.masterMixerCollapsed ? collapsedMasterColumn : expandedMasterColumn;
    // A master canvas of another width than its collapsed state calls for needs the full layout;
    // otherwise updating the canvas size is enough.
    if (masterCanvas.getWidth() == std::min (expectedMaster, std::max (0, getWidth() - loudnessColumn)))
        updateCanvasSize();
    else
        resized();

    pollMeters();

    const double t = nowMs();
    const auto version = viewModel != nullptr ? viewModel->version : -1;
    // 0 is a full repaint, 1 the meter areas, 2 nothing; the smaller number asks for more.
    int level = 2;
    // Apart from changes, a full repaint is requested about twice a second.
    if (version != seenVersion || marksChanged || t - lastFullRepaintMs > 499.0)
    {
        level = 0;
        lastFullRepaintMs = t;
    }
    else if (meterHash != seenMeterHash || stripsCanvas.hasRunningPeakHold() || masterCanvas.hasRunningPeakHold())
        level = 1;
    else if (showScopes)
    {
        // A scope scrolls its history out for a while after the last signal.
        const double rate = engine.getEngineSampleRate();
        const int block = engine.getEngineBlockSize();
        // With 512 samples at 48000 Hz this lasts 4596 ms after the last signal. While the rate or
        // block size is unknown, the meter areas keep being repainted.
        if (rate <= 0.0 || block < 1 || t - lastSignalMs < block * 256000.0 / rate * 1.5 + 500.0)
            level = 1;
    }
    seenVersion = version;
    seenMeterHash = meterHash;
    // The strongest request wins and is held over ticks skipped by the divider below. It would
    // otherwise be lost, as the seen values have just been updated.
    pendingRepaint = std::min (pendingRepaint, level);
    if (pendingRepaint == 2)
        return;
    ++tickCount;
    // With a divider of 3, every third tick that has something pending paints.
    if (tickCount % std::max (1, Virodad::animationDivider.load()) != 0)
        return;
    const int pending = pendingRepaint;
    pendingRepaint = 2;
    if (pending == 1)
    {
        ++meterRepaints;
        stripsCanvas.repaintMeterAreas();
        masterCanvas.repaintMeterAreas();
    }
    else
    {
        ++fullRepaints;
        stripsCanvas.repaintWhole();
        masterCanvas.repaintWhole();
    }
}

void MixerPanel::pollMeters()
{
    const double now = nowMs() / 1000.0;
    // Entries fed in this round carry this number; the sweep further down removes those that do
    // not.
    const unsigned stamp = ++pollCount;
    auto feed = [&] (int key, std::pair<float, float> levels) {
        if (levels.first > 0.0001f || levels.second > 0.0001f)
            lastSignalMs = now * 1000.0;
        // Creates the entry when a track is seen for the first time.
        auto& m = meters[key];
        m.left.trackSample (levels.first, now);
        m.right.trackSample (levels.second, now);
        m.seen = stamp;
    };
    for (const auto& t : store.getState().tracks)
        feed (t.index, engine.getTrackMeterLevels (t.index));
    feed (-1, engine.getMasterMeterLevels());
    for (auto it = meters.begin(); it != meters.end();)
        it = it->second.seen != stamp ? meters.erase (it) : std::next (it);
    // What the painter recorded for rows that are gone.
    for (auto* canvas : {&stripsCanvas, &masterCanvas})
    {
        // Must follow the sweep, because meters then holds just the rows that still exist.
        std::erase_if (canvas->stripRects, [this] (const auto& entry) { return !meters.contains (entry.first); });
        std::erase_if (canvas->peakHolds, [this] (const auto& entry) { return !meters.contains (entry.first); });
    }
    publishMeterLevels();
}

// An unknown key is ignored; -1 clears the master's latches.
void MixerPanel::clearClipLatches (int key)
{
    if (auto it = meters.find (key); it != meters.end())
    {
        it->second.left.clearClip();
        it->second.right.clearClip();
    }
}

void MixerPanel::publishMeterLevels()
{
    if (viewModel == nullptr || viewModel->channels.empty())
        return;
    ++viewModel->meterVersion;
    const double now = nowMs() / 1000.0;
    Virodad::SignatureHasher h;
    for (auto& c : viewModel->channels)
    {
        // Has to match the keys used by pollMeters, or the channel finds no meter.
        const int key = c.isMaster ? -1 : c.trackIndex;
        const float peak = std::max (c.peakDbL, c.peakDbR);
        const int tenths = peak <= -99.5f ? std::numeric_limits<int>::min() + 1 : juce::roundToInt (peak * 10.0f);
        if (auto it = meters.find (key); it != meters.end())
        {
            auto& m = it->second;
            c.peakDbL = m.left.getLevel (now);
            c.peakDbR = m.right.getLevel (now);
            c.clipL = m.left.getClip();
            c.clipR = m.right.getClip();
            const float newPeak = std::max (c.peakDbL, c.peakDbR);
            // Levels at or below -99.5 dB share one marker value in place of their tenths and are
            // shown as "-inf", so changes down there do not rebuild the text.
            const int newTenths = newPeak <= -99.5f ? std::numeric_limits<int>::min() + 1 : juce::roundToInt (newPeak * 10.0f);
            // The text is made again only when its figure changes.
            if (newTenths != m.shownTenths || c.peakText.isEmpty())
            {
                c.peakText = newPeak <= -99.5f ? juce::String ("-inf") : tenthsText (newTenths);
                m.shownTenths = newTenths;
            }
        }
        else if (c.peakText.isEmpty() || tenths == std::numeric_limits<int>::min())
            c.peakText = peak <= -99.5f ? juce::String ("-inf") : juce::String (peak, 1);

        // Stays at zero in peak mode, so the second pair of levels rests at the bottom.
        std::pair<float, float> secondary{0.0f, 0.0f};
        if (meterMode == Virodad::StripMeterMode::peakRms)
            secondary = c.isMaster ? engine.getMasterRmsLevels() : engine.getTrackRmsLevels (c.trackIndex);
        else if (meterMode == Virodad::StripMeterMode::vu)
            secondary = c.isMaster ? engine.getMasterVuLevels() : engine.getTrackVuLevels (c.trackIndex);
        c.secondaryDbL = gainToDb (secondary.first);
        c.secondaryDbR = gainToDb (secondary.second);

        if (c.isMaster && !c.channelLevelsDb.empty())
        {
            std::array<float, 12> levels{};
            const int n = engine.getMasterChannelLevels (levels.data(), (int)levels.size());
            // Limited by both the model's list and the count the engine returned; entries beyond
            // that count keep their last value.
            for (size_t i = 0; i < std::min (c.channelLevelsDb.size(), (size_t)n); ++i)
                c.channelLevelsDb[i] = toDb (levels[i], -100.0f);
            c.discreteFallback = engine.isDiscreteFallbackActive();
            c.binauralFallback = engine.isBinauralFallbackActive();
        }

        // The peak text is hashed as well: +1 and +2 dB both quantise to 0, yet their texts differ
        // and still trigger a repaint.
        h.add (key).add (quantise (c.peakDbL)).add (quantise (c.peakDbR)).add (c.clipL).add (c.clipR)
            .add (quantise (c.secondaryDbL)).add (quantise (c.secondaryDbR)).add (c.peakText);
        if (c.isMaster)
        {
            h.addCount (c.channelLevelsDb.size());
            for (float db : c.channelLevelsDb)
                h.add (quantise (db));
            h.add (c.discreteFallback).add (c.binauralFallback).add (c.hasMasterEffects);
        }
    }
    meterHash = h.get();
}
