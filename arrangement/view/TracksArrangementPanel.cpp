#include "arrangement/view/TracksArrangementPanel.h"

#include "arrangement/view/ArrangementGrid.h"
#include "theme/ThemePalette.h"
#include "widgets/RulerPainters.h"

#include <algorithm>
#include <cmath>

namespace Arr = Virodad::Arrangement;

// ---- the small children

class TracksArrangementPanel::HeaderBar : public juce::Component
{
public:
    int infoWidth = 200;
    void paint (juce::Graphics& g) override
    {
        const auto& theme = ThemePalette::instance();
        g.fillAll (theme.background.gradientStart.brighter (0.06f));
        const juce::Rectangle<int> tab (6, 4, 64, getHeight() - 8);
        g.setColour (theme.button.backgroundDown);
        g.fillRoundedRectangle (tab.toFloat(), 4.0f);
        g.setColour (theme.text.title);
        g.setFont (juce::Font (13.0f, juce::Font::bold));
        g.drawText (TRANS ("Tracks"), tab, juce::Justification::centred, false);
        g.setColour (theme.app.splitter.background);
        g.fillRect (0, getHeight() - 1, getWidth(), 1);
    }
};

class TracksArrangementPanel::Ruler : public juce::Component
{
public:
    explicit Ruler (TracksArrangementPanel& p) : panel (p) { setOpaque (true); }

    void paint (juce::Graphics& g) override
    {
        const auto& theme = ThemePalette::instance();
        g.fillAll (theme.app.loopMarkers.background);
        const double ppb = panel.pixelsPerBeat;
        const double first = panel.getScrollX() / ppb;
        if (panel.loopEnd > panel.loopStart && panel.loopEnd >= 0.0)
        {
            const float x0 = (float) ((panel.loopStart - first) * ppb), x1 = (float) ((panel.loopEnd - first) * ppb);
            g.setColour (Virodad::loopRegionFill());
            g.fillRect (juce::Rectangle<float>::leftTopRightBottom (x0, 0.0f, x1, (float) getHeight()));
        }
        Virodad::RulerSpan span{0, getWidth(), ppb, first, &panel.meters};
        Virodad::drawBarRuler (g, span, {0, getHeight()});
        if (panel.playheadBeat >= 0.0)
        {
            g.setColour (theme.playheadColour());
            g.fillRect ((float) std::floor ((panel.playheadBeat - first) * ppb), 0.0f, 1.0f, (float) getHeight());
        }
        g.setColour (theme.app.splitter.background);
        g.fillRect (0, getHeight() - 1, getWidth(), 1);
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        const double beat = std::max (0.0, (e.position.x + panel.getScrollX()) / panel.pixelsPerBeat);
        panel.send (Arr::SeekToBeatIntent{panel.snapBeat (beat)});
    }

private:
    TracksArrangementPanel& panel;
};

class TracksArrangementPanel::InfoContent : public juce::Component
{
public:
    InfoContent() { setOpaque (true); }
    void paint (juce::Graphics& g) override { g.fillAll (ThemePalette::instance().app.tracks.laneBgDark); }
};

class TracksArrangementPanel::LanesContent : public juce::Component
{
public:
    LanesContent() { setOpaque (true); }
    void paint (juce::Graphics& g) override { g.fillAll (ThemePalette::instance().app.tracks.laneBgDark); }
};

// ---- construction

TracksArrangementPanel::TracksArrangementPanel()
{
    headerBar = std::make_unique<HeaderBar>();
    ruler = std::make_unique<Ruler> (*this);
    infoContent = std::make_unique<InfoContent>();
    lanesContent = std::make_unique<LanesContent>();
    addAndMakeVisible (*headerBar);
    addAndMakeVisible (*ruler);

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

    zoomSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    zoomSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    zoomSlider.setRange (0.0, 1.0);
    zoomSlider.setValue (Arr::logProportion (Arr::defaultPixelsPerBeat, Arr::minFitFloor, Arr::maxPixelsPerBeat),
                         juce::dontSendNotification);
    zoomSlider.setTooltip (TRANS ("Zoom"));
    zoomSlider.onValueChange = [this]
    {
        if (syncingZoom)
            return;
        const double v = zoomSlider.getValue();
        setPixelsPerBeat (Arr::minFitFloor * std::pow (Arr::maxPixelsPerBeat / Arr::minFitFloor, v));
    };
    addAndMakeVisible (zoomSlider);
    zoomFitButton.setTooltip (TRANS ("Zoom to fit"));
    zoomFitButton.onClick = [this] { zoomToFitAll(); };
    addAndMakeVisible (zoomFitButton);

    snapLabel.setText (TRANS ("Snap:"), juce::dontSendNotification);
    snapLabel.setFont (juce::Font (12.0f));
    headerBar->addAndMakeVisible (snapLabel);
    for (int id : Arr::gridMenuOrder())
        snapBox.addItem (TRANS (Arr::gridLabel (id)), id);
    snapBox.setSelectedId (Arr::gridIdForBeats (selectedSnapBeats, beatsPerBar), juce::dontSendNotification);
    snapBox.onChange = [this]
    {
        const double beats = Arr::snapDivisionToBeats (snapBox.getSelectedId(), beatsPerBar);
        setGridSnapBeats (beats);
        send (Arr::SetGridSnapIntent{beats});
    };
    headerBar->addAndMakeVisible (snapBox);
    addTrackButton.setTooltip (TRANS ("Add track..."));
    addTrackButton.onClick = [this] { addTrack (0); };
    headerBar->addAndMakeVisible (addTrackButton);

    masterHeader = std::make_unique<TrackInfoComponent> (-1, true);
    masterHeader->trackColour = ThemePalette::instance().masterTrackColor;
    masterLane = std::make_unique<TrackLaneComponent> (-1);
    masterLane->trackKind = Arr::busKind;
    masterLane->trackColour = ThemePalette::instance().masterTrackColor;
    infoContent->addAndMakeVisible (*masterHeader);
    lanesContent->addAndMakeVisible (*masterLane);
    wireLane (*masterLane);
    wireHeader (*masterHeader);
    pushTimeToLane (*masterLane);
}

TracksArrangementPanel::~TracksArrangementPanel()
{
    lanesViewport.getVerticalScrollBar().removeListener (this);
    lanesViewport.getHorizontalScrollBar().removeListener (this);
    horizontalScrollBar.removeListener (this);
}

// ---- rows

TrackLaneComponent* TracksArrangementPanel::getLane (int track) const
{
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

juce::Component& TracksArrangementPanel::getInfoContent()
{
    return *infoContent;
}

bool TracksArrangementPanel::isAutomationLaneShown (int trackIndex, const juce::String& parameterId) const
{
    if (trackIndex < 0 || trackIndex >= rows.trackCount() || (size_t) trackIndex >= lanes.size())
        return false;
    const auto& lane = lanes[(size_t) trackIndex];
    return lane != nullptr && lane->showsAutomationLane (parameterId);
}

void TracksArrangementPanel::resizeRowCount (int count)
{
    count = juce::jlimit (0, Arr::maxTracks, count);
    while ((int) lanes.size() > count)
    {
        lanes.pop_back();
        headers.pop_back();
    }
    while ((int) lanes.size() < count)
    {
        const int index = (int) lanes.size();
        auto lane = std::make_unique<TrackLaneComponent> (index);
        auto header = std::make_unique<TrackInfoComponent> (index, false);
        wireLane (*lane);
        wireHeader (*header);
        pushTimeToLane (*lane);
        lanesContent->addAndMakeVisible (*lane);
        infoContent->addAndMakeVisible (*header);
        lanes.push_back (std::move (lane));
        headers.push_back (std::move (header));
    }
    rows.rows.resize ((size_t) count);
}

void TracksArrangementPanel::setTrackRows (const std::vector<TrackRow>& list)
{
    const juce::ScopedValueSetter<bool> guard (applyingState, true);
    resizeRowCount ((int) list.size());
    for (size_t i = 0; i < lanes.size(); ++i)
    {
        const auto& src = list[i];
        auto& row = rows.rows[i];
        row.kind = src.kind;
        row.collapsed = src.collapsed;
        row.height = src.height > 0 ? Arr::ArrangementRows::clampRowHeight (src.height) : rows.defaultTrackHeight;
        row.trackId = src.trackId;
        auto& lane = *lanes[i];
        lane.trackKind = src.kind;
        if (lane.trackColour != src.colour)
        {
            lane.trackColour = src.colour;
            lane.repaint();
        }
        lane.setGreyedOut (src.dimmed);
        lane.setCollapsed (src.collapsed);
        const bool isSelected = (int) i == selectedTrack;
        if (lane.selected != isSelected)
        {
            lane.selected = isSelected;
            lane.repaint();
        }
        auto& h = *headers[i];
        h.setTrackKind (src.kind);
        h.setTrackName (src.name);
        if (h.trackColour != src.colour || h.selected != isSelected)
        {
            h.trackColour = src.colour;
            h.selected = isSelected;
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
    updateContentLayout();
}

void TracksArrangementPanel::setTrackClips (int track, const std::vector<TrackLaneComponent::ClipVM>& clips,
                                            juce::uint64 hash)
{
    const juce::ScopedValueSetter<bool> guard (applyingState, true);
    if (auto* lane = getLane (track))
        lane->setClips (clips, hash);
    // A longer song grows the content.
    if (lanesContent->getWidth() < (int) std::floor (contentBeats() * pixelsPerBeat))
        updateContentLayout();
}

void TracksArrangementPanel::setMasterRow (bool collapsed, int height)
{
    rows.masterCollapsed = collapsed;
    rows.defaultTrackHeight = height > 0 ? Arr::ArrangementRows::clampRowHeight (height) : Arr::defaultRowHeight;
    masterHeader->setCollapsed (collapsed);
    updateContentLayout();
}

void TracksArrangementPanel::setTrackTypeFilter (int mask)
{
    if (rows.kindFilter == (mask & 15))
        return;
    rows.kindFilter = mask & 15;
    updateContentLayout();
}

void TracksArrangementPanel::setSelectedTrack (int track)
{
    selectedTrack = track;
    for (size_t i = 0; i < lanes.size(); ++i)
    {
        const bool s = (int) i == track;
        if (lanes[i]->selected != s)
        {
            lanes[i]->selected = s;
            lanes[i]->repaint();
        }
        if (headers[i]->selected != s)
        {
            headers[i]->selected = s;
            headers[i]->repaint();
        }
    }
}

// ---- time

void TracksArrangementPanel::pushTimeToLane (TrackLaneComponent& lane) const
{
    lane.pixelsPerBeat = pixelsPerBeat;
    lane.gridBeats = snapBeats;
    lane.adaptiveGrid = selectedSnapBeats < 0.0;
    lane.beatsPerBar = beatsPerBar;
    lane.setTempoBpm (tempoBpm);
    lane.setLoopRange (loopStart, loopEnd);
    lane.setSongEndBeat (songEndBeat);
    lane.setPlayheadBeat (playing ? playheadBeat : -1.0);
}

void TracksArrangementPanel::forEachLane (const std::function<void (TrackLaneComponent&)>& f)
{
    for (auto& l : lanes)
        f (*l);
    f (*masterLane);
}

void TracksArrangementPanel::setTimeSignature (int numerator, int denominator,
                                               const std::vector<Virodad::MeterPoint>& points)
{
    beatsPerBar = std::max (1, numerator);
    if (points.empty())
        meters.setSingleMeter (numerator, denominator);
    else
        meters.setPoints (points);
    forEachLane ([this] (TrackLaneComponent& l)
                 {
                     l.beatsPerBar = beatsPerBar;
                     l.repaint();
                 });
    ruler->repaint();
    if (selectedSnapBeats < 0.0)
        refreshAdaptiveGrid();
    else
        setGridSnapBeats (snapBox.getSelectedId() == 12 ? (double) beatsPerBar : selectedSnapBeats);
}

void TracksArrangementPanel::setTempoBpm (double bpm)
{
    bpm = juce::jlimit (1.0, 1000.0, bpm);
    if (std::abs (bpm - tempoBpm) < 1e-6)
        return;
    tempoBpm = bpm;
    forEachLane ([bpm] (TrackLaneComponent& l) { l.setTempoBpm (bpm); });
}

void TracksArrangementPanel::setLoopRange (double start, double end)
{
    loopStart = start;
    loopEnd = end;
    forEachLane ([=] (TrackLaneComponent& l) { l.setLoopRange (start, end); });
    ruler->repaint();
}

void TracksArrangementPanel::setSongEndBeat (double beat)
{
    if (beat == songEndBeat)
        return;
    songEndBeat = beat;
    forEachLane ([beat] (TrackLaneComponent& l) { l.setSongEndBeat (beat); });
    if (lanesContent->getWidth() < (int) (std::max (beat + 16.0, 64.0) * pixelsPerBeat))
        updateContentLayout();
}

void TracksArrangementPanel::setPlayheadBeat (double beat, bool isPlaying)
{
    if (beat == playheadBeat && isPlaying == playing)
        return;
    const double old = playing ? playheadBeat : -1.0;
    playheadBeat = beat;
    playing = isPlaying;
    const double shown = playing ? beat : -1.0;
    forEachLane ([shown] (TrackLaneComponent& l) { l.setPlayheadBeat (shown); });
    // The ruler repaints two strips, like the lanes.
    const double first = getScrollX() / pixelsPerBeat;
    for (double b : {old, shown})
        if (b >= 0.0)
            ruler->repaint ((int) ((b - first) * pixelsPerBeat) - 2, 0, 6, ruler->getHeight());
    if (playing)
        scrollToFollowPlayhead (beat);
}

// ---- grid

void TracksArrangementPanel::setGridSnapBeats (double beats)
{
    selectedSnapBeats = std::abs (beats + 1.0) <= 1e-9 ? -1.0 : std::max (beats, 0.0);
    if (const int id = Arr::gridIdForBeats (selectedSnapBeats, beatsPerBar); id != 0)
        if (snapBox.getSelectedId() != id && ! (id == 11 && snapBox.getSelectedId() == 12 && beatsPerBar == 1))
            snapBox.setSelectedId (id, juce::dontSendNotification);
    const bool adaptive = selectedSnapBeats < 0.0;
    forEachLane ([adaptive] (TrackLaneComponent& l)
                 {
                     if (l.adaptiveGrid != adaptive)
                     {
                         l.adaptiveGrid = adaptive;
                         l.repaint();
                     }
                 });
    snapBeats = std::max (resolveGridBeats(), 0.0);
    forEachLane ([this] (TrackLaneComponent& l) { l.gridBeats = snapBeats; });
}

double TracksArrangementPanel::resolveGridBeats() const
{
    if (selectedSnapBeats >= 0.0)
        return selectedSnapBeats;
    return Arr::resolveAdaptiveGrid (pixelsPerBeat, meters, beatsPerBar);
}

void TracksArrangementPanel::refreshAdaptiveGrid()
{
    if (selectedSnapBeats >= 0.0)
        return;
    const double g = resolveGridBeats();
    if (g != snapBeats)
    {
        snapBeats = g;
        forEachLane ([g] (TrackLaneComponent& l) { l.gridBeats = g; });
    }
}

double TracksArrangementPanel::snapBeat (double beat) const
{
    return Arr::snapBeat (beat, snapBeats);
}

// ---- zoom and scrolling

double TracksArrangementPanel::contentBeats() const
{
    double end = 0.0;
    for (const auto& l : lanes)
        for (const auto& c : l->getClips())
            end = std::max (end, c.startBeat + c.lengthBeats);
    end = std::max (end, songEndBeat);
    return Arr::contentBeatsFor (end);
}

double TracksArrangementPanel::fitFloor() const
{
    return Arr::fitFloor (lanesViewport.getMaximumVisibleWidth(), contentBeats());
}

int TracksArrangementPanel::getScrollX() const
{
    return lanesViewport.getViewPositionX();
}

int TracksArrangementPanel::anchorX() const
{
    const auto mouse = lanesViewport.getMouseXYRelative();
    if (lanesViewport.getLocalBounds().contains (mouse) && lanesViewport.isMouseOver (true))
        return mouse.x;
    return lanesViewport.getMaximumVisibleWidth() / 2;
}

double TracksArrangementPanel::setPixelsPerBeat (double ppb)
{
    ppb = Arr::clampZoom (ppb, fitFloor());
    if (ppb == pixelsPerBeat)
        return ppb;
    const double old = pixelsPerBeat;
    const int anchor = anchorX();
    const int scroll = Arr::anchoredScroll (anchor, getScrollX(), old, ppb);
    pixelsPerBeat = ppb;
    forEachLane ([ppb] (TrackLaneComponent& l)
                 {
                     l.pixelsPerBeat = ppb;
                     l.repaint();
                 });
    refreshAdaptiveGrid();
    updateContentLayout();
    if (lanesContent->getWidth() < lanesViewport.getMaximumVisibleWidth() + scroll)
        lanesContent->setSize (lanesViewport.getMaximumVisibleWidth() + scroll, lanesContent->getHeight());
    lanesViewport.setViewPosition (scroll, lanesViewport.getViewPositionY());
    followReference = -1;
    syncZoomControls();
    ruler->repaint();
    return ppb;
}

void TracksArrangementPanel::setZoomAndScroll (double ppb, int scrollX)
{
    setPixelsPerBeat (ppb);
    scrollX = std::max (0, scrollX);
    if (lanesContent->getWidth() < lanesViewport.getMaximumVisibleWidth() + scrollX)
        lanesContent->setSize (lanesViewport.getMaximumVisibleWidth() + scrollX, lanesContent->getHeight());
    lanesViewport.setViewPosition (scrollX, lanesViewport.getViewPositionY());
}

void TracksArrangementPanel::zoomToFitAll()
{
    const int width = lanesViewport.getMaximumVisibleWidth();
    if (width <= 0)
        return;
    setPixelsPerBeat (width / contentBeats());
    lanesViewport.setViewPosition (0, lanesViewport.getViewPositionY());
}

void TracksArrangementPanel::zoomToBeatRange (double start, double end)
{
    const auto z = Arr::zoomForBeatRange (start, end, lanesViewport.getMaximumVisibleWidth(), fitFloor());
    if (z.valid)
        setZoomAndScroll (z.pixelsPerBeat, (int) std::round (z.firstBeat * z.pixelsPerBeat));
}

void TracksArrangementPanel::syncZoomControls()
{
    const juce::ScopedValueSetter<bool> guard (syncingZoom, true);
    zoomSlider.setValue (Arr::logProportion (pixelsPerBeat, Arr::minFitFloor, Arr::maxPixelsPerBeat),
                         juce::dontSendNotification);
}

void TracksArrangementPanel::setFollowMode (int mode)
{
    if (mode == followMode)
        return;
    followMode = mode;
    userScrolledAway = false;
    followReference = -1;
    if (mode != 0 && playing && playheadBeat >= 0.0)
        scrollToFollowPlayhead (playheadBeat);
}

void TracksArrangementPanel::scrollToFollowPlayhead (double beat)
{
    if (followMode == 0)
        return;
    if (beat < 0.0)
    {
        userScrolledAway = false;
        followReference = -1;
        return;
    }
    const int width = lanesViewport.getMaximumVisibleWidth();
    if (width <= 0 || userScrolledAway)
        return;
    const int viewX = getScrollX();
    if (followReference >= 0 && viewX != followReference)
    {
        userScrolledAway = true;
        return;
    }
    const double x = beat * pixelsPerBeat;
    if (followMode == 2 || x < viewX || x >= viewX + width)
    {
        const double lead = followMode == 2 ? width / 2.0 : width / 10.0;
        const int target = (int) std::round (juce::jlimit (0.0, (double) std::max (0, lanesContent->getWidth() - width), x - lead));
        if (target != viewX)
            lanesViewport.setViewPosition (target, lanesViewport.getViewPositionY());
    }
    followReference = getScrollX();
}

void TracksArrangementPanel::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& w)
{
    const float delta = Arr::wheelDelta (w.deltaX, w.deltaY);
    if (std::abs (delta) < 1e-6f)
        return;
    if (e.mods.isCtrlDown() || e.mods.isCommandDown())
    {
        setPixelsPerBeat (pixelsPerBeat * Arr::zoomStepFactor (juce::jlimit (-1.0f, 1.0f, delta), 0.2));
        return;
    }
    const auto pos = lanesViewport.getViewPosition();
    int x = pos.x, y = pos.y;
    if (e.mods.isShiftDown())
        x = std::max (0, pos.x - (int) std::round (delta * 160.0f));
    else
    {
        x = std::max (0, pos.x - (int) std::round (w.deltaX * 160.0f));
        y = std::max (0, pos.y - (int) std::round (w.deltaY * 160.0f));
        if (lanesViewport.getMaximumVisibleHeight() >= lanesContent->getHeight() && std::abs (w.deltaY) > 1e-6f)
            x = std::max (0, pos.x - (int) std::round (w.deltaY * 160.0f));
    }
    if (x != pos.x || y != pos.y)
        lanesViewport.setViewPosition (x, y);
}

void TracksArrangementPanel::mouseMagnify (const juce::MouseEvent& e, float scale)
{
    if (e.eventComponent == this)
        return;
    setPixelsPerBeat (scale * pixelsPerBeat);
}

void TracksArrangementPanel::scrollBarMoved (juce::ScrollBar* bar, double start)
{
    if (syncingScroll)
        return;
    const juce::ScopedValueSetter<bool> guard (syncingScroll, true);
    if (bar == &lanesViewport.getVerticalScrollBar())
        infoViewport.setViewPosition (0, (int) start);
    else if (bar == &lanesViewport.getHorizontalScrollBar())
    {
        horizontalScrollBar.setCurrentRangeStart (start, juce::dontSendNotification);
        ruler->repaint();
    }
    else if (bar == &horizontalScrollBar)
    {
        lanesViewport.setViewPosition ((int) start, lanesViewport.getViewPositionY());
        ruler->repaint();
    }
}

// ---- layout

void TracksArrangementPanel::resized()
{
    auto area = getLocalBounds();
    auto header = area.removeFromTop (std::min (headerHeight, area.getHeight()));
    headerBar->setBounds (header);
    headerBar->infoWidth = infoColumnWidth;
    const int toolbarLeft = infoColumnWidth + 15, toolbarRight = header.getWidth() - 10;
    addTrackButton.setBounds (infoColumnWidth - 32, 3, 26, 24);
    addTrackButton.setVisible (infoColumnWidth > 110);
    if (toolbarRight - toolbarLeft >= 310)
    {
        const int snapWidth = std::min (toolbarRight - toolbarLeft, 128);
        snapLabel.setBounds (toolbarRight - snapWidth, 3, std::min (snapWidth, 40), 24);
        snapBox.setBounds (toolbarRight - snapWidth + 40, 3, snapWidth - 40, 24);
        snapLabel.setVisible (true);
        snapBox.setVisible (true);
    }
    else
    {
        snapLabel.setVisible (false);
        snapBox.setVisible (false);
    }

    auto rulerRow = area.removeFromTop (std::min (rulerHeight, area.getHeight()));
    ruler->setBounds (rulerRow.withTrimmedLeft (infoColumnWidth + 5));

    auto zoomStrip = area.removeFromBottom (std::min (zoomStripHeight, area.getHeight()));
    infoViewport.setBounds (area.removeFromLeft (std::min (infoColumnWidth, area.getWidth())));
    area.removeFromLeft (std::min (area.getWidth(), 5));
    lanesViewport.setBounds (area);

    zoomStrip.removeFromLeft (infoColumnWidth + 5);
    const int laneWidth = zoomStrip.getWidth();
    zoomSlider.setBounds (zoomStrip.removeFromRight (std::min (laneWidth, juce::jlimit (90, 140, laneWidth / 5))));
    zoomFitButton.setBounds (zoomStrip.removeFromRight (std::min (zoomStrip.getWidth(), 16)));
    horizontalScrollBar.setBounds (zoomStrip.getX(), zoomStrip.getY() + 3, zoomStrip.getWidth(), 10);
    updateContentLayout();
}

void TracksArrangementPanel::updateContentLayout()
{
    const int rowsHeight = rows.rowsTotalHeight();
    const int visibleWidth = std::max (0, lanesViewport.getMaximumVisibleWidth());
    const int contentWidth = std::max (visibleWidth, (int) std::floor (contentBeats() * pixelsPerBeat));
    const int height = std::max (rowsHeight + 36, lanesViewport.getMaximumVisibleHeight());
    infoContent->setSize (infoColumnWidth, height);
    lanesContent->setSize (contentWidth, height);
    layoutRows();
    horizontalScrollBar.setRangeLimits (0.0, lanesContent->getWidth(), juce::dontSendNotification);
    horizontalScrollBar.setCurrentRange (getScrollX(), visibleWidth, juce::dontSendNotification);
    horizontalScrollBar.setVisible (visibleWidth < lanesContent->getWidth());
    ruler->repaint();
}

void TracksArrangementPanel::layoutRows()
{
    const int width = lanesContent->getWidth(), infoWidth = infoContent->getWidth();
    for (int i = 0; i < (int) lanes.size(); ++i)
    {
        const bool hidden = rows.isHidden (i);
        lanes[(size_t) i]->setVisible (! hidden);
        headers[(size_t) i]->setVisible (! hidden);
    }
    masterLane->setVisible (rows.masterShown());
    masterHeader->setVisible (rows.masterShown());
    int y = 0;
    for (int index : rows.visibleDisplayOrder())
    {
        const int h = rows.rowHeight (index);
        getLane (index)->setBounds (0, y, width, h);
        getHeader (index)->setBounds (0, y, infoWidth, h);
        y += h + Arr::rowGap;
    }
}

void TracksArrangementPanel::paint (juce::Graphics& g)
{
    // The children cover the rest: only the ruler's corner, the splitter
    // column and the zoom strip are the panel's own.
    const auto& theme = ThemePalette::instance();
    g.setColour (theme.app.tracks.laneBgDark);
    g.fillRect (0, headerHeight, infoColumnWidth, rulerHeight);
    g.fillRect (0, getHeight() - zoomStripHeight, getWidth(), zoomStripHeight);
    g.setColour (theme.app.splitter.background);
    g.fillRect (infoColumnWidth, headerHeight, 5, getHeight() - headerHeight);
}

// ---- the lanes' and headers' callbacks

void TracksArrangementPanel::collectSnapCandidates (TrackLaneComponent& asking, const std::vector<juce::int64>& ids)
{
    const double margin = 9.0 / pixelsPerBeat;
    const double from = std::max (0.0, getScrollX() / pixelsPerBeat - margin);
    const double to = (getScrollX() + lanesViewport.getMaximumVisibleWidth()) / pixelsPerBeat + margin;
    asking.snapCandidates.clear();
    forEachLane ([&] (TrackLaneComponent& l) { l.collectClipEdges (from, to, ids, asking.snapCandidates); });
}

void TracksArrangementPanel::wireLane (TrackLaneComponent& lane)
{
    auto* l = &lane;
    lane.trackIndexAtY = [this, l] (int y) { return rows.trackIndexAtY (l->getY() + y); };
    lane.collectSnapBeats = [this, l] (const std::vector<juce::int64>& ids) { collectSnapCandidates (*l, ids); };
    lane.onClearClipSelection = [this] (int)
    {
        forEachLane ([] (TrackLaneComponent& other) { other.selectClipsInRect ({}, true); });
        send (Arr::DeselectAllClipsIntent{});
    };
    lane.onClipPressed = [this] (int track, juce::int64 id)
    {
        if (track >= 0 && track != selectedTrack)
            setSelectedTrack (track);
        send (Arr::SelectClipIntent{track, id});
    };
    lane.onTrackPressed = [this] (int track, juce::ModifierKeys)
    {
        if (track >= 0)
            setSelectedTrack (track);
        send (Arr::SelectTrackIntent{track, rows.trackIdAt (track)});
    };
    lane.onEmptyAreaPressed = [this] (int, juce::Point<int>)
    {
        forEachLane ([] (TrackLaneComponent& other) { other.selectClipsInRect ({}, true); });
        send (Arr::DeselectAllClipsIntent{});
    };
    lane.onClipDragPreview = [this] (int track, juce::int64 id, int target, double beat)
    {
        // The ghost in another row; the lane draws its own.
        const auto* source = getLane (track);
        const auto* clip = source != nullptr ? source->findClip (id) : nullptr;
        forEachLane ([&] (TrackLaneComponent& other)
                     {
                         if (clip != nullptr && other.trackIndex == target && target != track)
                         {
                             auto ghost = *clip;
                             ghost.startBeat = beat;
                             ghost.contentId = 0;
                             other.setPreviewClip (ghost);
                         }
                         else
                             other.setPreviewClip (std::nullopt);
                     });
    };
    lane.onMoveClip = [this] (int track, juce::int64 id, int target, double beat)
    {
        if (target < -1 || target >= rows.trackCount())
            return;
        if (target == track)
            send (Arr::MoveClipIntent{track, id, target, beat});
        else
            send (Arr::MoveClipToTrackIntent{track, id, target, beat});
    };
    lane.onCopyClipTo = [this] (int track, juce::int64 id, int target, double beat, bool alias)
    {
        if (target < -1 || target >= rows.trackCount())
            return;
        send (Arr::DuplicateClipIntent{track, id, target, beat, alias});
    };
    lane.canMoveClipBetweenTracks = [this] (int from, int to)
    {
        return from >= 0 && to >= 0 && to < rows.trackCount() && rows.trackKindAt (from) == rows.trackKindAt (to);
    };
    lane.onClipGesturePreview = [this] (int track, juce::int64 id, const TrackLaneComponent::ClipGestureGeometry& g)
    {
        send (Arr::PreviewClipEditIntent{track, id, g.startBeat, g.lengthBeats, g.contentStartOffset, g.fadeInBeats,
                                          g.fadeOutBeats, g.fadeInCurveY, g.fadeOutCurveY, g.sampleGain,
                                          g.loopLengthBeats});
    };
    lane.onClipGeometryCommitted = [this] (int track, juce::int64 id, double, double, double)
    {
        send (Arr::CommitClipResizeIntent{track, id});
    };
    lane.onClipGainCommitted = [this] (int track, juce::int64 id, float)
    { send (Arr::CommitSampleClipEditIntent{track, id}); };
    lane.onSplitClip = [this] (int track, juce::int64 id, double beat, bool all)
    {
        send (Arr::SplitClipIntent{track, id, beat, all});
    };
    lane.onLocateClick = [this] (double beat)
    {
        send (Arr::SeekIntent{beat});
    };
    lane.onClipDoubleClicked = [this] (int track, juce::int64 id)
    {
        send (Arr::OpenClipIntent{track, id});
    };
    lane.estimateDropLengthBeats = [this] (const juce::String& path, bool midi)
    { return midi ? dropLengths.midiLengthBeats (juce::File (path)) : dropLengths.sampleLengthBeats (path, "browser_sample"); };
    lane.onSampleFilesDropped = [this] (int track, const juce::StringArray& paths, double beat)
    {
        for (const auto& path : paths)
            send (Arr::DropSampleOnTrackIntent{track, path, beat});
    };
    lane.onMidiFilesDropped = [this] (int track, const juce::StringArray& paths, double beat)
    {
        for (const auto& path : paths)
            send (Arr::DropMidiFileOnTrackIntent{track, path, beat});
    };
    lane.onAddClipAt = [this] (int track, double beat)
    {
        send (Arr::AddClipAtBeatIntent{track, beat});
    };
}

void TracksArrangementPanel::wireHeader (TrackInfoComponent& header)
{
    header.onSelect = [this] (int track, juce::ModifierKeys)
    {
        if (track >= 0)
        {
            setSelectedTrack (track);
            send (Arr::SelectTrackIntent{track, rows.trackIdAt (track)});
        }
        else
            send (Arr::SelectMasterIntent{});
    };
    header.onSoloChanged = [this] (int track, bool solo)
    { send (Arr::ToggleTrackSoloIntent{track, solo, rows.trackIdAt (track)}); };
    header.onMuteChanged = [this] (int track, bool mute)
    {
        if (track < 0)
            send (Arr::ToggleMasterMuteIntent{});
        else
            send (Arr::ToggleTrackMuteIntent{track, mute, rows.trackIdAt (track)});
    };
    header.onSetCollapsed = [this] (int track, bool collapsed)
    {
        if (track < 0)
            send (Arr::SetMasterCollapsedIntent{collapsed});
        else
            send (Arr::SetTrackCollapsedIntent{track, collapsed, rows.trackIdAt (track)});
    };
    header.onVolumeChanged = [this] (int track, float volume)
    {
        if (track < 0)
            send (Arr::SetMasterVolumeIntent{volume});
        else
            send (Arr::SetTrackVolumeIntent{track, volume, rows.trackIdAt (track)});
    };
    header.onPanChanged = [this] (int track, float pan)
    {
        if (track < 0)
            send (Arr::SetMasterPanIntent{pan});
        else
            send (Arr::SetTrackPanIntent{track, pan, rows.trackIdAt (track)});
    };
    header.onArmToggled = [this] (int track, bool armed, juce::ModifierKeys)
    { send (Arr::SetTrackArmedIntent{track, armed, rows.trackIdAt (track)}); };
    header.onMonitorChanged = [this] (int track, bool monitor)
    { send (Arr::ToggleTrackMonitorIntent{track, monitor, rows.trackIdAt (track)}); };
    header.onOpenRack = [this] (int track)
    {
        if (track < 0)
            send (Arr::ShowMasterRackIntent{});
        else
            send (Arr::ShowTrackInRackIntent{track, rows.trackIdAt (track)});
    };
}

// ---- intents and the view model

void TracksArrangementPanel::send (const Arr::ArrangementIntent& intent)
{
    // Applying the presenter's state must never send anything back.
    if (! applyingState)
        sendIntent (intent);
}

bool TracksArrangementPanel::addTrack (int kind)
{
    const int n = rows.trackCount();
    if (n >= Arr::maxTracks)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, TRANS ("Track limit reached"),
                                                TRANS ("A project can contain at most") + " " + juce::String (Arr::maxTracks)
                                                    + " " + TRANS ("tracks."));
        return false;
    }
    send (Arr::AddTrackIntent{n, kind});
    return true;
}

void TracksArrangementPanel::setTrackCount (int count)
{
    count = juce::jlimit (0, Arr::maxTracks, count);
    if (count == rows.trackCount())
        return;
    const juce::ScopedValueSetter<bool> guard (applyingState, true);
    resizeRowCount (count);
    updateContentLayout();
}

void TracksArrangementPanel::setInteractionSuspended (bool s)
{
    interactionSuspended = s;
    forEachLane ([s] (TrackLaneComponent& l) { l.setSuspended (s); });
}

void TracksArrangementPanel::setTimeline (const Arr::TimelineInfo& t)
{
    const juce::ScopedValueSetter<bool> guard (applyingState, true);
    const auto current = meters.getPoints();
    if (t.beatsPerBar != beatsPerBar || (t.meterPoints.empty() ? current.size() != 1 : t.meterPoints != current))
        setTimeSignature (t.beatsPerBar, t.beatUnit, t.meterPoints);
    setTempoBpm (t.bpm);
    if (t.gridSnap != selectedSnapBeats)
        setGridSnapBeats (t.gridSnap);
}

void TracksArrangementPanel::setViewModel (const Arr::ArrangementViewModel& model)
{
    const juce::ScopedValueSetter<bool> guard (applyingState, true);
    std::vector<TrackRow> list;
    list.reserve (model.tracks.size());
    for (const auto& t : model.tracks)
    {
        TrackRow r;
        r.trackId = t.trackId;
        r.name = t.valid ? t.name : juce::String();
        r.colour = t.colour.isTransparent() ? ThemePalette::instance().app.defaultTrackColor : t.colour;
        r.kind = t.kind;
        r.solo = t.solo;
        r.mute = t.mute;
        r.dimmed = t.dimmed;
        r.collapsed = t.collapsed;
        r.armed = t.armed;
        r.monitor = t.monitor;
        r.hasEffects = t.hasEffects;
        r.volume = t.volume;
        r.pan = t.pan;
        r.iconFileName = t.iconFileName;
        r.freezeState = t.freezeState;
        r.height = t.height;
        list.push_back (r);
    }
    rows.kindFilter = model.trackTypeFilter & 15;
    rows.masterCollapsed = model.masterCollapsed;
    rows.defaultTrackHeight = model.masterHeight > 0 ? Arr::ArrangementRows::clampRowHeight (model.masterHeight)
                                                     : Arr::defaultRowHeight;
    setTrackRows (list);
    for (size_t i = 0; i < model.trackClips.size() && i < lanes.size(); ++i)
    {
        const auto& entry = model.trackClips[i];
        if (! entry.valid)
            lanes[i]->clearClips();
        else
            lanes[i]->setClips (entry.clips, entry.signature); // an unchanged signature is skipped there
    }
    if (model.automationChanged)
    {
        const auto rowsOf = [] (const Arr::TrackAutomationVM& vm)
        {
            std::vector<TrackLaneComponent::AutomationRow> out;
            for (const auto& l : vm.lanes)
            {
                TrackLaneComponent::AutomationRow r;
                r.parameterId = l.parameterId;
                r.displayName = l.displayName;
                r.lane.parameterId = l.parameterId;
                r.lane.points = l.points;
                r.lane.enabled = l.enabled;
                r.defaultValue = l.defaultValue;
                out.push_back (std::move (r));
            }
            return out;
        };
        for (size_t i = 0; i < lanes.size(); ++i)
        {
            auto shown = i < model.trackLanes.size() ? rowsOf (model.trackLanes[i]) : std::vector<TrackLaneComponent::AutomationRow>{};
            rows.rows[i].automationRows = (int) shown.size();
            lanes[i]->setAutomationRows (std::move (shown));
        }
        auto master = rowsOf (model.masterLanes);
        rows.masterAutomationRows = (int) master.size();
        masterLane->setAutomationRows (std::move (master));
    }
    updateContentLayout();
}
