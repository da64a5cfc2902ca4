/*
 * Drives a mixer view from a 30 Hz timer: each tick re-sends the track widths, takes measurements
 * from the engine's taps and repaints the areas that changed. Camera mode 0 is a flat plot where
 * pan and volume place the pucks; modes 1 to 4 are room views. Track data comes through
 * getChannels, which may refresh the shared list, so pointers into it are short-lived unless the
 * model is pinned. One analyser, its scratch buffers and bandPowers serve the track runs as well
 * as the master's, so each result must be used before the next run overwrites it. Edits sit in a
 * store transaction that endGesture closes, which is why hiding, losing focus, changing camera and
 * destruction all go through it.
 */
#include "mixer/visual/VisualMixerPanel.h"

#include "engine/HostAudioProcessor.h"
#include "mixer/visual/MixGuideProfiles.h"
#include "mixer/visual/MasterStrip.h"
#include "store/StateStore.h"

#include <cmath>

namespace M = Virodad::Mixer;
namespace V = Virodad::VisualMixer;

// The timer is started last, so a tick finds the strip, the loudness feed and the captions in
// place; feedMasterMeters and resized use masterStrip without a null check.
VisualMixerPanel::VisualMixerPanel (HostAudioProcessor& e, VirodadStore::StateStore& s)
    : Virodad::UiClockedTimer (this, Virodad::UiClockedTimer::ownerBound), engine (e), store (s), loudnessFeed (MasterLoudnessFeed::forEngine (e))
{
    setOpaque (true);
    setWantsKeyboardFocus (true);
    // 8192 frames is the largest window ensureAnalyzer selects (1 << 13), so these buffers are big
    // enough from the start for track and master reads alike.
    scratchLeft.resize (8192);
    scratchRight.resize (8192);
    masterStrip = std::make_unique<MasterStrip> (*this, engine, store);
    addAndMakeVisible (*masterStrip);
    loudnessSource = loudnessFeed->makeSource();
    loudnessMeter.setSource (&loudnessSource);
    loudnessMeter.start();
    addAndMakeVisible (loudnessMeter);
    // Added without being shown: layoutButtons decides on their visibility once there is a size to
    // lay out in.
    addChildComponent (guideButton);
    addChildComponent (tracksButton);
    guideButton.onClick = [this] { showGuideMenu(); };
    tracksButton.onClick = [this] { showTrackVisibilityPopup(); };
    updateGuideButtonCaption();
    updateTracksButtonCaption();
    startTimerHz (30);
}

VisualMixerPanel::~VisualMixerPanel()
{
    // The timer goes first, so that no tick can arm the taps or push widths again during the
    // teardown below.
    stopTimer();
    endGesture();
    // The meter holds a pointer to loudnessSource; clearing it here makes the order in which the
    // members are destroyed irrelevant.
    loudnessMeter.setSource (nullptr);
    // Only our own arming is ours to undo: another view of this engine may be measuring.
    if (tapsArmed)
        engine.analysisTap.setEnabled (false);
    // The width overrides live in this panel and end with it, so the engine is put back as well.
    engine.stereoWidths.resetAll();
}

const std::vector<VisualMixerPanel::ChannelVM>& VisualMixerPanel::getChannels()
{
    // With a pin held the list is left alone, so references and ChannelVM pointers from earlier
    // calls stay valid. Without one, each call may refresh it, and older pointers must not be used
    // afterwards.
    if (refreshChannels && modelPins == 0)
        refreshChannels();
    return channelSource != nullptr ? channelSource->channels : noChannels;
}

// Returns a pointer into the shared list, or null for an unknown id. The master is skipped even if
// its id matches. Use the result before the next unpinned getChannels call.
const VisualMixerPanel::ChannelVM* VisualMixerPanel::channelOf (juce::int64 trackId)
{
    for (const auto& c : getChannels())
        if (!c.isMaster && c.trackId == trackId)
            return &c;
    return nullptr;
}

const VisualMixerPanel::ChannelVM* VisualMixerPanel::masterChannel()
{
    for (const auto& c : getChannels())
        if (c.isMaster)
            return &c;
    return nullptr;
}

juce::Rectangle<int> VisualMixerPanel::plotBounds() const
{
    const int W = getWidth(), H = getHeight();
    // The width left of the master area, less a 12 pixel margin on both sides, clamped so a narrow
    // panel gives an empty plot and not a negative one. A height of 400 leaves 376, from y 12 to
    // 388.
    const int P = std::max (W - std::min (W, masterStripWidth) - 24, 0);
    return {12, 12, P, std::max (H - 24, 0)};
}

MixerMappedControl& VisualMixerPanel::getMasterVolumeControl() noexcept { return masterStrip->volumeControl; }
MixerMappedControl& VisualMixerPanel::getMasterPanControl() noexcept { return masterStrip->panControl; }

// Gives nothing in the room views, where the flat position has no meaning, and nothing for a track
// that is unknown or not shown.
std::optional<juce::Rectangle<int>> VisualMixerPanel::puckBounds (juce::int64 trackId)
{
    if (cameraMode != 0)
        return std::nullopt;
    if (const auto* c = channelOf (trackId); c != nullptr && isTrackShown (*c))
        return V::flatPuckBounds (plotBounds(), c->pan, c->volume);
    return std::nullopt;
}

juce::int64 VisualMixerPanel::puckAt (juce::Point<float> p)
{
    if (cameraMode != 0)
        return 0;
    const auto& list = getChannels();
    // Searched from the end, so where pucks overlap the one later in the list wins. Zero stands
    // for no hit, in line with the width and analysis code, which skips tracks whose id is 0.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (isTrackShown (*it) && V::flatPuckBounds (plotBounds(), it->pan, it->volume).toFloat().contains (p))
            return it->trackId;
    return 0;
}

void VisualMixerPanel::setCameraMode (int mode)
{
    // Out-of-range modes are clamped: 7 becomes 4 and -1 becomes 0.
    mode = juce::jlimit (0, 4, mode);
    if (mode == cameraMode)
        return;
    // A drag started in one view cannot carry on in another, so its transaction is closed while
    // the old mode is still set.
    endGesture();
    // Into the room from the plot: the camera starts straight ahead and swings to the mode's view.
    if (cameraMode == 0)
        camera = {};
    cameraMode = mode;
    if (mode > 0)
        cameraTarget = V::roomCameraPreset (mode);
    // The taps depend on the mode, as does the guide button, so both are brought up to date only
    // after cameraMode has changed.
    updateAnalysisTaps (isShowing());
    layoutButtons();
    repaint();
}

void VisualMixerPanel::setGuideProfile (int index)
{
    // The choice is kept as the profile's id rather than its index; getGuideProfile looks the
    // index up again and falls back to 0 when the id is not found.
    const juce::String id = V::mixGuideProfileAt (index).id;
    if (id == guideId)
        return;
    guideId = id;
    updateGuideButtonCaption();
    repaint();
}

int VisualMixerPanel::getGuideProfile() const noexcept
{
    return V::findMixGuideProfile (guideId.toRawUTF8()).value_or (0);
}

void VisualMixerPanel::setPanEnergyShown (bool shown)
{
    panEnergyShown = shown;
    updateAnalysisTaps (isShowing());
    repaint();
}

// Can be called repeatedly during a drag: only the first call opens a transaction, so one gesture
// makes one transaction and the labels of later calls are ignored.
void VisualMixerPanel::beginGesture (const juce::String& label)
{
    if (!gestureOpen)
    {
        store.beginTransaction (label);
        gestureOpen = true;
        dragWatch.startTimerHz (10);
    }
}

void VisualMixerPanel::endGesture()
{
    // Must be tested before the lasso is reset below, or the repaint that removes it would not be
    // requested.
    if (lasso.active)
        repaint();
    drag = DragKind::none;
    draggedTrackId = 0;
    lasso = {};
    movedTracks.clear();
    pendingClick = -1;
    dragWatch.stopTimer();
    if (gestureOpen)
    {
        // Cleared before the store is called, so if endTransaction leads back here the transaction
        // is not ended twice. With no gesture open, the method only clears the drag state.
        gestureOpen = false;
        store.endTransaction();
    }
}

void VisualMixerPanel::visibilityChanged()
{
    // The owner-bound clock skips a hidden panel, so the timer never sees it go:
    // hidden here, it repaints afresh for its whole budget when it comes back.
    if (!isVisible())
    {
        endGesture();
        wasShowing = false;
    }
    updateAnalysisTaps (isShowing());
}

void VisualMixerPanel::parentHierarchyChanged()
{
    // A hidden parent or a move to another window cuts a drag off too.
    endGestureUnlessShowing();
}

// Does nothing unless a drag is running, so it can be called on any hierarchy change. Once the
// panel is off screen the release may not arrive, and the transaction would stay open.
void VisualMixerPanel::endGestureUnlessShowing()
{
    if (drag != DragKind::none && !isShowing())
        endGesture();
}

void VisualMixerPanel::focusLost (FocusChangeType)
{
    // Focus leaving mid-drag means the release will go elsewhere.
    if (drag != DragKind::none)
        endGesture();
}

void VisualMixerPanel::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& w)
{
    // The width gesture: the wheel over a selected puck narrows or widens the selection.
    const auto id = puckAt (e.position);
    const auto* c = channelOf (id);
    if (c == nullptr || !c->selected || std::abs (w.deltaY) < 0.0001f)
        return;
    const auto it = widthOverrides.find (id);
    // The hovered puck's width is the base for the whole selection, and no entry means full width.
    // At 0.6, one step up sets all selected tracks to 0.65, including one that was at 0.2.
    const float current = it != widthOverrides.end() ? it->second : 1.0f;
    setWidthForSelectedTracks (current + (w.deltaY > 0 ? 0.05f : -0.05f));
}

void VisualMixerPanel::setWidthForSelectedTracks (float width)
{
    width = juce::jlimit (0.0f, 1.0f, width);
    for (const auto& c : getChannels())
        if (c.selected && !c.isMaster && c.trackId != 0)
        {
            // Full width is stored as the absence of an entry, so widthOverrides holds only
            // narrowed tracks and an empty map means there is nothing to prune.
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
    // With every engine slot reset there are no leftover slots for the next push to clear.
    highestWidthSlot = -1;
    repaint();
}

// Overrides are keyed by track id but the engine takes widths by slot. Pushing them on every tick
// lets a width follow its track when the track moves to another index.
void VisualMixerPanel::pushTrackWidthsToEngine()
{
    std::set<juce::int64> seen;
    int highest = -1;
    const auto& list = getChannels();
    for (const auto& c : list)
    {
        if (c.isMaster || c.trackIndex < 0)
            continue;
        seen.insert (c.trackId);
        const auto it = widthOverrides.find (c.trackId);
        engine.setTrackStereoWidth (c.trackIndex, it != widthOverrides.end() ? it->second : 1.0f);
        highest = std::max (highest, c.trackIndex);
    }
    // Slots past the current highest belonged to tracks that are gone. If the last push reached
    // slot 5 and this one reaches 3, slots 4 and 5 return to 1.0, so a later track there does not
    // inherit a narrowed width.
    for (int slot = highest + 1; slot <= highestWidthSlot; ++slot)
        engine.setTrackStereoWidth (slot, 1.0f);
    highestWidthSlot = highest;
    // Overrides of vanished tracks are dropped, but not while the list is empty: a model that is
    // momentarily without channels would otherwise lose every width.
    if (!widthOverrides.empty() && !list.empty())
        for (auto it = widthOverrides.begin(); it != widthOverrides.end();)
            it = seen.count (it->first) == 0 ? widthOverrides.erase (it) : std::next (it);
}

// Taps are needed in a room view or for the pan energy display, and only on screen. The engine's
// switch is touched just when this panel's own need changes, so repeated calls with no need do not
// turn off a tap that another view enabled.
void VisualMixerPanel::updateAnalysisTaps (bool showing)
{
    const bool arm = showing && (cameraMode >= 1 || panEnergyShown);
    if (arm)
    {
        // Done on every armed call, not just the first, so that tracks added later get a ring and
        // a changed threshold takes effect.
        engine.analysisTap.ensureRings ((int)store.getState().tracks.size());
        const auto thresholdDb = (float)V::getSilenceThresholdDb();
        // Converts decibels to linear amplitude: -60 dB gives 0.001. At -100 dB or lower the
        // threshold becomes exactly 0.
        engine.analysisTap.setActivityThreshold (thresholdDb > -100.0f ? std::pow (10.0f, thresholdDb / 20.0f) : 0.0f);
    }
    if (arm != tapsArmed)
    {
        engine.analysisTap.setEnabled (arm);
        tapsArmed = arm;
    }
}

const VisualMixerPanel::TrackAnalysisSlot* VisualMixerPanel::findTrackAnalysis (juce::int64 trackId) const
{
    const auto it = trackAnalyses.find (trackId);
    return it == trackAnalyses.end() ? nullptr : &it->second;
}

// Null until analyseTracks has made a slot for the track. It returns the displayed copy, which is
// blanked after long silence.
const V::MixAnalysisResult* VisualMixerPanel::analysisOf (juce::int64 trackId) const
{
    const auto* slot = findTrackAnalysis (trackId);
    return slot == nullptr ? nullptr : &slot->displayed;
}

// At most 8 tracks a tick, the selected first, then the rest in turn from a rotating start;
// each once per update interval of new frames, and only after a full window of frames
// arrived since its slot was bound to its engine slot.
bool VisualMixerPanel::analyseTracks (double now)
{
    const double rate = engine.getSampleRate();
    if (!tapsArmed || rate <= 0)
        return false;
    // Comes before the size is read, because it may replace the analyser with one of another
    // window length.
    ensureAnalyzer();
    const int n = analyzer->size();
    const auto& list = getChannels();
    std::set<juce::int64> present;
    for (const auto& c : list)
        if (!c.isMaster)
            present.insert (c.trackId);
    // Results of tracks that left the model are dropped here, so an id that comes back starts from
    // a fresh slot.
    for (auto it = trackAnalyses.begin(); it != trackAnalyses.end();)
        it = present.count (it->first) == 0 ? trackAnalyses.erase (it) : std::next (it);
    auto candidate = [this] (const ChannelVM& c) { return c.trackIndex >= 0 && c.trackId != 0 && isTrackShown (c); };
    int ran = 0;
    auto visit = [&] (const ChannelVM& c) {
        auto& slot = trackAnalyses[c.trackId];
        const auto w = (juce::uint64)engine.analysisTap.writePosition (c.trackIndex);
        // A new slot, or a track that moved to another index, reads nothing yet: the ring may
        // still hold frames from the slot's earlier track. Bound at position 10000 with a 4096
        // window, the first read waits for 14096.
        if (slot.ringSlot != c.trackIndex)
        {
            slot.ringSlot = c.trackIndex;
            slot.lastReadPosition = w;
            slot.readyPosition = w + (juce::uint64)n;
            return;
        }
        if (w < slot.readyPosition || w - slot.lastReadPosition < (juce::uint64)std::max (updateInterval, 1))
            return;
        engine.analysisTap.readLatest (c.trackIndex, n, scratchLeft.data(), scratchRight.data());
        slot.lastReadPosition = w;
        analyzer->analyse (scratchLeft.data(), scratchRight.data(), rate, bandPowers);
        V::updateTrackAnalysis (slot.analysis, bandPowers, now);
        ++ran;
        ++analysisCount;
    };
    // Selected tracks use the budget first; the rotating pass below skips them, so none runs twice
    // in a tick.
    for (const auto& c : list)
        if (ran < analysesPerTick && candidate (c) && c.selected)
            visit (c);
    const int count = (int)list.size();
    int visited = 0;
    for (; visited < count && ran < analysesPerTick; ++visited)
        if (const auto& c = list[(size_t)((visited + roundRobinOffset) % count)]; candidate (c) && !c.selected)
            visit (c);
    // The next pass starts where this one stopped: with 20 unselected tracks that are all due and
    // 8 runs allowed, passes start at 0, 8 and 16. The minimum step of 1 keeps the start moving
    // when the selected tracks have used up the budget.
    if (count > 0)
        roundRobinOffset = (roundRobinOffset + std::max (visited, 1)) % count;

    // Freshness: how long since the tap last moved or last heard more than the threshold.
    const bool playing = engine.playing.load (std::memory_order_relaxed);
    bool changed = ran > 0;
    for (auto& [id, slot] : trackAnalyses)
    {
        double age = slot.analysis.ageSeconds (now);
        if (slot.ringSlot >= 0)
        {
            const auto w = (juce::uint64)engine.analysisTap.writePosition (slot.ringSlot);
            if (w != slot.lastSeenWritePosition)
            {
                slot.lastSeenWritePosition = w;
                slot.lastWriteChangeSeconds = now;
            }
            else if (slot.lastWriteChangeSeconds < 0)
                slot.lastWriteChangeSeconds = now;
            const auto a = (juce::uint64)engine.analysisTap.lastActivePosition (slot.ringSlot);
            // Frames since the last one above the threshold, as seconds: 96000 at 48 kHz is 2.0.
            // The activity position is read after w and may already be ahead of it; the comparison
            // keeps the unsigned difference from wrapping.
            const double quiet = w > a ? (double)(w - a) / rate : 0.0;
            // The larger of the two counts: a ring that stopped moving and a ring that is still
            // fed with silence both make the track age.
            age = std::max (now - slot.lastWriteChangeSeconds, quiet);
        }
        const float fade = V::fadeFor (age, playing);
        // Taken before the update, so that the method reports a change only when validity,
        // staleness or fade differ, or an analysis ran.
        const auto before = std::make_tuple (slot.displayed.valid, slot.stale, slot.fade);
        slot.fade = fade;
        // After more than 3 seconds of silence during playback the result is discarded. With the
        // transport stopped it is kept, so the last picture remains.
        if (playing && age > 3.0)
        {
            V::resetTrackAnalysis (slot.analysis);
            slot.displayed = {};
            slot.stale = true;
        }
        else
        {
            slot.displayed = slot.analysis.result;
            slot.stale = slot.analysis.isStale (now);
        }
        changed = changed || before != std::make_tuple (slot.displayed.valid, slot.stale, slot.fade);
    }
    return changed;
}

// Limits the window to between 1024 and 8192 frames: an order of 12 gives 4096. A change of order
// replaces the analyser, so sizes taken from it earlier no longer hold.
bool VisualMixerPanel::ensureAnalyzer()
{
    const int n = 1 << juce::jlimit (10, 13, windowOrder);
    if (analyzer == nullptr || analyzer->size() != n)
        analyzer = std::make_unique<V::StereoBandAnalyzer> (windowOrder);
    if ((int)scratchLeft.size() < n)
    {
        scratchLeft.resize ((size_t)n);
        scratchRight.resize ((size_t)n);
    }
    return true;
}

// The master's last window from the output tap, analysed once per update interval of new frames.
bool VisualMixerPanel::runMasterAnalysis (double rate)
{
    if (rate <= 0)
        return false;
    ensureAnalyzer();
    const int n = analyzer->size();
    // A new window length starts from silence, so the first runs after it see zeros before the
    // frames that have arrived.
    if ((int)masterWindowLeft.size() != n)
    {
        masterWindowLeft.assign ((size_t)n, 0.0f);
        masterWindowRight.assign ((size_t)n, 0.0f);
    }
    if (const int k = engine.readOutputTap (masterCursor, scratchLeft.data(), scratchRight.data(), n); k > 0)
    {
        auto append = [k] (std::vector<float>& window, const std::vector<float>& fresh) {
            // Slides the window left by k and fills the tail. With 4096 frames and 1600 new ones,
            // the latest 2496 move to the front and the new ones follow. This relies on k being no
            // larger than n.
            std::move (window.begin() + k, window.end(), window.begin());
            std::copy (fresh.begin(), fresh.begin() + k, window.end() - k);
        };
        append (masterWindowLeft, scratchLeft);
        append (masterWindowRight, scratchRight);
        pendingFrames += k;
    }
    // Frames add up across ticks. At 1600 a tick and an interval of 2048, the first tick waits and
    // the second, with 3200, runs; the count then restarts at 0.
    if (pendingFrames < std::max (updateInterval, 1))
        return false;
    pendingFrames = 0;
    analyzer->analyse (masterWindowLeft.data(), masterWindowRight.data(), rate, bandPowers);
    return true;
}

// Clears the binding as well as the curve. With id 0 and slot -1 the next single selected track
// counts as new and has to wait for a full window.
void VisualMixerPanel::resetSelectedTrackCurve()
{
    selectedTrackPanEnergy.fill (0.0f);
    selectedCurveValid = false;
    selectedTrackId = 0;
    selectedRingSlot = -1;
    selectedLastRead = selectedLastSeen = selectedReady = 0;
}

// The curve of the one selected track: read from its tap once per update interval, decaying while it is silent.
bool VisualMixerPanel::analyseSelectedTrack (double rate, bool masterRan)
{
    const ChannelVM* one = nullptr;
    int count = 0;
    for (const auto& c : getChannels())
        if (isTrackShown (c) && c.selected)
        {
            ++count;
            one = &c;
        }
    // The curve exists for exactly one selected track. Otherwise it is cleared, and true is
    // returned only if there was one, so that the plot repaints once to remove it.
    if (count != 1 || one->trackIndex < 0 || one->trackId == 0)
    {
        const bool had = selectedCurveValid;
        resetSelectedTrackCurve();
        return had;
    }
    const auto w = (juce::uint64)engine.analysisTap.writePosition (one->trackIndex);
    const int n = analyzer != nullptr ? analyzer->size() : (1 << juce::jlimit (10, 13, windowOrder));
    // Another track or another slot starts over: the old curve goes, and reading waits until n
    // frames have been written after this point.
    if (one->trackId != selectedTrackId || one->trackIndex != selectedRingSlot)
    {
        resetSelectedTrackCurve();
        selectedTrackId = one->trackId;
        selectedRingSlot = one->trackIndex;
        selectedLastRead = selectedLastSeen = w;
        selectedReady = w + (juce::uint64)n;
    }
    selectedColour = one->colour;
    const auto previous = selectedLastSeen;
    // Recorded on every tick, including those without a master run, so the silence test below
    // compares with the previous tick.
    selectedLastSeen = w;
    if (!masterRan || analyzer == nullptr)
        return false;
    // An unmoved tap during playback means the track delivers nothing, so the curve shrinks by 0.7
    // per master run: 1.0, 0.7, 0.49. When playback is stopped the curve stays as it is.
    if (w == previous && engine.playing.load (std::memory_order_relaxed))
    {
        for (auto& v : selectedTrackPanEnergy)
            v *= 0.7f;
        return true;
    }
    if (w < selectedReady || w - selectedLastRead < (juce::uint64)std::max (updateInterval, 1))
        return false;
    selectedLastRead = w;
    engine.analysisTap.readLatest (one->trackIndex, n, scratchLeft.data(), scratchRight.data());
    analyzer->analyse (scratchLeft.data(), scratchRight.data(), rate, bandPowers);
    // Works from the spectra the analyser holds from its latest run, so nothing may call analyse
    // between the line above and this one.
    analyzer->accumulatePanEnergy (rate, selectedTrackPanEnergy.data(), 0.3f);
    selectedCurveValid = true;
    return true;
}

namespace
{
// Rounds to quarter decibels so that tiny level changes cause no repaint: -12.3 and -12.2 both
// become -49. The clamp keeps infinite readings within integer range.
int quarterDb (float db) { return juce::roundToInt (juce::jlimit (-200.0f, 24.0f, db) * 4.0f); }
} // namespace

bool VisualMixerPanel::feedMasterMeters (double now)
{
    loudnessFeed->update();
    // -200 dB stands for no second reading; it is what the strip receives when the mode is neither
    // RMS (1) nor VU (2).
    std::pair<float, float> secondary{-200.0f, -200.0f};
    if (const int mode = levelGhosts.meterMode; mode == 1 || mode == 2)
    {
        const auto v = mode == 1 ? engine.getMasterRmsLevels() : engine.getMasterVuLevels();
        secondary = {LevelGhosts::readingDb (v.first), LevelGhosts::readingDb (v.second)};
    }
    auto shown = [&] {
        return std::array<int, 4>{quarterDb (masterStrip->levelDb (false, now)), quarterDb (masterStrip->levelDb (true, now)),
                                  quarterDb (masterStrip->secondaryDb (false)), quarterDb (masterStrip->secondaryDb (true))};
    };
    // The strip's four readings are compared before and after feeding at the same time value, so
    // the result is true only when a rounded level moved.
    const auto before = shown();
    masterStrip->feedMeters (engine.getMasterMeterLevels(), secondary.first, secondary.second, now);
    return shown() != before;
}

void VisualMixerPanel::setMeterMode (int mode)
{
    mode = juce::jlimit (0, 2, mode);
    if (mode == levelGhosts.meterMode)
        return;
    // The mode is held twice, here for choosing the reading and in the strip, and both must change
    // together.
    levelGhosts.meterMode = mode;
    masterStrip->meterMode = mode;
    repaint();
}

void VisualMixerPanel::setGhostsShown (bool shown)
{
    levelGhosts.ghostsMode = shown ? 1 : 0;
    if (!shown)
        levelGhosts.clearActive();
    repaint();
}

void VisualMixerPanel::timerCallback()
{
    // The clock's cached answer: Component::isShowing asks the X server
    // whether the window is minimised on every tick.
    if (!Virodad::isShowingCached (*this))
    {
        // Hidden: only the controls, the hidden set, widths and taps keep up.
        keepControlsAndHiddenSetCurrent();
        pushTrackWidthsToEngine();
        updateAnalysisTaps (false);
        return;
    }
    tick (juce::Time::getMillisecondCounterHiRes(), true);
}

void VisualMixerPanel::keepControlsAndHiddenSetCurrent()
{
    updateTrackMappedControls();
    if (channelSource != nullptr && channelSource->version != captionRevision)
    {
        captionRevision = channelSource->version;
        pruneHiddenTracks();
        updateTracksButtonCaption();
    }
}

void VisualMixerPanel::tick (double nowMs, bool showing)
{
    // Held for the whole tick: collectGhostLooks stores pointers to channels that addGhostRepaints
    // uses later, and a refresh in between could leave them dangling.
    const ModelPin pin (*this);
    keepControlsAndHiddenSetCurrent();
    // Settings changed from another panel: what was measured with the old ones goes.
    if (analysisSettingsSeen != V::mixAnalysisSettingsGeneration())
        resetAnalysis();
    updateAnalysisTaps (showing);
    pushTrackWidthsToEngine();
    lastTickRepaint.clear();
    lastTickRepaintedStrip = false;
    if (!showing)
    {
        wasShowing = false;
        return;
    }
    // Shown again: whatever moved meanwhile is drawn afresh.
    bool whole = !wasShowing;
    if (!wasShowing)
    {
        wasShowing = true;
        repaintBudget = repaintTicks;
    }
    const double now = nowMs / 1000.0;
    updateLevelGhosts (now);
    // Moved on only after updateLevelGhosts, so the looks saved there use the previous tick's time
    // and addGhostRepaints compares them with this one's.
    meterTime = now;
    // The whole plot repaints when the model, a measurement or the camera moved; otherwise only
    // the meters, trails and marker that moved do.
    whole = (cameraMode > 0 && analyseTracks (now)) || whole;
    if (cameraMode == 0 && panEnergyShown && tapsArmed)
    {
        // The selected track's run comes after the master's, which refreshes the shared spectra.
        const double rate = engine.getSampleRate();
        const bool ran = runMasterAnalysis (rate);
        // Has to happen before analyseSelectedTrack, whose own run replaces the spectra this
        // reads.
        if (ran)
            analyzer->accumulatePanEnergy (rate, masterPanEnergy.data(), 0.3f);
        // The call stands first in the expression on purpose: after a true operand it would be
        // skipped, and the curve's bookkeeping with it.
        whole = analyseSelectedTrack (rate, ran) || ran || whole;
    }
    // The first tick assumes 1/30 s, a clock that steps back gives 0, and a long gap counts as at
    // most 0.25 s, so after a 2 second stall the camera glides on instead of jumping.
    const double dt = lastTickMs < 0 ? 1.0 / 30.0 : (nowMs < lastTickMs ? 0.0 : std::min ((nowMs - lastTickMs) / 1000.0, 0.25));
    lastTickMs = nowMs;
    // While the room is being dragged the smoothing stays out, or it would pull the camera towards
    // the target against the mouse.
    if (cameraMode > 0 && drag != DragKind::room)
    {
        const auto before = camera;
        camera = V::smoothCamera (camera, cameraTarget, dt, 0.14);
        whole = whole || before.yaw != camera.yaw || before.pitch != camera.pitch;
    }
    // The strip draws the master meters; it repaints alone when only they moved.
    lastTickRepaintedStrip = feedMasterMeters (now);
    if (lastTickRepaintedStrip)
        masterStrip->repaint();
    const auto version = channelSource != nullptr ? channelSource->version : -1;
    whole = whole || version != paintedVersion;
    paintedVersion = version;
    const bool playing = store.getState().transport.playing;
    // Playback, signal, a new model version or the mouse refills the budget. With none of them it
    // falls by one a tick, and at 0 the plot work below stops until something refills it.
    if (playing || levelGhosts.hasSignal || version != budgetRevision || mouseActivity())
    {
        budgetRevision = version;
        repaintBudget = repaintTicks;
    }
    if (repaintBudget == 0)
        return;
    --repaintBudget;
    ++tickCount;
    // What moved on a tick the divider skips is repainted on the next one it lets through.
    pendingWhole = pendingWhole || whole;
    addGhostRepaints (pendingRepaint);
    if (cameraMode == 0 && playing)
        for (const auto& c : getChannels())
            if (c.selected && isTrackShown (c))
                pendingRepaint.add (V::flatPuckBounds (plotBounds(), c.pan, c.volume).expanded (glowReach));
    // With a divider of 3, only every third counted tick repaints. The lower bound of 1 prevents a
    // division by zero.
    if (tickCount % std::max (1, Virodad::animationDivider.load (std::memory_order_relaxed)) != 0)
        return;
    repaintAreas (pendingRepaint, pendingWhole);
    pendingRepaint.clear();
    pendingWhole = false;
}

bool VisualMixerPanel::mouseActivity()
{
    if (drag != DragKind::none || isMouseOverOrDragging (true))
        return true;
    return false;
}

void VisualMixerPanel::repaintAreas (const juce::RectangleList<int>& areas, bool whole)
{
    const auto plot = plotBounds();
    if (plot.isEmpty())
        return;
    // Past half the plot one repaint of it is cheaper than many small ones.
    juce::int64 area = 0;
    for (const auto& r : areas)
        area += (juce::int64)r.getWidth() * r.getHeight();
    // The list keeps its rectangles free of overlap, so the sum is the true area. For an 800 by
    // 400 plot the switch comes above 160000 pixels. The sums are 64-bit so that large sizes
    // cannot overflow.
    if (whole || area * 2 > (juce::int64)plot.getWidth() * plot.getHeight())
    {
        lastTickRepaint = juce::RectangleList<int> (getLocalBounds().withWidth (plot.getRight() + 1));
        repaint (lastTickRepaint.getBounds());
        return;
    }
    lastTickRepaint = areas;
    for (const auto& r : areas)
        repaint (r);
}

juce::Rectangle<int> VisualMixerPanel::masterMarkerArea() const
{
    const auto m = V::plotPoint (plotBounds(), levelGhosts.masterBalance, levelGhosts.masterLevel);
    // The box is uneven around the marker's point: 15 pixels to the left, 11 to the right and 10
    // above and below.
    return juce::Rectangle<float> (m.x - 15.0f, m.y - 10.0f, 26.0f, 20.0f).getSmallestIntegerContainer();
}

namespace
{
std::array<int, 4> meterLook (const TrackGhostTrail& g, double time)
{
    return {quarterDb (g.leftTracker.getLevel (time)), quarterDb (g.rightTracker.getLevel (time)), quarterDb (g.meterDbLeft),
            quarterDb (g.meterDbRight)};
}

// Where the trail's active points lie, with room for the line.
juce::Rectangle<int> trailArea (juce::Rectangle<int> plot, const TrackGhostTrail& g)
{
    juce::Rectangle<float> r;
    bool any = false;
    for (int i = 0; i < TrackGhostTrail::historyLength; ++i)
        if (g.activeHistory[(size_t)i])
        {
            const auto p = V::plotPoint (plot, g.balanceHistory[(size_t)i], g.levelHistory[(size_t)i]);
            r = any ? r.getUnion ({p, p}) : juce::Rectangle<float> (p, p);
            any = true;
        }
    return any ? r.expanded (2.0f).getSmallestIntegerContainer() : juce::Rectangle<int>();
}

// The ring's box and the line in short stretches: a long slanting line's bounding box would repaint
// pucks it passes nowhere near.
void addMotionLineArea (juce::RectangleList<int>& areas, const V::MotionLine& m)
{
    if (!m.shown)
        return;
    const auto ring = m.line.getEnd();
    areas.add (juce::Rectangle<float> (ring, ring).expanded (9.0f).getSmallestIntegerContainer());
    // Stretches are at most 24 pixels long: a 100 pixel line gets 5 of 20 each. A line without
    // length still gets one.
    const int stretches = std::max (1, (int)std::ceil (m.line.getLength() / 24.0f));
    for (int i = 0; i < stretches; ++i)
    {
        const auto a = m.line.getPointAlongLineProportionally ((float)i / (float)stretches);
        const auto b = m.line.getPointAlongLineProportionally ((float)(i + 1) / (float)stretches);
        areas.add (juce::Rectangle<float> (a, b).expanded (1.5f).getSmallestIntegerContainer());
    }
}
} // namespace

// Meters and trails of every track and the master's marker, from the engine's peaks.
void VisualMixerPanel::updateLevelGhosts (double now)
{
    // The looks must be saved before the update overwrites the trails. The other way round, old
    // and new would match and nothing would be marked for repaint.
    collectGhostLooks();
    levelGhosts.update (store.getState(), engine, now);
}

// Records how each shown track was last drawn: meter levels, trail area, motion line, and whether
// the history entry about to be overwritten was active. The room views keep none, so nothing is
// compared there.
void VisualMixerPanel::collectGhostLooks()
{
    ghostLooks.clear();
    if (cameraMode != 0)
        return;
    const auto plot = plotBounds();
    for (const auto& c : getChannels())
        if (isTrackShown (c))
            if (const auto* g = ghostOf (c.trackIndex))
                ghostLooks.push_back ({c.trackIndex, &c, meterLook (*g, meterTime), areGhostsShown() ? trailArea (plot, *g) : juce::Rectangle<int>(),
                                       motionLineOf (c, V::flatPuckBounds (plot, c.pan, c.volume)),
                                       g->activeHistory[(size_t)g->historyIndex]});
}

void VisualMixerPanel::addGhostRepaints (juce::RectangleList<int>& areas)
{
    if (cameraMode != 0)
        return;
    const auto plot = plotBounds();
    for (const auto& look : ghostLooks)
    {
        const auto* g = ghostOf (look.slot);
        if (g == nullptr)
            continue;
        const auto square = V::flatPuckBounds (plot, look.channel->pan, look.channel->volume);
        if (meterLook (*g, meterTime) != look.meters)
        {
            // Only the two meter columns beside the puck, each 3 by 34 pixels: with a puck
            // starting at x 100, the left one covers 91 to 94.
            areas.add ({square.getX() - 9, square.getCentreY() - 17, 3, 34});
            areas.add ({square.getRight() + 6, square.getCentreY() - 17, 3, 34});
        }
        // historyIndex is the next entry to be written, so the newest is the one before it. Adding
        // historyLength first keeps the index from becoming -1 when historyIndex is 0.
        const bool newest = g->activeHistory[(size_t)((g->historyIndex + historyLength - 1) % historyLength)];
        // A trail changes when a point joins it or an old one drops out. The union covers both its
        // old and its new place.
        if (areGhostsShown() && (look.overwrittenActive || newest))
            areas.add (look.trail.getUnion (trailArea (plot, *g)));
        // The old line's area has to be repainted along with the new one, or its last drawing
        // would stay on screen.
        if (const auto motion = motionLineOf (*look.channel, square); motion.area != look.motion.area)
        {
            addMotionLineArea (areas, look.motion);
            addMotionLineArea (areas, motion);
        }
    }
    // An inactive marker is an empty rectangle, so appearing, moving and vanishing are all one
    // comparison. Both places are added, and the list ignores an empty one.
    const auto marker = areGhostsShown() && levelGhosts.masterActive ? masterMarkerArea() : juce::Rectangle<int>();
    if (marker != masterMarkerShown)
    {
        areas.add (masterMarkerShown);
        areas.add (marker);
    }
    masterMarkerShown = marker;
}

void VisualMixerPanel::resized()
{
    auto area = getLocalBounds();
    // Carved from the right edge inwards: at a width of 1000 the loudness meter starts at 900 and
    // the strip at 791. The minimum lets a narrow panel shrink them, the strip first.
    loudnessMeter.setBounds (area.removeFromRight (std::min (area.getWidth(), 100)));
    masterStrip->setBounds (area.removeFromRight (std::min (area.getWidth(), 109)));
    layoutButtons();
}

void VisualMixerPanel::layoutButtons()
{
    // Left of the chips at the plot's top right: the guide (room only), then the tracks button.
    const auto plot = plotBounds();
    if (plot.getWidth() <= 0 || getHeight() <= 24)
    {
        guideButton.setVisible (false);
        tracksButton.setVisible (false);
        return;
    }
    // The buttons line up with the leftmost chip: the pan energy chip where it has bounds,
    // otherwise the mode chip.
    const auto anchor = panEnergyChipBounds().isEmpty() ? modeChipBounds() : panEnergyChipBounds();
    const int chipsLeft = anchor.getX(), y = anchor.getY();
    // The guide takes 160 pixels and a gap of 6, and must not start left of 16. With chips at 500
    // it spans 334 to 494.
    const bool guideShown = cameraMode > 0 && chipsLeft - 166 >= 16;
    guideButton.setBounds (chipsLeft - 166, y, 160, 18);
    guideButton.setVisible (guideShown);
    // Placed against the guide if that is shown, otherwise against the chips, with 128 pixels and
    // a gap of 6. With the guide at 334 it starts at 200; below 16 it is hidden.
    const int tracksX = (guideShown ? chipsLeft - 166 : chipsLeft) - 134;
    tracksButton.setBounds (tracksX, y, 128, 18);
    tracksButton.setVisible (tracksX >= 16);
}
