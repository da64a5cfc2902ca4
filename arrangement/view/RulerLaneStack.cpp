/*
 * Stacks five ruler rows under one another, each lane inside a viewport of its own.
 * rulerLaneInfos() joins visibility and heights into one list that the position and size code
 * reads, so a new visibility or tempo height needs a layout() before it shows. Content width,
 * scroll position, zoom, playhead and snap are passed on to the lanes from here. Row numbers index
 * the visibility flags directly, while the viewports below the ruler start at row 1 and so sit one
 * index lower.
 */
#include "arrangement/view/RulerLaneStack.h"

#include "arrangement/view/TracksArrangementPanel.h"

namespace
{
// One height per row. The tempo entry is a 0 that is not read: that height can change and comes
// from tempoHeight.
constexpr int fixedHeights[] = {TracksArrangementPanel::rulerHeight, 20, 22, 0, 40};
}

RulerLaneStack::RulerLaneStack (juce::Component& parent)
{
    loopBar.setUseMeterMap (true);
    // The false keeps ownership here: the lanes are members of this object, so a viewport must not
    // delete them.
    loopBarView.setViewedComponent (&loopBar, false);
    loopBarView.setScrollBarsShown (false, false, false, false);
    parent.addAndMakeVisible (loopBarView);
    juce::Component* lanes[] = {&markers, &signatures, &tempo, &harmony};
    for (size_t i = 0; i < views.size(); ++i)
    {
        views[i].setViewedComponent (lanes[i], false);
        views[i].setScrollBarsShown (false, false, false, false);
        parent.addAndMakeVisible (views[i]);
    }
}

std::array<RulerLaneInfo, RulerLaneStack::rowCount> RulerLaneStack::rulerLaneInfos() const
{
    std::array<RulerLaneInfo, rowCount> list{{{0, "Ruler", "Hide ruler lane", visible[0], fixedHeights[0]},
                                     {1, "Markers", "Hide marker lane", visible[1], fixedHeights[1]},
                                     {2, "Time signature", "Hide time signature lane", visible[2], fixedHeights[2]},
                                     {3, "Tempo", "Hide tempo lane", visible[3], tempoHeight},
                                     {4, "Harmony", "Hide Harmony lane", visible[4], fixedHeights[4]}}};
    return list;
}

bool RulerLaneStack::setVisible (int row, bool shown)
{
    // Rows out of range are refused before the array is read.
    if (row < 0 || row >= rowCount || visible[(size_t) row] == shown)
        return false;
    visible[(size_t) row] = shown;
    return true;
}

bool RulerLaneStack::setTempoLaneHeight (int height)
{
    // Clamped before the comparison, so asking for 10 when the height is already 28 counts as no
    // change.
    height = juce::jlimit (28, 300, height);
    if (height == tempoHeight)
        return false;
    tempoHeight = height;
    return true;
}

// With all rows shown and the tempo lane at its default 44 this is 20 + 22 + 44 + 40 = 126.
int RulerLaneStack::heightBelowRuler() const
{
    int total = 0;
    for (const auto& info : rulerLaneInfos())
        if (info.id != rulerRow && info.visible)
            total += info.height;
    return total;
}

// Adds up the visible rows before this one. With top 100 and the ruler hidden, the signature row
// starts at 100 + 20 = 120. Passing rowCount gives the bottom of the stack, as no row stops the
// loop.
int RulerLaneStack::rowTop (int row, int top) const
{
    for (const auto& info : rulerLaneInfos())
    {
        if (info.id == row)
            break;
        if (info.visible)
            top += info.height;
    }
    return top;
}

void RulerLaneStack::layout (int left, int right, int top)
{
    const auto list = rulerLaneInfos();
    const int width = std::max (0, right - left);
    loopBarView.setVisible (visible[rulerRow]);
    loopBarView.setBounds (visible[rulerRow] ? juce::Rectangle<int> (left, top, width, list[rulerRow].height)
                                             : juce::Rectangle<int>());
    // The content is widened to fill the view but not narrowed here; setContentWidth() sets the
    // exact width. The view's bounds have to be set first, since its width is read. The loop below
    // does the same for the other lanes.
    loopBar.setSize (std::max (loopBar.getWidth(), loopBarView.getWidth()), list[rulerRow].height);
    for (int row = markersRow; row < rowCount; ++row)
    {
        auto& view = views[(size_t) row - 1];
        const auto& info = list[(size_t) row];
        view.setVisible (info.visible);
        view.setBounds (info.visible ? juce::Rectangle<int> (left, rowTop (row, top), std::max (0, right - left), info.height)
                                     : juce::Rectangle<int>());
        auto* lane = laneComponent (row);
        lane->setSize (std::max (lane->getWidth(), view.getWidth()), info.height);
    }
}

// The visibility flags stay as they are, so the next layout() brings back the same rows.
void RulerLaneStack::hideAll()
{
    loopBarView.setVisible (false);
    loopBarView.setBounds ({});
    for (auto& view : views)
    {
        view.setVisible (false);
        view.setBounds ({});
    }
}

void RulerLaneStack::setContentWidth (int width)
{
    loopBar.setSize (width, rulerLaneInfos()[rulerRow].height);
    // Hidden rows are sized too, so they have the right width when they are shown again.
    for (int row = markersRow; row < rowCount; ++row)
    {
        auto* lane = laneComponent (row);
        lane->setSize (width, rulerLaneInfos()[(size_t) row].height);
    }
}

void RulerLaneStack::setScrollX (int x)
{
    loopBarView.setViewPosition (x, 0);
    for (auto& view : views)
        view.setViewPosition (x, 0);
}

void RulerLaneStack::setPixelsPerBeat (double ppb)
{
    // The field starts at -1, so the first real zoom gets through to the lanes even though later
    // repeats are dropped.
    if (ppb == pixelsPerBeat)
        return;
    pixelsPerBeat = ppb;
    loopBar.setScale (ppb);
    markers.setPixelsPerBeat (ppb);
    signatures.setPixelsPerBeat (ppb);
    tempo.setPixelsPerBeat (ppb);
    harmony.setPixelsPerBeat (ppb);
}

void RulerLaneStack::setPlayheadBeat (double beat)
{
    loopBar.setPlayheadPosition (beat);
    markers.setPlayheadBeat (beat);
    signatures.setPlayheadBeat (beat);
    tempo.setPlayheadBeat (beat);
    harmony.setPlayheadBeat (beat);
}

void RulerLaneStack::setSnapBeats (double beats)
{
    // The loop bar's field is set directly, so a negative value is raised to 0 here. The signature
    // lane gets no snap step.
    loopBar.snap = std::max (0.0, beats);
    markers.setSnapBeats (beats);
    tempo.setSnapBeats (beats);
    harmony.setSnapBeats (beats);
}

juce::Component* RulerLaneStack::laneComponent (int row)
{
    // Shares the switch of the const overload; the cast only gives back the access this non-const
    // object already has.
    return const_cast<juce::Component*> (static_cast<const RulerLaneStack&> (*this).laneComponent (row));
}

const juce::Component* RulerLaneStack::laneComponent (int row) const
{
    switch (row)
    {
        case rulerRow: return &loopBar;
        case markersRow: return &markers;
        case signaturesRow: return &signatures;
        case tempoRow: return &tempo;
        case harmonyRow: return &harmony;
        default: return nullptr;
    }
}
