#include "mixer/visual/VisualMixerPanel.h"

#include "engine/HostAudioProcessor.h"
#include "mixer/visual/MixGuideProfiles.h"
#include "store/StateStore.h"

#include <cmath>

namespace M = Virodad::Mixer;
namespace V = Virodad::VisualMixer;

VisualMixerPanel::VisualMixerPanel (HostAudioProcessor& e, VirodadStore::StateStore& s)
    : Virodad::UiClockedTimer (this, Virodad::UiClockedTimer::ownerBound), engine (e), store (s)
{
    setOpaque (true);
    setWantsKeyboardFocus (true);
    scratchLeft.resize (4096);
    scratchRight.resize (4096);
    startTimerHz (30);
}

VisualMixerPanel::~VisualMixerPanel()
{
    stopTimer();
    endGesture();
    if (controllerGroupOpen)
        store.endTransaction();
    engine.analysisTap.setEnabled (0);
    engine.stereoWidths.resetAll();
}

const std::vector<VisualMixerPanel::ChannelVM>& VisualMixerPanel::channels()
{
    if (refreshViewModel)
        refreshViewModel();
    return viewModel != nullptr ? viewModel->channels : noChannels;
}

const VisualMixerPanel::ChannelVM* VisualMixerPanel::channelOf (juce::int64 trackId)
{
    for (const auto& c : channels())
        if (!c.isMaster && c.trackId == trackId)
            return &c;
    return nullptr;
}

const VisualMixerPanel::ChannelVM* VisualMixerPanel::masterChannel()
{
    for (const auto& c : channels())
        if (c.isMaster)
            return &c;
    return nullptr;
}

juce::Rectangle<int> VisualMixerPanel::plotBounds() const
{
    const int W = getWidth(), H = getHeight();
    const int P = std::max (W - std::min (W, masterStripWidth) - 24, 0);
    return {12, 12, P, std::max (H - 24, 0)};
}

juce::Rectangle<int> VisualMixerPanel::masterStripBounds() const
{
    const int w = std::min (getWidth(), masterStripWidth);
    return {getWidth() - w, 0, w, getHeight()};
}

juce::Rectangle<int> VisualMixerPanel::masterFaderBounds() const
{
    return masterStripBounds().reduced (20, 40).withTrimmedBottom (40).withSizeKeepingCentre (28, std::max (0, getHeight() - 120));
}

juce::Rectangle<int> VisualMixerPanel::masterPanBounds() const
{
    const auto s = masterStripBounds();
    return {s.getX() + 24, s.getBottom() - 52, std::max (0, s.getWidth() - 48), 16};
}

std::optional<juce::Rectangle<int>> VisualMixerPanel::puckBounds (juce::int64 trackId)
{
    if (cameraMode != 0)
        return std::nullopt;
    if (const auto* c = channelOf (trackId); c != nullptr && isShown (*c))
        return V::flatPuckBounds (plotBounds(), c->pan, c->volume);
    return std::nullopt;
}

juce::int64 VisualMixerPanel::puckAt (juce::Point<float> p)
{
    if (cameraMode != 0)
        return 0;
    const auto& list = channels();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (isShown (*it) && V::flatPuckBounds (plotBounds(), it->pan, it->volume).toFloat().contains (p))
            return it->trackId;
    return 0;
}

void VisualMixerPanel::setCameraMode (int mode)
{
    mode = juce::jlimit (0, 4, mode);
    if (mode == cameraMode)
        return;
    endGesture();
    cameraMode = mode;
    if (mode > 0)
        cameraTarget = V::roomCameraPreset (mode);
    updateAnalysisTaps (isShowing());
    repaint();
}

void VisualMixerPanel::setGuideProfile (int index)
{
    guideProfile = &V::mixGuideProfileAt (index) == &V::mixGuideProfileAt (0) ? 0 : index;
    repaint();
}

void VisualMixerPanel::setPanEnergyShown (bool shown)
{
    panEnergyShown = shown;
    updateAnalysisTaps (isShowing());
    repaint();
}

void VisualMixerPanel::beginGesture (const juce::String& label)
{
    if (!gestureOpen)
    {
        store.beginTransaction (label);
        gestureOpen = true;
    }
}

void VisualMixerPanel::endGesture()
{
    drag = DragKind::none;
    draggedTrackId = 0;
    if (gestureOpen)
    {
        gestureOpen = false;
        store.endTransaction();
    }
}

void VisualMixerPanel::visibilityChanged()
{
    if (!isVisible())
        endGesture();
    updateAnalysisTaps (isShowing());
}

void VisualMixerPanel::parentHierarchyChanged()
{
    // A hidden parent or a move to another window cuts a drag off too.
    if (!isShowing())
        endGesture();
}

void VisualMixerPanel::focusLost (FocusChangeType) {}

void VisualMixerPanel::mouseDown (const juce::MouseEvent& e)
{
    endGesture();
    if (e.mods.isPopupMenu())
    {
        makeContextMenu().showMenuAsync (juce::PopupMenu::Options().withMousePosition());
        return;
    }
    lastDrag = e.position;
    if (masterFaderBounds().expanded (8).toFloat().contains (e.position))
    {
        drag = DragKind::masterVolume;
        beginGesture ("Master volume");
        mouseDrag (e);
        return;
    }
    if (masterPanBounds().expanded (0, 6).toFloat().contains (e.position))
    {
        drag = DragKind::masterPan;
        beginGesture ("Master pan");
        mouseDrag (e);
        return;
    }
    if (cameraMode > 0)
    {
        if (plotBounds().toFloat().contains (e.position))
            drag = DragKind::room;
        return;
    }
    if (const auto id = puckAt (e.position); id != 0)
    {
        drag = DragKind::puck;
        draggedTrackId = id;
        if (const auto* c = channelOf (id))
            send (M::TrackSelectedIntent{c->trackIndex});
        beginGesture ("Move track in visual mixer");
    }
}

void VisualMixerPanel::mouseDrag (const juce::MouseEvent& e)
{
    switch (drag)
    {
        case DragKind::puck:
            if (const auto* c = channelOf (draggedTrackId))
            {
                const auto [pan, volume] = V::panAndVolumeAt (plotBounds(), e.position);
                const int index = c->trackIndex;
                send (M::SetTrackPanIntent{index, pan});
                send (M::SetTrackVolumeIntent{index, volume});
            }
            else
                endGesture();
            break;
        case DragKind::room:
        {
            const auto d = e.position - lastDrag;
            camera.yaw += d.x * 0.008f;
            camera.pitch += d.y * 0.006f;
            camera = V::clampCameraPitch (camera);
            cameraTarget = camera;
            cameraMode = 4;
            repaint();
            break;
        }
        case DragKind::masterVolume:
        {
            const auto f = masterFaderBounds().toFloat();
            const float t = juce::jlimit (0.0f, 1.0f, 1.0f - (e.position.y - f.getY()) / std::max (1.0f, f.getHeight()));
            send (M::SetMasterVolumeIntent{t * 2.0f});
            break;
        }
        case DragKind::masterPan:
        {
            const auto b = masterPanBounds().toFloat();
            send (M::SetMasterPanIntent{juce::jlimit (-1.0f, 1.0f, ((e.position.x - b.getX()) / std::max (1.0f, b.getWidth())) * 2.0f - 1.0f)});
            break;
        }
        case DragKind::none: break;
    }
    lastDrag = e.position;
}

void VisualMixerPanel::mouseUp (const juce::MouseEvent&) { endGesture(); }

void VisualMixerPanel::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& w)
{
    // The width gesture: the wheel over a selected puck narrows or widens the selection.
    const auto id = puckAt (e.position);
    const auto* c = channelOf (id);
    if (c == nullptr || !c->selected || std::abs (w.deltaY) < 0.0001f)
        return;
    const auto it = widthOverrides.find (id);
    const float current = it != widthOverrides.end() ? it->second : 1.0f;
    setWidthForSelectedTracks (current + (w.deltaY > 0 ? 0.05f : -0.05f));
}

void VisualMixerPanel::setWidthForSelectedTracks (float width)
{
    width = juce::jlimit (0.0f, 1.0f, width);
    for (const auto& c : channels())
        if (c.selected && !c.isMaster && c.trackId != 0)
        {
            if (width >= 1.0f)
                widthOverrides.erase (c.trackId);
            else
                widthOverrides[c.trackId] = width;
        }
    pushTrackWidthsToEngine();
    repaint();
}

void VisualMixerPanel::resetAllWidths()
{
    widthOverrides.clear();
    engine.stereoWidths.resetAll();
    highestWidthSlot = -1;
    repaint();
}

void VisualMixerPanel::pushTrackWidthsToEngine()
{
    std::set<juce::int64> seen;
    int highest = -1;
    const auto& list = channels();
    for (const auto& c : list)
    {
        if (c.isMaster || c.trackIndex < 0)
            continue;
        seen.insert (c.trackId);
        const auto it = widthOverrides.find (c.trackId);
        engine.stereoWidths.setWidth (c.trackIndex, it != widthOverrides.end() ? it->second : 1.0f);
        highest = std::max (highest, c.trackIndex);
    }
    for (int slot = highest + 1; slot <= highestWidthSlot; ++slot)
        engine.stereoWidths.setWidth (slot, 1.0f);
    highestWidthSlot = highest;
    if (!widthOverrides.empty() && !list.empty())
        for (auto it = widthOverrides.begin(); it != widthOverrides.end();)
            it = seen.count (it->first) == 0 ? widthOverrides.erase (it) : std::next (it);
}

void VisualMixerPanel::updateAnalysisTaps (bool showing)
{
    const bool arm = showing && (cameraMode >= 1 || panEnergyShown);
    if (arm)
    {
        engine.analysisTap.ensureRings ((int)store.getState().tracks.size());
        const float thresholdDb = V::MixAnalysisSettings{}.silenceThresholdDb;
        engine.analysisTap.setActivityThreshold (thresholdDb > -100.0f ? std::pow (10.0f, thresholdDb / 20.0f) : 0.0f);
    }
    if (arm != tapsArmed)
    {
        engine.analysisTap.setEnabled (arm ? 1 : 0);
        tapsArmed = arm;
    }
}

void VisualMixerPanel::applyControllerValue (juce::int64 trackId, bool pan, float value)
{
    const auto* c = channelOf (trackId);
    if (c == nullptr)
        return;
    const double now = juce::Time::getMillisecondCounterHiRes();
    const bool sameRun = controllerGroupOpen && controllerTrack == trackId && controllerPan == pan
                         && now - controllerLastMs <= controllerRunGapMs;
    if (!sameRun)
    {
        if (controllerGroupOpen)
            store.endTransaction();
        store.beginTransaction (pan ? "Controller pan" : "Controller volume");
        controllerGroupOpen = true;
        controllerTrack = trackId;
        controllerPan = pan;
    }
    controllerLastMs = now;
    value = juce::jlimit (0.0f, 1.0f, value);
    if (pan)
        send (M::SetTrackPanIntent{c->trackIndex, value * 2.0f - 1.0f});
    else
        send (M::SetTrackVolumeIntent{c->trackIndex, value * 2.0f});
}

void VisualMixerPanel::setTrackHidden (juce::int64 trackId, bool hidden)
{
    if (hidden)
        hiddenTracks.insert (trackId);
    else
        hiddenTracks.erase (trackId);
    repaint();
}

juce::PopupMenu VisualMixerPanel::makeContextMenu()
{
    juce::PopupMenu m;
    juce::Component::SafePointer<VisualMixerPanel> safe (this);
    const char* views[] = {"Volume plot", "Room: Front", "Room: Top", "Room: Side", "Room: Orbit"};
    for (int i = 0; i < 5; ++i)
        m.addItem (views[i], true, cameraMode == i, [safe, i] { if (safe) safe->setCameraMode (i); });
    m.addSeparator();
    m.addItem ("Show ghosts", true, ghostsShown, [safe] { if (safe) safe->setGhostsShown (!safe->ghostsShown); });
    m.addItem ("Show pan energy", true, panEnergyShown, [safe] { if (safe) safe->setPanEnergyShown (!safe->panEnergyShown); });
    juce::PopupMenu guides;
    for (int i = 0; i < V::mixGuideProfileCount(); ++i)
        guides.addItem (V::mixGuideProfileAt (i).name, true, guideProfile == i, [safe, i] { if (safe) safe->setGuideProfile (i); });
    m.addSubMenu ("Guide", guides);
    m.addItem ("Reset all widths", !widthOverrides.empty(), false, [safe] { if (safe) safe->resetAllWidths(); });
    juce::PopupMenu tracks;
    for (const auto& c : channels())
        if (!c.isMaster)
        {
            const auto id = c.trackId;
            tracks.addItem (c.name, true, hiddenTracks.count (id) == 0, [safe, id] {
                if (safe) safe->setTrackHidden (id, !safe->isTrackHidden (id));
            });
        }
    tracks.addSeparator();
    tracks.addItem ("Show all tracks", !hiddenTracks.empty(), false, [safe] {
        if (safe)
        {
            safe->hiddenTracks.clear();
            safe->repaint();
        }
    });
    m.addSubMenu ("Tracks", tracks);
    return m;
}

const V::MixAnalysisResult* VisualMixerPanel::analysisOf (juce::int64 trackId) const
{
    const auto it = analyses.find (trackId);
    return it == analyses.end() ? nullptr : &it->second;
}

const VisualMixerPanel::GhostTrail* VisualMixerPanel::ghostOf (int trackIndex) const
{
    return (unsigned)trackIndex < 128u ? &ghosts[(size_t)trackIndex] : nullptr;
}

bool VisualMixerPanel::analyseSome()
{
    if (!tapsArmed)
        return false;
    const auto& list = channels();
    if (list.empty())
        return false;
    const double rate = engine.getSampleRate() > 0 ? engine.getSampleRate() : 48000.0;
    for (int k = 0; k < analysesPerTick && k < (int)list.size(); ++k)
    {
        const auto& c = list[nextAnalysis++ % list.size()];
        if (c.isMaster || c.trackIndex < 0)
            continue;
        engine.analysisTap.readLatest (c.trackIndex, (int)scratchLeft.size(), scratchLeft.data(), scratchRight.data());
        analyses[c.trackId] = V::analyseMix (scratchLeft.data(), scratchRight.data(), (int)scratchLeft.size(), rate);
    }
    return true;
}

namespace
{
float dbOf (float linear) { return linear > 1.0e-10f ? 20.0f * std::log10 (linear) : -200.0f; }

// True when the trail's newest reading moved.
bool pushGhost (VisualMixerPanel::GhostTrail& g, std::pair<float, float> peak)
{
    const auto before = std::make_tuple (g.active, g.balance, g.level);
    const float sum = peak.first + peak.second;
    g.active = sum > 0.0001f;
    g.balance = g.active ? juce::jlimit (-1.0f, 1.0f, (peak.second - peak.first) / sum) : 0.0f;
    g.level = juce::jlimit (0.0f, 2.0f, std::max (peak.first, peak.second));
    g.meterDbLeft = dbOf (peak.first);
    g.meterDbRight = dbOf (peak.second);
    g.balanceHistory[(size_t)g.historyIndex] = g.balance;
    g.levelHistory[(size_t)g.historyIndex] = g.level;
    g.activeHistory[(size_t)g.historyIndex] = g.active;
    g.historyIndex = (g.historyIndex + 1) % VisualMixerPanel::historyLength;
    return std::get<0> (before) != g.active || std::abs (std::get<1> (before) - g.balance) > 0.001f
           || std::abs (std::get<2> (before) - g.level) > 0.001f || g.active;
}
} // namespace

bool VisualMixerPanel::updateGhosts()
{
    bool moved = false;
    for (const auto& c : channels())
        if (!c.isMaster && (unsigned)c.trackIndex < 128u)
            moved = pushGhost (ghosts[(size_t)c.trackIndex], engine.getTrackMeterLevels (c.trackIndex)) || moved;
    return pushGhost (masterGhost, engine.getMasterMeterLevels()) || moved;
}

void VisualMixerPanel::timerCallback()
{
    if (!isShowing())
    {
        updateAnalysisTaps (false);
        return;
    }
    tick (juce::Time::getMillisecondCounterHiRes(), true);
}

void VisualMixerPanel::tick (double nowMs, bool showing)
{
    if (controllerGroupOpen && nowMs - controllerLastMs > controllerRunGapMs)
    {
        controllerGroupOpen = false;
        store.endTransaction();
    }
    updateAnalysisTaps (showing);
    pushTrackWidthsToEngine();
    // Repaint only what moved: the model, the meters, the measurements or the camera.
    bool dirty = analyseSome();
    dirty = updateGhosts() || dirty;
    const auto version = viewModel != nullptr ? viewModel->version : -1;
    dirty = dirty || version != paintedVersion;
    paintedVersion = version;
    const double dt = lastTickMs < 0 ? 1.0 / 30.0 : juce::jlimit (0.0, 0.25, (nowMs - lastTickMs) / 1000.0);
    lastTickMs = nowMs;
    if (cameraMode > 0 && drag != DragKind::room)
    {
        const auto before = camera;
        camera = V::smoothCamera (camera, cameraTarget, dt, 0.14);
        dirty = dirty || before.yaw != camera.yaw || before.pitch != camera.pitch;
    }
    if (dirty)
        repaint();
}

void VisualMixerPanel::resized() {}
