/*
 * Lays out the mixer as a scrolling canvas of track strips, a master canvas and a loudness column,
 * and keeps a controller-drivable parameter for each value that links can move. A store change
 * only raises a flag; channels() later turns it into a view model refresh. The model's version
 * then tells updateMappedControls when to add or drop parameters, and is part of what
 * refreshStripMarks compares before it recomputes link and automation marks. Rows are track
 * indices, with -1 for the master. The find methods return a track's control only after
 * updateMappedControls has created it.
 */
#include "mixer/panel/MixerPanel.h"
#include "Common/TargetKeys.h"

#include "engine/HostAudioProcessor.h"
#include "mixer/GainTaper.h"
#include "mixer/panel/MixerUiPath.h"
#include "platform/ResourceFolders.h"
#include "store/StateStore.h"
#include "theme/ThemePalette.h"
#include "resources/BinaryData.h"

#include <set>

namespace
{
using namespace Virodad::Mixer;
namespace S = VirodadStore;

const std::vector<ChannelVM>& emptyChannels()
{
    // Static, because callers get a reference that has to stay valid after the call.
    static const std::vector<ChannelVM> none;
    return none;
}

// The resources folder of the built-in icons ("icons").
juce::File findIconResourcesDirectory()
{
    return Virodad::Platform::findResourcesFolderHolding ("icons");
}

// An icon by file name: embedded ("bus_png", then "icons_bus_png"), else
// from the resources folder or its "icons" sub-folder; else no image.
juce::Image loadMixerIcon (const juce::String& fileName)
{
    const auto identifier = fileName.replaceCharacter ('.', '_');
    // Resource names carry no dots, so "bus.png" is looked up as "bus_png" and then as
    // "icons_bus_png".
    for (const auto& name : {identifier, "icons_" + identifier})
    {
        int size = 0;
        // The first name that exists ends the search, even when its data is too short to be an
        // image: four bytes or fewer give an empty image and the disk is not tried.
        if (const auto* data = BinaryData::getBinaryResource (name.toRawUTF8(), size); data != nullptr)
            return size > 4 ? juce::ImageFileFormat::loadFrom (data, (size_t)size) : juce::Image();
    }
    const auto dir = findIconResourcesDirectory();
    for (const auto& f : {dir.getChildFile (fileName), dir.getChildFile ("icons").getChildFile (fileName)})
        if (f.existsAsFile())
            return juce::ImageFileFormat::loadFrom (f);
    return {};
}

// Where the icon picker's custom track icons live: the same folder the
// picker and the track headers read.
juce::File findCustomIconsFolder()
{
    // The finder gives the folder that holds "custom_icons", so the name is appended once more to
    // reach the icons themselves.
    return Virodad::Platform::findResourcesFolderHolding ("custom_icons").getChildFile ("custom_icons");
}

// Matches the index field, not the position in the list. Gives null when no track has that index,
// and otherwise a pointer into `s`, to be used only while that state's track list is unchanged.
const S::TrackState* trackWithIndex (const S::AppState& s, int index)
{
    for (const auto& t : s.tracks)
        if (t.index == index)
            return &t;
    return nullptr;
}
} // namespace

MixerPanel::MixerPanel (HostAudioProcessor& e, S::StateStore& s, const std::array<juce::Colour, 12>&)
    : UiClockedTimer (this, free), engine (e), store (s), loudnessFeed (MasterLoudnessFeed::forEngine (e))
{
    setOpaque (true);
    addAndMakeVisible (viewport);
    // The false leaves ownership of the canvas with the panel; the viewport must not delete it.
    viewport.setViewedComponent (&stripsCanvas, false);
    // Strips scroll sideways only: the horizontal bar appears when needed, the vertical one is
    // never shown.
    viewport.setScrollBarsShown (false, true, false, false);
    startTimerHz (24);
    lastSignalMs = nowMs();
    addAndMakeVisible (masterCanvas);

    loudnessSource = loudnessFeed->makeSource();
    loudnessMeter.setSource (&loudnessSource);
    // Resetting the loudness meter also clears the clip state of both channels in every strip
    // meter.
    loudnessMeter.onReset = [this] {
        for (auto& [key, m] : meters)
        {
            m.left.clearClip();
            m.right.clearClip();
        }
    };
    loudnessMeter.start();
    addAndMakeVisible (loudnessMeter);

    // The getter reads the store afresh on each call, so a relative controller step starts from
    // the current value and not from one remembered here. The master volume goes up to 1.5, while
    // track volumes go up to 2.
    masterVolumeControl.configure (
        &masterCanvas, [this] { return store.getState().project.masterVolume; }, [this] (float v) { setMasterVolume (v); },
        0.0f, 1.5f, 1.0f);
    masterVolumeControl.setControllerTargetId (Virodad::masterVolumeMappingId);
    wireCcUndoGroup (masterVolumeControl, "MIDI: Master Volume");
    masterPanControl.configure (
        &masterCanvas, [this] { return store.getState().project.masterPan; },
        [this] (float v) { sendIntent (SetMasterPanIntent{v}); }, -1.0f, 1.0f, 0.0f);
    masterPanControl.setControllerTargetId ("master/pan");
    wireCcUndoGroup (masterPanControl, "MIDI: Master Pan");
    // The position in this list is the index under which an image is later found, so the order of
    // the names must not change on its own.
    for (size_t k = 0; k < stripImages.size(); ++k)
        stripImages[k] = loadMixerIcon (std::array{"power_on.png", "power_off.png", "monitor_on.png", "monitor_off.png"}[k]);
    // Ordered by the kind number that trackIcon takes: 0 is the piano roll, 1 the sample, 2 the
    // beats and 3 the bus icon.
    for (size_t kind = 0; kind < defaultTrackIcons.size(); ++kind)
        defaultTrackIcons[kind] = loadMixerIcon (std::array{"pianoroll.png", "sample.png", "beats.png", "bus.png"}[kind]);

    setWantsKeyboardFocus (true);
    registerMixerCommands();
    // The listener holds a copy of the flag's pointer and not the panel, so a notification touches
    // no panel member. It does no work itself; channels() picks the flag up on its next call.
    stateListener = store.subscribe ([moved = stateMoved] (const S::AppState&) { moved->store (true); });
}

MixerPanel::~MixerPanel()
{
    // A controller burst still open would otherwise leave its undo group
    // open in the store, and later edits would fold into it.
    auto closeGesture = [] (MixerMappedControl& c) {
        if (c.isCcGestureActive())
            c.endCcGesture();
    };
    closeGesture (masterVolumeControl);
    closeGesture (masterPanControl);
    for (auto* map : {&trackVolumeControls, &trackPanControls, &trackSurroundAzimuthControls, &trackLatencyControls,
                      &trackInputGainControls, &masterInsertControls})
        for (auto& [k, c] : *map)
            closeGesture (c);
    for (auto& [k, inner] : trackSendControls)
        for (auto& [t, c] : inner)
            closeGesture (c);
    for (auto& [k, inner] : trackInsertControls)
        for (auto& [s, c] : inner)
            closeGesture (c);
    store.unsubscribe (stateListener);
    stopTimer();
}

// Loads a custom icon once and then serves it from the cache by name. An empty name or a missing
// file gives an empty image, and a missing file is not remembered, so an icon added later is found
// on a later call.
juce::Image MixerPanel::getCustomIcon (const juce::String& name)
{
    if (name.isEmpty())
        return {};
    if (const auto cached = customIcons.find (name); cached != customIcons.end())
        return cached->second;
    // A folder set in customIconsFolder takes the place of the search; an empty path means none
    // was set.
    const auto folder = customIconsFolder == juce::File() ? findCustomIconsFolder() : customIconsFolder;
    // The picker names an icon without its extension; older projects kept the whole file name.
    auto file = folder.getChildFile (name);
    // The name is tried as it stands first, so "kick.png" is found directly, while "kick" falls
    // through to "kick.png".
    if (!file.existsAsFile())
        file = folder.getChildFile (name + ".png");
    if (!file.existsAsFile())
        return {};
    auto image = juce::ImageFileFormat::loadFrom (file);
    // A file that does not read is tried again next time.
    if (image.isValid())
        customIcons[name] = image;
    return image;
}

// A custom icon wins over the default for the track's kind. A kind outside the default list, such
// as -1 or 4, gives an empty image instead of reading past the array.
juce::Image MixerPanel::trackIcon (const juce::String& iconFileName, int kind)
{
    if (auto custom = getCustomIcon (iconFileName); custom.isValid())
        return custom;
    return kind >= 0 && kind < (int)defaultTrackIcons.size() ? defaultTrackIcons[(size_t)kind] : juce::Image();
}

// Returns the strips to show, refreshing the model first only when something may have changed.
// Without a model or a refresh callback it returns the shared empty list. The reference points
// into the model, so a later call that refreshes can change what it shows.
const std::vector<ChannelVM>& MixerPanel::channels()
{
    if (viewModel == nullptr || !refreshViewModel)
        return emptyChannels();
    // Meters are polled apart: a tick in which nothing shown moved asks nothing.
    if (stateMoved->exchange (false))
        viewModelDirty = true;
    // Inputs that do not announce themselves through the store listener are watched by comparing a
    // key with the one last seen.
    if (viewModelInputsKey)
        if (const auto key = viewModelInputsKey(); key != seenInputsKey)
        {
            seenInputsKey = key;
            viewModelDirty = true;
        }
    // An empty list does not count as up to date: it is refreshed on each call until it has
    // channels.
    if (!viewModelDirty && !viewModel->channels.empty())
        return viewModel->channels;
    // Cleared before the refresh, so that a mark set while the refresh runs survives for the next
    // call.
    viewModelDirty = false;
    ++viewModelRefreshes;
    if (refreshViewModel())
        publishMeterLevels(); // a rebuilt list takes the live readings at once
    return viewModel->channels;
}

// Only marks the model as stale and asks for repaints; the refresh itself happens in the next
// channels() call.
void MixerPanel::refreshChannels()
{
    viewModelDirty = true;
    repaint();
    stripsCanvas.repaint();
}

// Sizes the strip canvas from the store's tracks. Each shown track adds the collapsed width, 62
// more when expanded, and a gap before it unless it is the first. One expanded and one collapsed
// strip thus take two collapsed widths, 62 and one gap, plus the add button area.
void MixerPanel::updateCanvasSize()
{
    int width = 0, shown = 0;
    for (const auto& t : store.getState().tracks)
        if ((trackTypeFilter >> (int)t.type) & 1)
        {
            width += collapsedStripWidth + (t.mixerCollapsed ? 0 : 62) + (shown > 0 ? stripGap : 0);
            ++shown;
        }
    width += addButtonAreaWidth;
    // Never narrower than the viewport, so the canvas covers it even with few strips or none.
    const int w = std::max (width, viewport.getWidth());
    const int h = std::max (viewport.getHeight(), 120);
    if (stripsCanvas.getWidth() != w || stripsCanvas.getHeight() != h)
        stripsCanvas.setSize (w, h);
}

void MixerPanel::resized()
{
    auto area = getLocalBounds();
    // Columns are cut from the right, loudness first and master second, so in a narrow panel the
    // track strips lose their room first. The minimum keeps a column from asking for more width
    // than is left.
    loudnessMeter.setBounds (area.removeFromRight (std::min (area.getWidth(), loudnessColumn)));
    const int masterWidth = store.getState().project.masterMixerCollapsed ? collapsedMasterColumn : expandedMasterColumn;
    masterCanvas.setBounds (area.removeFromRight (std::min (area.getWidth(), masterWidth)));
    viewport.setBounds (area);
    // Must come after the viewport has its bounds, because the canvas takes its least width and
    // its height from them.
    updateCanvasSize();
}

void MixerPanel::paint (juce::Graphics& g)
{
    // Opaque, so the windows and tabs beneath are not painted with it: the
    // canvases cover their areas and so does the (opaque) loudness column,
    // which JUCE then leaves out of this fill.
    g.setColour (::ThemePalette::instance().background.gradientEnd);
    g.fillRect (loudnessMeter.getBounds());
    // After resized() the three parts sit edge to edge. This fill matters only when their widths
    // add up to less than the panel's, and it covers just the span between strips and master.
    if (getWidth() > viewport.getWidth() + masterCanvas.getWidth() + loudnessMeter.getWidth())
        g.fillRect (getLocalBounds().withLeft (viewport.getRight()).withRight (masterCanvas.getX()));
}

void MixerPanel::wireCcUndoGroup (MixerMappedControl& control, const juce::String& label)
{
    control.groupRunsAsUndoSteps (store, label);
}

// Brings the controls in line with the tracks, sends and inserts in the store. Existing controls
// are kept, missing ones added and stale ones erased. Erasing runs the control's destructor, which
// ends a gesture still in progress and so closes its undo group.
void MixerPanel::updateMappedControls()
{
    // Called first because it may refresh the model and so move the version tested next.
    channels();
    if (viewModel == nullptr || viewModel->version == mappedControlsVersion)
        return;
    mappedControlsVersion = viewModel->version;

    const auto& state = store.getState();
    std::set<int> seen;
    // Builds a getter that looks the track up by index on each call. It holds no pointer into the
    // state, and returns the fallback once the track is gone.
    auto trackValue = [this] (int i, auto read, float fallback) {
        return [this, i, read, fallback] {
            const auto* t = trackWithIndex (store.getState(), i);
            return t != nullptr ? (float)read (*t) : fallback;
        };
    };
    for (const auto& t : state.tracks)
    {
        const int i = t.index;
        seen.insert (i);
        const auto prefix = "MIDI: Track " + juce::String (i + 1) + " ";
        auto make = [&] (std::map<int, MixerMappedControl>& map, const juce::String& id, const juce::String& word,
                         std::function<float()> getter, std::function<void (float)> setter, float lo, float hi, float reset) {
            // The control is built inside its map node, which stays put when other entries come
            // and go, so the `this` held by its undo callbacks remains right. A control that
            // already exists is left alone, which keeps its links and a gesture in progress.
            auto [it, added] = map.try_emplace (i);
            if (!added)
                return;
            it->second.configure (&stripsCanvas, std::move (getter), std::move (setter), lo, hi, reset);
            it->second.setControllerTargetId (id);
            wireCcUndoGroup (it->second, prefix + word);
        };
        const auto ti = juce::String (i);
        make (trackVolumeControls, "track/" + ti + "/volume", "Volume",
              trackValue (i, [] (const S::TrackState& x) { return x.volume; }, 1.0f),
              [this, i] (float v) { sendIntent (SetTrackVolumeIntent{i, v}); }, 0.0f, 2.0f, 1.0f);
        make (trackPanControls, "track/" + ti + "/pan", "Pan", trackValue (i, [] (const S::TrackState& x) { return x.pan; }, 0.0f),
              [this, i] (float v) { sendIntent (SetTrackPanIntent{i, v}); }, -1.0f, 1.0f, 0.0f);
        make (trackSurroundAzimuthControls, "track/" + ti + "/surround/az", "Surround Azimuth",
              trackValue (i, [] (const S::TrackState& x) { return x.surroundAzimuthDeg; }, 0.0f),
              [this, i] (float v) { sendIntent (SetTrackSurroundAzimuthIntent{i, v}); }, -180.0f, 180.0f, 0.0f);
        make (trackLatencyControls, "mixer/track/" + ti + "/latency", "Latency Trim",
              trackValue (i, [] (const S::TrackState& x) { return x.delayOffsetSamples; }, 0.0f),
              [this, i] (float v) {
                  // The delay is kept in whole samples: 480.6 is sent as 481, and anything outside
                  // 0 to 96000 is brought to the nearer end before rounding.
                  sendIntent (SetTrackDelayOffsetIntent{i, juce::roundToInt (juce::jlimit (0.0f, 96000.0f, v)), 0});
              },
              0.0f, 96000.0f, 0.0f);
        make (trackInputGainControls, "mixer/track/" + ti + "/input-gain", "Input Gain",
              trackValue (i, [] (const S::TrackState& x) { return x.audioInputGainDb; }, 0.0f),
              [this, i] (float v) { sendIntent (SetAudioInputGainIntent{i, juce::jlimit (-100.0f, 20.0f, v)}); }, -100.0f,
              20.0f, 0.0f);

        auto& sends = trackSendControls[i];
        const auto targets = t.resolvedOutputTargets();
        std::set<juce::int64> wanted;
        // A track without output targets still gets one send control, under target id 0 with level
        // 1. When several targets share an id, the first creates the control and the others find
        // it there.
        for (const auto& target : (targets.empty() ? std::vector<S::OutputTarget>{{0, 1.0f}} : targets))
        {
            const auto id = target.targetTrackId;
            wanted.insert (id);
            auto [it, added] = sends.try_emplace (id);
            if (!added)
                continue;
            it->second.configure (
                &stripsCanvas,
                [this, i, id] {
                    // Searches by target id and not by position, so the level stays right when
                    // targets are reordered. It reads 1 when the track or the target no longer
                    // exists.
                    if (const auto* x = trackWithIndex (store.getState(), i))
                        for (const auto& o : x->resolvedOutputTargets())
                            if (o.targetTrackId == id)
                                return o.level;
                    return 1.0f;
                },
                [this, i, id] (float v) { sendIntent (SetTrackSendLevelIntent{i, id, v}); }, 0.0f, 1.0f, 1.0f);
            it->second.setControllerTargetId ("mixer/track/" + ti + "/send/" + juce::String (id));
            wireCcUndoGroup (it->second, prefix + "Send");
        }
        // Drops sends whose target is no longer wanted. The iterator returned by erase is the way
        // on, since the erased one is no longer valid.
        for (auto it = sends.begin(); it != sends.end();)
            it = wanted.count (it->first) == 0 ? sends.erase (it) : std::next (it);

        auto& inserts = trackInsertControls[i];
        const int n = (int)t.effects.size();
        for (int slot = 0; slot < n; ++slot)
        {
            // Keyed by slot number and not by effect: when effects change places, the control and
            // its link id stay with the slot.
            auto [it, added] = inserts.try_emplace (slot);
            if (!added)
                continue;
            it->second.configure (
                &stripsCanvas,
                [this, i, slot] {
                    const auto* x = trackWithIndex (store.getState(), i);
                    // The effect list may have become shorter since the control was made, so the
                    // slot is checked at each read.
                    return x != nullptr && slot < (int)x->effects.size() ? x->effects[(size_t)slot].mixLevel : 1.0f;
                },
                [this, i, slot] (float v) { sendIntent (SetInsertMixIntent{i, slot, v}); }, 0.0f, 1.0f, 1.0f);
            it->second.setControllerTargetId ("mixer/track/" + ti + "/insert/" + juce::String (slot));
            wireCcUndoGroup (it->second, prefix + "Insert " + juce::String (slot + 1));
        }
        // Slots are ordered keys, so everything from n upwards goes at once: a track cut from five
        // effects to three loses slots 3 and 4.
        inserts.erase (inserts.lower_bound (n), inserts.end());
    }

    const int m = (int)state.project.masterEffects.size();
    for (int slot = 0; slot < m; ++slot)
    {
        auto [it, added] = masterInsertControls.try_emplace (slot);
        if (!added)
            continue;
        it->second.configure (
            &masterCanvas,
            [this, slot] {
                const auto& fx = store.getState().project.masterEffects;
                return slot < (int)fx.size() ? fx[(size_t)slot].mixLevel : 1.0f;
            },
            [this, slot] (float v) { sendIntent (SetMasterInsertMixIntent{slot, v}); }, 0.0f, 1.0f, 1.0f);
        it->second.setControllerTargetId ("mixer/master/insert/" + juce::String (slot));
        wireCcUndoGroup (it->second, "MIDI: Master Insert " + juce::String (slot + 1));
    }
    masterInsertControls.erase (masterInsertControls.lower_bound (m), masterInsertControls.end());

    // Removes entries for track indices not met in the loop above. For sends and inserts the entry
    // is the track's whole inner map, so all of its controls go together.
    auto prune = [&seen] (auto& map) {
        for (auto it = map.begin(); it != map.end();)
            it = seen.count (it->first) == 0 ? map.erase (it) : std::next (it);
    };
    prune (trackVolumeControls);
    prune (trackPanControls);
    prune (trackSurroundAzimuthControls);
    prune (trackLatencyControls);
    prune (trackInputGainControls);
    prune (trackSendControls);
    prune (trackInsertControls);
}

size_t MixerPanel::mappedControlCount() const
{
    // The 2 stands for master volume and master pan, which live outside the maps. One track with
    // one send and two inserts, and no master inserts, gives 2 + 5 + 1 + 2 = 10.
    size_t n = 2 + trackVolumeControls.size() + trackPanControls.size() + trackSurroundAzimuthControls.size()
               + trackLatencyControls.size() + trackInputGainControls.size() + masterInsertControls.size();
    for (const auto& [k, inner] : trackSendControls)
        n += inner.size();
    for (const auto& [k, inner] : trackInsertControls)
        n += inner.size();
    return n;
}

bool MixerPanel::hasAutomation (int row, const juce::String& parameterId) const
{
    return engine.hasAutomation (row, parameterId);
}

// Rows without marks are not stored, so a missing row means 0.
std::uint8_t MixerPanel::stripMarksOf (int row) const
{
    const auto found = stripMarks.find (row);
    return found != stripMarks.end() ? found->second : std::uint8_t{0};
}

// Recomputes which strips show a link or automation mark on volume and pan, and returns true only
// if some row's marks differ from before. Rows that differ also have their cached strip body
// dropped in both canvases, so the next paint draws the new marks.
bool MixerPanel::refreshStripMarks()
{
    const auto epoch = store.getStateEpoch();
    const auto links = MappedControlHelpers::linksGeneration();
    const auto version = viewModel != nullptr ? viewModel->version : -1;
    // Marks are rebuilt only when the store state, the controller links or the view model version
    // has moved since the last run; otherwise the stored ones stand.
    if (epoch == marksStateEpoch && links == marksLinksGeneration && version == marksVersion)
        return false;
    marksStateEpoch = epoch;
    marksLinksGeneration = links;
    marksVersion = version;
    // A row whose control has not been created counts as not linked. Mappings are loaded before
    // the links are read, so that a control not yet used by anyone still reports its own.
    auto linked = [] (MixerMappedControl* control) {
        if (control == nullptr)
            return false;
        control->ensureMappingsLoaded();
        return !control->getLinks().empty();
    };
    std::map<int, std::uint8_t> next;
    if (viewModel != nullptr)
        for (const auto& c : viewModel->channels)
        {
            const int row = RowId::of (c).value;
            const bool surround = !c.isMaster && c.surroundActive;
            // On a surround track the pan marks follow the azimuth control and its automation
            // instead of the plain pan. The master never takes this path.
            MixerMappedControl* pan = findPannerControl (row, surround);
            std::uint8_t marks = 0;
            if (linked (findVolumeControl (row)))
                marks |= volumeLinked;
            if (linked (pan))
                marks |= panLinked;
            if (hasAutomation (row, c.isMaster ? "master:volume" : "volume"))
                marks |= volumeAutomated;
            if (hasAutomation (row, surround ? "surround:az" : c.isMaster ? "master:pan" : "pan"))
                marks |= panAutomated;
            // Leaving out rows with 0 is what the second comparison below relies on to find marks
            // that have vanished.
            if (marks != 0)
                next[row] = marks;
        }
    bool changed = false;
    auto differs = [&] (int row) {
        changed = true;
        stripsCanvas.forgetStripBody (row);
        masterCanvas.forgetStripBody (row);
    };
    // Two passes are needed: this one finds rows whose marks are new or altered, the next one
    // finds rows that had marks and now have none. A row going from volumeLinked to 0 appears only
    // in the second.
    for (const auto& [row, marks] : next)
        if (stripMarksOf (row) != marks)
            differs (row);
    for (const auto& [row, marks] : stripMarks)
        if (!next.contains (row))
            differs (row);
    stripMarks = std::move (next);
    return changed;
}

// The pointer leads into a map entry and stays valid until updateMappedControls erases that entry,
// so it should not be kept across updates. The same holds for the other find methods.
MixerMappedControl* MixerPanel::findVolumeControl (int row)
{
    if (row == -1)
        return &masterVolumeControl;
    auto it = trackVolumeControls.find (row);
    return it != trackVolumeControls.end() ? &it->second : nullptr;
}

MixerMappedControl* MixerPanel::findPanControl (int row)
{
    if (row == -1)
        return &masterPanControl;
    auto it = trackPanControls.find (row);
    return it != trackPanControls.end() ? &it->second : nullptr;
}

// Surround applies to track rows only; the master row gets its plain pan control whatever the flag
// says.
MixerMappedControl* MixerPanel::findPannerControl (int row, bool surround)
{
    if (!surround || row < 0)
        return findPanControl (row);
    auto it = trackSurroundAzimuthControls.find (row);
    return it != trackSurroundAzimuthControls.end() ? &it->second : nullptr;
}

// Has no case for the master row, since input gain controls are made for tracks only.
MixerMappedControl* MixerPanel::findInputGainControl (int trackIndex)
{
    auto it = trackInputGainControls.find (trackIndex);
    return it != trackInputGainControls.end() ? &it->second : nullptr;
}

// `row` is a track index but `target` is a track id. The target is 0 for the send made for a track
// without output targets.
MixerMappedControl* MixerPanel::findSendControl (int row, juce::int64 target)
{
    auto it = trackSendControls.find (row);
    if (it == trackSendControls.end())
        return nullptr;
    auto c = it->second.find (target);
    return c != it->second.end() ? &c->second : nullptr;
}

MixerMappedControl* MixerPanel::findInsertControl (int row, int slot)
{
    if (row == -1)
    {
        auto it = masterInsertControls.find (slot);
        return it != masterInsertControls.end() ? &it->second : nullptr;
    }
    auto it = trackInsertControls.find (row);
    if (it == trackInsertControls.end())
        return nullptr;
    auto c = it->second.find (slot);
    return c != it->second.end() ? &c->second : nullptr;
}

// Turns a path into a component and an area in that component's own coordinates. An empty path
// means the whole panel; a path that is not recognised, or an element the canvas cannot find,
// gives no result.
std::optional<std::pair<juce::Component*, juce::Rectangle<int>>> MixerPanel::resolveUiPath (const juce::String& path)
{
    using Result = std::pair<juce::Component*, juce::Rectangle<int>>;
    if (path.isEmpty())
        return Result{this, getLocalBounds()};
    if (path == "tracks")
        return Result{&viewport, viewport.getLocalBounds()};
    if (path == "lufs" || path == "loudness")
        return Result{&loudnessMeter, loudnessMeter.getLocalBounds()};
    const auto target = parseMixerUiPath (path);
    using K = UiPathTarget::Kind;
    switch (target.kind)
    {
        case K::master: return Result{&masterCanvas, masterCanvas.getLocalBounds()};
        case K::masterElement:
            // The master canvas is asked with row -1, the same number that stands for the master
            // in the find methods.
            if (auto r = masterCanvas.findElementBounds (-1, target.element))
                return Result{&masterCanvas, *r};
            break;
        case K::trackElement:
            if (auto r = stripsCanvas.findElementBounds (target.trackIndex, target.element))
                return Result{&stripsCanvas, *r};
            break;
        default: break;
    }
    return std::nullopt;
}
