/*
 * Joins the header column, the track lanes, the ruler lanes and the toolbar into one arrangement
 * view and keeps them in step. The panel holds the row model, zoom, meter, loop range, song end
 * and playhead; the time setters store a value and pass it to the lanes, and a lane made later
 * catches up through pushTimeToLane(). Tracks are numbered from 0 and index several parallel
 * lists, while -1 is the master, which is held apart. setTrackRows() resizes those lists, fills in
 * the values and lays the content out.
 */
#include "arrangement/view/TracksArrangementPanel.h"

#include "arrangement/view/ArrangementGrid.h"
#include "arrangement/view/RulerLaneStack.h"
#include "arrangement/view/TracksArrangementPanelParts.h"
#include "theme/ThemePalette.h"

#include <algorithm>
#include <cmath>

namespace Arr = Virodad::Arrangement;

// ---- construction

TracksArrangementPanel::TracksArrangementPanel()
{
    headerBar = std::make_unique<TracksHeaderBar>();
    infoContent = std::make_unique<TracksInfoContent> (*this);
    lanesContent = std::make_unique<TracksLanesContent> (*this);
    collabOverlay = std::make_unique<Virodad::Arrangement::CollabOverlayLayer>();
    lanesContent->addChildComponent (*collabOverlay);
    wireEmptyAreas();
    addAndMakeVisible (*headerBar);
    headerBar->onViewChanged = [this] (TrackAreaView view) { setViewMode (view); };
    popOutButton.setButtonText (TRANS ("Open in window"));
    popOutButton.setTooltip (TRANS ("Open in window"));
    popOutButton.onClick = [this]
    {
        if (onOpenInWindow)
            onOpenInWindow();
    };
    headerBar->addChildComponent (popOutButton);
    rulerLanes = std::make_unique<RulerLaneStack> (*this);
    // The ruler lanes start at the panel's zoom; later changes have to be passed on as well, or
    // they would drift from the track lanes.
    rulerLanes->setPixelsPerBeat (pixelsPerBeat);
    wireRulerLanes();

    // The panel keeps ownership of the content, so false stops the viewport from deleting it.
    infoViewport.setViewedComponent (infoContent.get(), false);
    infoViewport.setScrollBarsShown (false, false);
    lanesViewport.setViewedComponent (lanesContent.get(), false);
    lanesViewport.setScrollBarsShown (true, false);
    lanesViewport.getVerticalScrollBar().addListener (this);
    lanesViewport.getHorizontalScrollBar().addListener (this);
    addAndMakeVisible (infoViewport);
    addAndMakeVisible (lanesViewport);

    horizontalScrollBar.addListener (this);
    horizontalScrollBar.setAutoHide (false);
    addAndMakeVisible (horizontalScrollBar);
    horizontalScrollBar.setVisible (false); // the layout shows it once it has a place

    zoomSlider.setSliderStyle (juce::Slider::LinearBar);
    zoomSlider.setLookAndFeel (&zoomLook);
    zoomSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    zoomSlider.setRange (0.0, 1.0);
    // Sent without notification and before onValueChange is set: the slider shows the default zoom
    // but doesn't apply it.
    zoomSlider.setValue (Arr::logProportion (Arr::defaultPixelsPerBeat, Arr::minFitFloor, Arr::maxPixelsPerBeat),
                         juce::dontSendNotification);
    zoomSlider.setTooltip (TRANS ("Horizontal zoom"));
    // A double click (or an alt click) goes back to the default zoom.
    zoomSlider.setDoubleClickReturnValue (
        true, Arr::logProportion (Arr::defaultPixelsPerBeat, Arr::minFitFloor, Arr::maxPixelsPerBeat),
        juce::ModifierKeys::altModifier);
    zoomSlider.onValueChange = [this]
    {
        // While this flag is set, a move of the slider must not come back as a new zoom.
        if (syncingZoom)
            return;
        const double v = zoomSlider.getValue();
        // The scale is logarithmic, so equal steps multiply the zoom equally: 0 gives the floor
        // and 1 the maximum. If these were 1 and 100, the middle would give 10.
        setPixelsPerBeat (Arr::minFitFloor * std::pow (Arr::maxPixelsPerBeat / Arr::minFitFloor, v));
    };
    addAndMakeVisible (zoomSlider);
    // Their right clicks open the zoom-bar menu (mouseDown).
    zoomSlider.addMouseListener (this, false);
    horizontalScrollBar.addMouseListener (this, false);
    zoomToFitButton.onClick = [this] { toggleZoomToFit(); };
    addAndMakeVisible (zoomToFitButton);

    columnSplitter.minPosition = minInfoColumnWidth;
    columnSplitter.maxPosition = maxInfoColumnWidth;
    columnSplitter.position = infoColumnWidth;
    columnSplitter.onPositionChanged = [this] (int width)
    {
        // The callback then gets the stored width, not the dragged one, so it reports what
        // setInfoColumnWidth() made of it.
        setInfoColumnWidth (width);
        if (onInfoColumnWidthChanged)
            onInfoColumnWidthChanged (infoColumnWidth);
    };
    addAndMakeVisible (columnSplitter);

    buildToolbar();
    snapLabel.setText (TRANS ("Snap:"), juce::dontSendNotification);
    snapLabel.setFont (juce::Font (13.0f));
    snapLabel.setColour (juce::Label::textColourId, ThemePalette::instance().text.label);
    headerBar->addAndMakeVisible (snapLabel);
    snapComboBox.setTooltip (TRANS ("Snap resolution. Adaptive snaps to the finest grid line shown, so it gets finer as you zoom in."));
    snapComboBox.onSnapChanged = [this] (double beats)
    {
        // Runs first, as the intent carries selectedSnapBeats: the choice itself, -1 for adaptive,
        // and not the grid step it resolves to.
        setGridSnapBeats (beats);
        send (Arr::SetGridSnapIntent{selectedSnapBeats});
        if (onGridChoiceChanged)
            onGridChoiceChanged();
    };
    headerBar->addAndMakeVisible (snapComboBox);

    masterHeader = std::make_unique<TrackInfoComponent> (-1, true);
    masterHeader->trackColour = ThemePalette::instance().masterTrackColor;
    masterLane = std::make_unique<TrackLaneComponent> (-1);
    masterLane->trackKind = Arr::busKind;
    masterLane->trackColour = ThemePalette::instance().masterTrackColor;
    infoContent->addAndMakeVisible (*masterHeader);
    lanesContent->addAndMakeVisible (*masterLane);
    collabOverlay->toFront (false);
    // The master isn't in the track lists, so it is wired and given the time here, as
    // createTrackComponents() does for a track.
    wireLane (*masterLane);
    wireHeader (*masterHeader);
    pushTimeToLane (*masterLane);
    for (auto* splitter : {&masterInfoSplitter, &masterLaneSplitter})
    {
        splitter->setLimits (Arr::minRowHeight, Arr::maxRowHeight, rows.defaultTrackHeight);
        // Both master grips set row -1 and ignore the row they are given.
        splitter->onHeightDragged = [this] (int, int height) { setTrackHeight (-1, height, 0, -1); };
    }
    infoContent->addAndMakeVisible (masterInfoSplitter);
    lanesContent->addAndMakeVisible (masterLaneSplitter);
    // A newly added child lies on top of its siblings, so the overlay is raised again after the
    // splitter.
    collabOverlay->toFront (false);
    setWantsKeyboardFocus (true);
    addMouseListener (&focusAfterPress, true);
    registerArrangementCommands();
    // Reaches the master lane and the ruler lanes, so both must exist by now.
    setGridSnapBeats (snapComboBox.getSnapBeats());
    syncZoomControls();
    setFilterButtonImages();
    refreshToolbarState();
    deleteTrackButton.setEnabled (true); // until the first selection arrives
    updateContentLayout();
}

TracksArrangementPanel::~TracksArrangementPanel()
{
    removeMouseListener (&focusAfterPress);
    // JUCE requires a look-and-feel to be detached from its components before it is destroyed.
    zoomSlider.setLookAndFeel (nullptr);
    lanesViewport.getVerticalScrollBar().removeListener (this);
    lanesViewport.getHorizontalScrollBar().removeListener (this);
    horizontalScrollBar.removeListener (this);
}

// ---- rows

TrackLaneComponent* TracksArrangementPanel::getLane (int track) const
{
    // -1 is the master. Any other index outside the list gives null, which callers have to check.
    if (track == -1)
        return masterLane.get();
    return track >= 0 && track < (int) lanes.size() ? lanes[(size_t) track].get() : nullptr;
}

TrackInfoComponent* TracksArrangementPanel::getHeader (int track) const
{
    if (track == -1)
        return masterHeader.get();
    return track >= 0 && track < (int) headers.size() ? headers[(size_t) track].get() : nullptr;
}

juce::Component& TracksArrangementPanel::getLanesContent()
{
    return *lanesContent;
}

int TracksArrangementPanel::getLaneWatermarkMaskBuilds() const
{
    return lanesContent->logo.getMaskBuildCount();
}

juce::Component& TracksArrangementPanel::getInfoContent()
{
    return *infoContent;
}

bool TracksArrangementPanel::isAutomationLaneShown (int trackIndex, const juce::String& parameterId) const
{
    // The master has no clip lanes to show here, so -1 is answered with false.
    if (trackIndex < 0 || trackIndex >= rows.trackCount() || (size_t) trackIndex >= lanes.size())
        return false;
    const auto& lane = lanes[(size_t) trackIndex];
    return lane != nullptr && (lane->hasAutomationRow (parameterId) || lane->hasClipAutomationRow (parameterId));
}

// Adds one clip automation row at the end of a track's rows. Nothing happens for an unknown track,
// an empty id or a parameter that already has a track or clip row, so a second call adds no
// duplicate.
void TracksArrangementPanel::showAutomationLane (int trackIndex, const juce::String& parameterId,
                                                 const juce::String& displayName, float baseline)
{
    if (trackIndex < 0 || trackIndex >= rows.trackCount() || (size_t) trackIndex >= lanes.size()
        || parameterId.isEmpty() || isAutomationLaneShown (trackIndex, parameterId))
        return;
    TrackLaneComponent::AutomationRow row;
    row.parameterId = parameterId;
    row.displayName = displayName;
    row.isClipAutomation = true; // each clip's curve of the target
    row.defaultValue = baseline;
    // Kept by track id, not by index, so that appendShownClipLanes() finds it again after tracks
    // have moved. This takes a copy because the row itself is moved away below.
    shownClipLanes[rows.trackIdAt (trackIndex)].push_back (row);

    auto& lane = *lanes[(size_t) trackIndex];
    auto shown = lane.getAutomationRows();
    shown.push_back (std::move (row));
    // The model's count has to match the lane's rows before the layout runs.
    rows.rows[(size_t) trackIndex].automationRows = (int) shown.size();
    lane.setAutomationRows (std::move (shown));
    updateContentLayout();
}

// Puts the remembered clip rows back into a list of rows. Only a clip row of the same parameter
// counts as a duplicate; a track automation row of it doesn't keep the clip row out.
void TracksArrangementPanel::appendShownClipLanes (int trackIndex,
                                                   std::vector<TrackLaneComponent::AutomationRow>& shown) const
{
    const auto found = shownClipLanes.find (rows.trackIdAt (trackIndex));
    if (found == shownClipLanes.end())
        return;
    for (const auto& extra : found->second)
        if (std::none_of (shown.begin(), shown.end(), [&extra] (const auto& r) { return r.isClipAutomation && r.parameterId == extra.parameterId; }))
            shown.push_back (extra);
}

// Takes an index but erases by track id, so it has to run while the row still holds that id.
void TracksArrangementPanel::forgetShownClipLanes (int trackIndex)
{
    if (trackIndex >= 0 && trackIndex < rows.trackCount())
        shownClipLanes.erase (rows.trackIdAt (trackIndex));
}

// Grows or shrinks the row lists at their end, within 0..maxTracks. It neither fills in values nor
// lays out; setTrackRows() does both afterwards.
void TracksArrangementPanel::resizeRowCount (int count)
{
    count = juce::jlimit (0, Arr::maxTracks, count);
    while ((int) lanes.size() > count)
    {
        // A clip drag the going lane runs ends before the lane does.
        lanes.back()->clearClips();
        // The four lists lose their last entry together, since one index is used for them all.
        laneSplitters.pop_back();
        infoSplitters.pop_back();
        lanes.pop_back();
        headers.pop_back();
    }
    // A master row shown last stays last: new tracks come above it, however
    // they were added and however the rows were dragged before.
    if (count > rows.trackCount() && rows.masterRowPosition >= rows.trackCount())
        rows.masterRowPosition = Arr::maxTracks;
    while ((int) lanes.size() < count)
        createTrackComponents ((int) lanes.size());
    // Resized last, because the master check above needs the old count. Going from 3 tracks to 5,
    // a master at position 3 moves to the end, while one at position 1 stays there.
    rows.rows.resize ((size_t) count);
    // A selection of 4 with 3 rows left becomes 2, and with no rows left -1.
    if (selectedTrack >= count)
        selectedTrack = count - 1;
}

// The row has to equal the current size of the lists: the parts are appended at the end and carry
// the index they are built with.
void TracksArrangementPanel::createTrackComponents (int row)
{
    auto lane = std::make_unique<TrackLaneComponent> (row);
    auto header = std::make_unique<TrackInfoComponent> (row, false);
    wireLane (*lane);
    wireHeader (*header);
    pushTimeToLane (*lane);
    lanesContent->addAndMakeVisible (*lane);
    infoContent->addAndMakeVisible (*header);
    for (auto* list : {&infoSplitters, &laneSplitters})
    {
        auto splitter = std::make_unique<TrackRowSplitter> (row);
        splitter->setLimits (Arr::minRowHeight, Arr::maxRowHeight, Arr::defaultRowHeight);
        splitter->onHeightDragged = [this] (int track, int height)
        {
            // The grip drags the whole row; the automation rows keep theirs.
            const int extra = rows.rowHeight (track) - rows.rows[(size_t) track].height;
            // A row 80 high with 60 of automation rows measures 140 in all; dragged to 150, it
            // stores 150 - 60 = 90.
            setTrackHeight (track, height - extra, 0, -1);
        };
        (list == &infoSplitters ? (juce::Component&) *infoContent : (juce::Component&) *lanesContent)
            .addAndMakeVisible (*splitter);
        list->push_back (std::move (splitter));
    }
    lanes.push_back (std::move (lane));
    headers.push_back (std::move (header));
    // The new lane and its splitter were added above the overlay.
    collabOverlay->toFront (false);
}

void TracksArrangementPanel::setTrackRows (const std::vector<TrackRow>& list)
{
    // Compared after the same clamp as in resizeRowCount(), so a list longer than maxTracks isn't
    // taken for a change when the panel is already full. Grouped edits have to end while the old
    // rows still exist.
    if (juce::jlimit (0, Arr::maxTracks, (int) list.size()) != rows.trackCount())
        endGroupedEditsBeforeRowCountChange();
    // The flag holds for the whole update and gets its earlier value back on return.
    const juce::ScopedValueSetter<bool> guard (applyingViewModel, true);
    resizeRowCount ((int) list.size());
    // Runs over the lanes, not the list: the clamp can leave the list longer but not shorter, so
    // list[i] stays in range.
    for (size_t i = 0; i < lanes.size(); ++i)
        setTrackHeaderValues ((int) i, list[i]);
    updateContentLayout();
}

// Copies one row's values into the model, the lane and the header. It lays nothing out, so a
// caller that changes a height or the collapsed flag has to follow with updateContentLayout().
void TracksArrangementPanel::setTrackHeaderValues (int track, const TrackRow& src)
{
    if (track < 0 || track >= rows.trackCount())
        return;
    const auto i = (size_t) track;
    auto& row = rows.rows[i];
    row.kind = src.kind;
    row.collapsed = src.collapsed;
    // Zero or less means the track has no height of its own and takes the default, which
    // setMasterRow() sets.
    row.height = src.height > 0 ? Arr::ArrangementRows::clampRowHeight (src.height) : rows.defaultTrackHeight;
    row.trackId = src.trackId;
    auto& lane = *lanes[i];
    lane.trackKind = src.kind;
    // The colour is a plain field, so the repaint has to be asked for here, and just when it
    // differs.
    if (lane.trackColour != src.colour)
    {
        lane.trackColour = src.colour;
        lane.repaint();
    }
    lane.setGreyedOut (src.dimmed);
    lane.setCollapsed (src.collapsed);
    auto& h = *headers[i];
    h.setTrackKind (src.kind);
    h.setTrackName (src.name);
    if (h.trackColour != src.colour)
    {
        h.trackColour = src.colour;
        h.repaint();
    }
    h.setMuteSolo (src.mute, src.solo);
    h.setDimmed (src.dimmed);
    h.setCollapsed (src.collapsed);
    h.setArmed (src.armed);
    h.setMonitoring (src.monitor);
    h.setHasEffects (src.hasEffects);
    h.setVolumePan (src.volume, src.pan);
    h.setIconName (src.iconFileName);
    h.setFreezeState (src.freezeState);
}

// Track -1 sets the master's clips, and an unknown track is skipped. The layout runs only when the
// content is too narrow for the song, so clips that end earlier don't shrink it here.
void TracksArrangementPanel::setTrackClips (int track, const std::vector<TrackLaneComponent::ClipVM>& clips,
                                            juce::uint64 hash)
{
    const juce::ScopedValueSetter<bool> guard (applyingViewModel, true);
    if (auto* lane = getLane (track))
        lane->setClips (clips, hash);
    // A longer song grows the content.
    if (lanesContent->getWidth() < (int) std::floor (contentBeats() * pixelsPerBeat))
        updateContentLayout();
}

// The height given here is also the default for tracks without one; zero or less goes back to
// defaultRowHeight.
void TracksArrangementPanel::setMasterRow (bool collapsed, int height)
{
    rows.defaultTrackHeight = height > 0 ? Arr::ArrangementRows::clampRowHeight (height) : Arr::defaultRowHeight;
    applyMasterCollapsed (collapsed);
    updateContentLayout();
}

void TracksArrangementPanel::setTrackTypeFilter (int mask)
{
    // Only the low four bits count, one per kind: 21 is 16 + 5 and acts as 5, which shows kinds 0
    // and 2.
    if (rows.kindFilter == (mask & 15))
        return;
    rows.kindFilter = mask & 15;
    visibleTrackTypes.clear();
    for (int type = 0; type < 4; ++type)
        if ((rows.kindFilter & (1 << type)) != 0)
            visibleTrackTypes.insert (type);
    updateFilterButton();
    applyTrackFilter (false);
}

// An id of 0 means no active content. Otherwise the first track lane holding the clip is taken;
// the master lane isn't searched, and a clip found nowhere leaves the track at -1.
void TracksArrangementPanel::setActiveContent (juce::int64 contentId)
{
    activeContentId = contentId;
    activeContentTrack = -1;
    if (contentId != 0)
        for (size_t i = 0; i < lanes.size(); ++i)
            if (lanes[i]->findClip (contentId) != nullptr)
            {
                activeContentTrack = (int) i;
                break;
            }
    refreshToolbarState();
}

// ---- time

void TracksArrangementPanel::pushTimeToLane (TrackLaneComponent& lane) const
{
    // Gives a new lane the values the time setters have sent out so far. A value added to those
    // setters belongs here too, or lanes made later would start without it.
    lane.pixelsPerBeat = pixelsPerBeat;
    lane.gridBeats = snapBeats;
    // A negative choice means adaptive; gridBeats already holds the step it resolved to.
    lane.adaptiveGrid = selectedSnapBeats < 0.0;
    lane.setMeterMap (meters);
    lane.setTempoBpm (tempoBpm);
    lane.setLoopRange (loopStart, loopEnd);
    lane.setSongEndBeat (songEndBeat);
    lane.setPlayheadBeat (playheadBeat);
    // A row made while a load has the lanes resting rests as well.
    if (interactionSuspended)
        lane.setSuspended (true);
}

// Visits the track lanes first and then the master, so it can run only once the constructor has
// made the master lane.
void TracksArrangementPanel::forEachLane (const std::function<void (TrackLaneComponent&)>& f)
{
    for (auto& l : lanes)
        f (*l);
    f (*masterLane);
}

void TracksArrangementPanel::setTimeSignature (int numerator, int denominator,
                                               const std::vector<Virodad::MeterPoint>& points)
{
    // The single numerator and denominator set the meter only when no points are given.
    if (points.empty())
        meters.setSingleMeter (numerator, denominator);
    else
        meters.setPoints (points);
    // Worked out before the snap code below, which measures a bar with it.
    barBeats = Arr::oneBarBeats (meters);
    snapComboBox.beatsPerBar = barBeats;
    forEachLane ([this] (TrackLaneComponent& l)
                 {
                     l.setMeterMap (meters);
                 });
    rulerLanes->signatures.setTimeSignature (numerator, denominator, points);
    rulerLanes->tempo.setMeterMap (meters);
    rulerLanes->harmony.setMeterMap (meters);
    rulerLanes->loopBar.setMeterMap (meters);
    // The bar choice (id 12) follows the meter: going from a 4-beat to a 3-beat bar turns a snap
    // of 4 into 3. Other fixed choices keep their length.
    if (selectedSnapBeats < 0.0)
        refreshAdaptiveGrid();
    else
        setGridSnapBeats (snapComboBox.getSelectedId() == 12 ? barBeats : selectedSnapBeats);
}

void TracksArrangementPanel::setTempoBpm (double bpm)
{
    // Limited before the comparison, so 1200 is no change when the tempo is already 1000.
    // Differences under a millionth are dropped as well.
    bpm = juce::jlimit (1.0, 1000.0, bpm);
    if (std::abs (bpm - tempoBpm) < 1e-6)
        return;
    tempoBpm = bpm;
    forEachLane ([bpm] (TrackLaneComponent& l) { l.setTempoBpm (bpm); });
}

void TracksArrangementPanel::setLoopRange (double start, double end)
{
    // Stored as well as passed on, since pushTimeToLane() reads the range for new lanes.
    loopStart = start;
    loopEnd = end;
    forEachLane ([=] (TrackLaneComponent& l) { l.setLoopRange (start, end); });
    rulerLanes->loopBar.setLoopRange (start, end);
}

void TracksArrangementPanel::setSongEndBeat (double beat)
{
    if (beat == songEndBeat)
        return;
    songEndBeat = beat;
    forEachLane ([beat] (TrackLaneComponent& l) { l.setSongEndBeat (beat); });
    // Leaves room for 16 beats after the end and at least 64 in all: at 20 px a beat an end at 100
    // needs 116 x 20 = 2320 px, and an end of -1 needs 1280.
    if (lanesContent->getWidth() < (int) (std::max (beat + 16.0, 64.0) * pixelsPerBeat))
        updateContentLayout();
}

void TracksArrangementPanel::setContentEndBeat (double beat)
{
    // Not the song end: while that is automatic (-1) the flag would sit at beat 0
    // and the tempo curve would run past the last clip.
    rulerLanes->markers.setContentEndBeat (beat);
    rulerLanes->tempo.setContentEndBeat (beat);
}

void TracksArrangementPanel::setPlayheadBeat (double beat, bool isPlaying)
{
    // Both values are compared, so starting or stopping on the same beat still gets through.
    if (beat == playheadBeat && isPlaying == playing)
        return;
    playheadBeat = beat;
    playing = isPlaying;
    // Stopped, the line still shows where playback will start.
    forEachLane ([beat] (TrackLaneComponent& l) { l.setPlayheadBeat (beat); });
    setRulerPlayhead (beat);
    // Moving the playhead while stopped doesn't scroll the view from here.
    if (playing)
        scrollToFollowPlayhead (beat);
}

// ---- grid

void TracksArrangementPanel::setGridSnapBeats (double beats)
{
    // Within 1e-9 of -1 means adaptive; any other negative value becomes 0, so -0.5 gives 0.
    selectedSnapBeats = std::abs (beats + 1.0) <= 1e-9 ? -1.0 : std::max (beats, 0.0);
    // Brings the box in line without calling onSnapChanged; a length with no id leaves it alone.
    // When a bar is 1 beat long, the bar choice (12) isn't replaced by 11, or it would stop
    // following the meter.
    if (const int id = Arr::gridIdForBeats (selectedSnapBeats, barBeats); id != 0)
        if (snapComboBox.getSelectedId() != id && ! (id == 11 && snapComboBox.getSelectedId() == 12 && barBeats == 1.0))
            snapComboBox.setSelectedId (id, juce::dontSendNotification);
    const bool adaptive = selectedSnapBeats < 0.0;
    forEachLane ([adaptive] (TrackLaneComponent& l)
                 {
                     if (l.adaptiveGrid != adaptive)
                     {
                         l.adaptiveGrid = adaptive;
                         l.repaint();
                     }
                 });
    // Comes after the choice is stored, because resolveGridBeats() reads it.
    setEffectiveSnap (resolveGridBeats());
}

// Sets the step in use, while selectedSnapBeats keeps the choice. The lanes' gridBeats is a plain
// field and is written without asking for a repaint.
void TracksArrangementPanel::setEffectiveSnap (double beats)
{
    snapBeats = std::max (beats, 0.0);
    forEachLane ([this] (TrackLaneComponent& l) { l.gridBeats = snapBeats; });
    rulerLanes->setSnapBeats (snapBeats);
}

// A fixed choice is its own answer; an adaptive one is worked out from zoom and meter, so it can
// change when either does.
double TracksArrangementPanel::resolveGridBeats() const
{
    if (selectedSnapBeats >= 0.0)
        return selectedSnapBeats;
    return Arr::resolveAdaptiveGrid (pixelsPerBeat, meters, barBeats);
}

// Has to run after a change of zoom or meter. A fixed grid isn't touched, and the lanes are told
// only when the step differs.
void TracksArrangementPanel::refreshAdaptiveGrid()
{
    if (selectedSnapBeats >= 0.0)
        return;
    if (const double g = resolveGridBeats(); g != snapBeats)
        setEffectiveSnap (g);
}

// Uses the resolved step, so the -1 of an adaptive choice doesn't reach the rounding.
double TracksArrangementPanel::snapBeat (double beat) const
{
    return Arr::snapBeat (beat, snapBeats);
}

