#include "engine/HostAudioProcessor.h"
#include "mixer/panel/MixerPanel.h"
#include "mixer/presenter/SignatureHasher.h"
#include "store/StateStore.h"

#include <cmath>
#include <set>

// The 24 Hz tick: loudness feed, meter poll, and the choice between a full
// repaint, a meter-only repaint or none.
namespace
{
using namespace Virodad::Mixer;

float toDb (float v, float floor) { return v > 0.0f ? std::max (floor, 20.0f * std::log10 (v)) : floor; }
int quantise (float db) { return juce::roundToInt (juce::jlimit (-72.0f, 0.0f, db) * 50.0f); }
} // namespace

void MixerPanel::clockTick()
{
    viewModelDirty = true;
    const double rate = engine.getEngineSampleRate();
    for (int n; (n = engine.readOutputTap (tapPosition, tapLeft.data(), tapRight.data(), (int)tapLeft.size())) > 0;)
        loudnessAnalyser.process (tapLeft.data(), tapRight.data(), n, rate);

    if (masterMuteLook && store.getState().project.masterVolume > 0.0001f)
    {
        masterMuteLook = false;
        sendIntent (MasterMuteVisualChangedIntent{false});
    }
    updateMappedControls();
    if (!isShowing())
        return;

    const int expectedMaster = store.getState().project.masterMixerCollapsed ? collapsedMasterColumn : expandedMasterColumn;
    if (masterCanvas.getWidth() == std::min (expectedMaster, std::max (0, getWidth() - loudnessColumn)))
        updateCanvasSize();
    else
        resized();

    pollMeters();

    const double t = nowMs();
    const auto version = viewModel != nullptr ? viewModel->version : -1;
    int level = 2;
    if (version != seenVersion || t - lastFullRepaintMs > 499.0)
    {
        level = 0;
        lastFullRepaintMs = t;
    }
    else if (meterHash != seenMeterHash)
        level = 1;
    seenVersion = version;
    seenMeterHash = meterHash;
    pendingRepaint = std::min (pendingRepaint, level);
    if (pendingRepaint == 2)
        return;
    ++tickCount;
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
        stripsCanvas.repaint();
        masterCanvas.repaint();
    }
}

void MixerPanel::pollMeters()
{
    const double now = nowMs() / 1000.0;
    std::set<int> visited;
    auto feed = [&] (int key, std::pair<float, float> levels) {
        if (levels.first > 0.0001f || levels.second > 0.0001f)
            lastSignalMs = now * 1000.0;
        auto& pair = meters[key];
        pair.first.trackSample (levels.first, now);
        pair.second.trackSample (levels.second, now);
        visited.insert (key);
    };
    for (const auto& t : store.getState().tracks)
        feed (t.index, engine.getTrackMeterLevels (t.index));
    feed (-1, engine.getMasterMeterLevels());
    for (auto it = meters.begin(); it != meters.end();)
        it = visited.count (it->first) == 0 ? meters.erase (it) : std::next (it);
    publishMeterLevels();
}

void MixerPanel::clearClipLatches (int key)
{
    if (auto it = meters.find (key); it != meters.end())
    {
        it->second.first.clearClip();
        it->second.second.clearClip();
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
        const int key = c.isMaster ? -1 : c.trackIndex;
        if (auto it = meters.find (key); it != meters.end())
        {
            c.peakDbL = it->second.first.getLevel (now);
            c.peakDbR = it->second.second.getLevel (now);
            c.clipL = it->second.first.getClip();
            c.clipR = it->second.second.getClip();
        }
        const float peak = std::max (c.peakDbL, c.peakDbR);
        c.peakText = peak <= -99.5f ? juce::String ("-inf") : juce::String (peak, 1);

        std::pair<float, float> secondary{0.0f, 0.0f};
        if (meterMode == Virodad::StripMeterMode::PeakRMS)
            secondary = c.isMaster ? engine.getMasterRmsLevels() : engine.getTrackRmsLevels (c.trackIndex);
        else if (meterMode == Virodad::StripMeterMode::VU)
            secondary = c.isMaster ? engine.getMasterVuLevels() : engine.getTrackVuLevels (c.trackIndex);
        c.secondaryDbL = toDb (secondary.first, -200.0f);
        c.secondaryDbR = toDb (secondary.second, -200.0f);

        if (c.isMaster && !c.channelLevelsDb.empty())
        {
            std::array<float, 12> levels{};
            const int n = engine.getMasterChannelLevels (levels.data(), (int)levels.size());
            for (size_t i = 0; i < std::min (c.channelLevelsDb.size(), (size_t)n); ++i)
                c.channelLevelsDb[i] = toDb (levels[i], -100.0f);
            c.discreteFallback = engine.isDiscreteFallbackActive();
            c.binauralFallback = engine.isBinauralFallbackActive();
        }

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
