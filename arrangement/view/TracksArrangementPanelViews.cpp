// The views below the header bar (tracks, or the routing component the owner
// attaches), the tab targets for UI automation, and the ruler's length and playhead.

#include "arrangement/view/TracksArrangementPanel.h"

#include "arrangement/view/RulerLaneStack.h"
#include "arrangement/view/TracksArrangementPanelParts.h"

#include <algorithm>

// Switches the panel between the track view and an attached routing component, and passes the
// ruler its length and playhead. A view change stores the new mode, updates the header bar's
// selected tab and calls resized(), which runs layoutViews() to show one view's controls and hide
// the other's. The routing tab's availability and the routing component go through resized() too,
// so visibility is settled in that one place. The length and playhead setters skip the layout and
// write to the ruler lanes directly, doing nothing when the value is unchanged.
void TracksArrangementPanel::setViewMode (TrackAreaView view)
{
    if (view == currentView)
        return;
    currentView = view;
    if (headerBar->selectedTab != (int) view)
    {
        headerBar->selectedTab = (int) view;
        headerBar->repaint();
    }
    resized();
    repaint();
}

// Withdrawing the tab while the routing view is open falls back to the tracks, so the panel is not
// left on a view that has no tab. The closing resized() runs even if nothing changed.
void TracksArrangementPanel::setRoutingViewAvailable (bool available)
{
    if (headerBar->routingTabOffered != available)
    {
        headerBar->routingTabOffered = available;
        headerBar->repaint();
    }
    if (! available && currentView == TrackAreaView::Routing)
        setViewMode (TrackAreaView::Tracks);
    resized();
}

// The panel does not own the component: removing a child only detaches it. Passing null leaves the
// routing view empty.
void TracksArrangementPanel::setRoutingComponent (juce::Component* component)
{
    if (component == routingComponent)
        return;
    if (routingComponent != nullptr)
        removeChildComponent (routingComponent);
    routingComponent = component;
    if (routingComponent != nullptr)
    {
        // This adds the child without showing it; the resized() below makes it visible only if the
        // routing view is the current one.
        addChildComponent (routingComponent);
        routingComponent->toFront (false);
    }
    resized();
}

// In the routing view resized() returns right after this call, so whatever belongs to the track
// view has to be hidden and emptied here.
void TracksArrangementPanel::layoutViews (juce::Rectangle<int> header)
{
    const bool tracks = currentView == TrackAreaView::Tracks;
    // Every control of the track view goes with it; the toolbar lays its own out.
    juce::Component* const trackView[]{&infoViewport, &lanesViewport, &columnSplitter, &horizontalScrollBar, &zoomSlider,
                                       &zoomToFitButton};
    if (! tracks)
    {
        for (auto* c : trackView)
        {
            c->setVisible (false);
            c->setBounds ({});
        }
        rulerLanes->hideAll();
        for (int i = 0; i < toolbarButtonCount; ++i)
        {
            getToolbarButton (i).setVisible (false);
            getToolbarButton (i).setBounds ({});
        }
        snapLabel.setVisible (false);
        snapComboBox.setVisible (false);
    }
    else
    {
        // The horizontal scroll bar is left out because updateContentLayout() shows it only when
        // the content is wider than the view.
        juce::Component* const shown[]{&infoViewport, &lanesViewport, &columnSplitter, &zoomSlider, &zoomToFitButton};
        for (auto* c : shown)
            c->setVisible (true);
    }

    // "Open in window" at the right end of the toolbar area, in the routing view only.
    const auto area = headerBar->contentAreaBounds();
    const bool popOut = currentView == TrackAreaView::Routing && routingComponent != nullptr && onOpenInWindow != nullptr;
    popOutButton.setVisible (popOut);
    if (popOut)
    {
        const int slot = std::min (24, area.getWidth());
        // With a content area ending at x 1000 the slot is 24 px, so the button spans 976 to 998
        // and keeps a 2 px gap; an area 1 px wide gives a width of 0, not a negative one.
        popOutButton.setBounds (area.getRight() - slot, header.getCentreY() - 11, std::max (0, slot - 2), 22);
    }
    else
        popOutButton.setBounds ({});

    if (routingComponent != nullptr)
    {
        routingComponent->setVisible (currentView == TrackAreaView::Routing);
        routingComponent->setBounds (currentView == TrackAreaView::Routing
                                         ? getLocalBounds().withTrimmedTop (header.getBottom())
                                         : juce::Rectangle<int>());
    }
}

// The bounds are relative to the header bar, which is the component handed back. Both outputs stay
// untouched when the result is false.
bool TracksArrangementPanel::getHeaderTabTarget (bool routing, juce::Component*& component,
                                                 juce::Rectangle<int>& bounds) const
{
    if (! headerBar->isShowing())
        return false;
    const auto tab = routing ? headerBar->routingTabBounds() : headerBar->tracksTabBounds();
    if (tab.isEmpty())
        return false;
    component = headerBar.get();
    bounds = tab;
    return true;
}

void TracksArrangementPanel::setRulerLength (double beats)
{
    if (beats == rulerLength)
        return;
    rulerLength = beats;
    refreshLoopBarLength();
}

// The loop bar covers the set length or the beats under the laid-out content, whichever is longer:
// 2000 px at 20 px per beat is 100 beats, which wins over a set length of 64. It depends on zoom
// and width, so updateContentLayout() calls it as well.
void TracksArrangementPanel::refreshLoopBarLength()
{
    const double content = pixelsPerBeat > 0.0 ? lanesContent->getWidth() / pixelsPerBeat : 0.0;
    rulerLanes->loopBar.setLength (std::max ({rulerLength, content, 0.0}));
}

void TracksArrangementPanel::setRulerPlayhead (double beat)
{
    if (beat == rulerPlayhead)
        return;
    rulerPlayhead = beat;
    rulerLanes->setPlayheadBeat (beat);
}
