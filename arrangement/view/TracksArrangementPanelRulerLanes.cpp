// The ruler lanes of the panel: their rows, their labels in the track-info
// column, their edits as intents and where scripted gestures press on them.

#include "arrangement/view/RulerLaneStack.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "arrangement/view/TracksArrangementPanelParts.h"
#include "widgets/tutorial/TutorialPopupHost.h"

namespace Arr = Virodad::Arrangement;

// Connects the callbacks of each ruler lane to the panel. Apart from the tempo lane's height and
// display range, an edit leaves here as an intent. The callbacks capture the panel itself, and
// rulerLanes has to exist before this runs.
void TracksArrangementPanel::wireRulerLanes()
{
    // The hide lambda is called during wiring and returns a second one that copies the panel
    // pointer and the row, so nothing refers to this method's locals later. The row is cast
    // straight to LaneRow, so both enums must number the rows alike.
    auto& s = *rulerLanes;
    // A lane's own "Hide" item asks for the row to go; the owner hides it and keeps the choice.
    const auto hide = [this] (int row) {
        return [this, row] { send (Arr::SetLaneVisibleIntent{(Arr::LaneRow)row, false}); };
    };
    // While a gesture runs the lanes follow at once; the range is kept when it ends.
    s.loopBar.onLoopRangeChanged = [this] (double start, double end, bool dragging)
    {
        // The panel's copy and the lanes are updated on each call, but the intent waits for a call
        // with dragging false. Pulling the end from beat 8 to 12 in ten steps therefore moves the
        // lanes ten times and sends one range, not ten.
        loopStart = start;
        loopEnd = end;
        forEachLane ([=] (TrackLaneComponent& l) { l.setLoopRange (start, end); });
        if (! dragging)
            send (Arr::SetLoopRangeIntent{start, end});
    };
    s.loopBar.onHideRulerLane = hide (RulerLaneStack::rulerRow);
    s.markers.onMarkersChanged = [this] (const std::vector<VirodadStore::MarkerState>& m) { send (Arr::EditMarkersIntent{m}); };
    s.markers.onSongRangeChanged = [this] (double start, double end) { send (Arr::SetSongBoundsIntent{start, end}); };
    s.markers.onSeekRequested = [this] (double beat) { send (Arr::SeekIntent{beat}); };
    s.markers.onHideRequested = hide (RulerLaneStack::markersRow);
    s.markers.onDragAutoScroll = [this] (juce::Point<int> screen) { return autoScrollAtScreenX (screen.x); };
    s.signatures.onDragAutoScroll = [this] (juce::Point<int> screen) { return autoScrollAtScreenX (screen.x); };
    s.signatures.onMeterPointsChanged = [this] (const std::vector<Virodad::MeterPoint>& p)
    { send (Arr::EditTimeSignatureChangesIntent{p}); };
    s.signatures.onHideRequested = hide (RulerLaneStack::signaturesRow);
    s.tempo.onTempoPointsChanged = [this] (const std::vector<Virodad::TempoPoint>& p) { send (Arr::EditTempoAutomationIntent{p}); };
    s.tempo.onHideRequested = hide (RulerLaneStack::tempoRow);
    // The height goes straight to the panel's own layout and no intent is sent from here.
    s.tempo.onHeightChanged = [this] (int height) { setTempoLaneHeight (height); };
    // The highest and lowest tempo are painted by the panel in paintRulerLaneLabels, not by the
    // lane, so a new display range needs a repaint of the panel.
    s.tempo.onDisplayRangeChanged = [this] { repaint(); };
    s.harmony.onChordEventsChanged = [this] (const std::vector<Virodad::HarmonyChordEvent>& e)
    { send (Arr::EditHarmonyChordsIntent{e}); };
    s.harmony.onScaleEventsChanged = [this] (const std::vector<Virodad::HarmonyScaleEvent>& e)
    { send (Arr::EditHarmonyScaleChangesIntent{e}); };
    s.harmony.onHideRequested = hide (RulerLaneStack::harmonyRow);
}

// Applies a visibility, where the hide callbacks merely ask for one. A false from the lane stack
// ends the call before any layout; otherwise the rows are laid out again and the labels repainted,
// since the rows below move up or down.
void TracksArrangementPanel::setRulerLaneVisible (int row, bool visible)
{
    if (! rulerLanes->setVisible (row, visible))
        return;
    resized();
    repaint();
}

void TracksArrangementPanel::setTimeSignatureLaneVisible (bool visible)
{
    setRulerLaneVisible (RulerLaneStack::signaturesRow, visible);
}

void TracksArrangementPanel::setTempoLaneVisible (bool visible) { setRulerLaneVisible (RulerLaneStack::tempoRow, visible); }

void TracksArrangementPanel::setMarkerLaneVisible (bool visible) { setRulerLaneVisible (RulerLaneStack::markersRow, visible); }

void TracksArrangementPanel::setHarmonyLaneVisible (bool visible)
{
    setRulerLaneVisible (RulerLaneStack::harmonyRow, visible);
}

// Finds the visible row whose label in the track-info column holds the point, or returns -1.
// Hidden rows take up no height, and a row's bottom edge already belongs to the next. With a
// header of 30 px and visible rows of 20 and 40 px, y 50 gives the second row and y 90 gives -1.
int TracksArrangementPanel::rulerLaneHeaderAt (juce::Point<int> p) const
{
    if (p.x < 0 || p.x >= infoColumnWidth || p.y < headerHeight)
        return -1;
    int top = headerHeight;
    for (const auto& info : rulerLanes->rulerLaneInfos())
    {
        if (! info.visible)
            continue;
        if (p.y < top + info.height)
            return info.id;
        top += info.height;
    }
    return -1;
}

// Item ids carry the choice back to showLaneHeaderMenu: 1 hides the row that was hit, 10 plus a
// row id toggles that row, and 0 stays free because JUCE reports it for a dismissed menu. New
// items must keep clear of these ranges.
juce::PopupMenu TracksArrangementPanel::makeLaneHeaderMenu (int hitLane) const
{
    juce::PopupMenu menu;
    const auto infos = rulerLanes->rulerLaneInfos();
    // The hit id serves as an index here, so rulerLaneInfos must list the rows in id order. An id
    // outside the list just leaves out the hide item.
    if (hitLane >= 0 && hitLane < (int) infos.size())
        menu.addItem (1, TRANS (infos[(size_t) hitLane].hideText));
    menu.addSeparator();
    menu.addSectionHeader (TRANS ("Lanes"));
    for (const auto& info : infos)
        menu.addItem (10 + info.id, TRANS (info.name), true, info.visible);
    return menu;
}

// The result tells mouseDown whether the press was used up. It is false only when no row label was
// hit; a press while the menu is open counts as used, though it opens nothing.
bool TracksArrangementPanel::showLaneHeaderMenu (juce::Point<int> position)
{
    const int hit = rulerLaneHeaderAt (position);
    if (hit < 0)
        return false;
    if (laneHeaderMenuOpen)
        return true; // one menu at a time
    laneHeaderMenuOpen = true;
    // The menu answers later, when the panel may already be deleted. The callback therefore holds
    // a SafePointer, which turns null with the panel, and not a plain this.
    juce::Component::SafePointer<TracksArrangementPanel> safe (this);
    const auto at = localPointToGlobal (position);
    // Inside the window while a scripted gesture plays, so the gesture can reach its rows.
    const auto options = Virodad::TutorialPopupHost::adjustPopupMenuOptions (
        juce::PopupMenu::Options().withTargetScreenArea ({at.x, at.y, 1, 1}));
    makeLaneHeaderMenu (hit).showMenuAsync (options,
                                            [safe, hit] (int result)
                                            {
                                                if (safe == nullptr)
                                                    return;
                                                // Cleared before the result is looked at, so a
                                                // dismissed menu resets it too. If it stayed set, no
                                                // later press could open the menu.
                                                safe->laneHeaderMenuOpen = false;
                                                if (result == 1)
                                                    safe->send (Arr::SetLaneVisibleIntent{(Arr::LaneRow) hit, false});
                                                else if (result >= 10)
                                                    safe->applyLaneHeaderMenuChoice (result - 10);
                                            });
    return true;
}

// Takes a row id with the 10 already removed, so result 12 arrives as row 2. The state to flip is
// read now and not when the menu was built, so a change made while the menu was open is respected.
void TracksArrangementPanel::applyLaneHeaderMenuChoice (int lane)
{
    if (lane < 0 || lane >= RulerLaneStack::rowCount)
        return;
    send (Arr::SetLaneVisibleIntent{(Arr::LaneRow) lane, ! rulerLanes->isVisible (lane)});
}

// Besides its own presses, the panel handles popup clicks that reach it from the zoom slider and
// the scroll bar, which is why eventComponent is compared each time. A press that opens a menu
// returns before the focus is taken.
void TracksArrangementPanel::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu() && (e.eventComponent == &zoomSlider || e.eventComponent == &horizontalScrollBar))
    {
        showZoomBarMenu();
        return;
    }
    // showLaneHeaderMenu opens the menu as a side effect, so it has to stay last in the condition,
    // behind the tests for the panel itself and the popup button.
    if (e.eventComponent == this && e.mods.isPopupMenu() && showLaneHeaderMenu (e.getPosition()))
        return;
    if (e.eventComponent == this)
        grabKeyboardFocus();
}

// Gives the keyboard back to the panel after a click on one of its children. It acts on release,
// when a text field or dialog opened by the press can already be seen by the checks below.
void TracksArrangementPanel::FocusAfterPress::mouseUp (const juce::MouseEvent& e)
{
    auto* c = e.eventComponent;
    // Presses on the panel itself are left to its mouseDown. The false argument asks about the
    // panel alone, so focus held by a child does not count as the panel having it.
    if (c == nullptr || c == &panel || ! panel.isShowing() || ! panel.isParentOf (c) || panel.hasKeyboardFocus (false))
        return;
    // Text fields, sliders and the routing view keep the keys they took.
    for (auto* p = c; p != nullptr && p != &panel; p = p->getParentComponent())
        if (p == panel.routingComponent || dynamic_cast<juce::TextEditor*> (p) != nullptr
            || dynamic_cast<juce::Slider*> (p) != nullptr)
            return;
    // So do a text field the click opened (a rename) and a menu or dialog it opened.
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent();
        dynamic_cast<juce::TextEditor*> (focused) != nullptr && panel.isParentOf (focused))
        return;
    // Taking the focus now would pull the keys away from the open menu or dialog.
    if (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
        return;
    panel.grabKeyboardFocus();
}

bool TracksArrangementPanel::isRulerLaneVisible (int row) const
{
    return rulerLanes->isVisible (row);
}

// Works like setRulerLaneVisible: a false from the stack skips the layout, otherwise the rows
// below the tempo lane are moved.
void TracksArrangementPanel::setTempoLaneHeight (int height)
{
    if (! rulerLanes->setTempoLaneHeight (height))
        return;
    resized();
    repaint();
}

int TracksArrangementPanel::getTempoLaneHeight() const { return rulerLanes->getTempoLaneHeight(); }

void TracksArrangementPanel::paintRulerLaneLabels (juce::Graphics& g)
{
    // The lanes are the track view's; the other views show none.
    if (currentView != TrackAreaView::Tracks)
        return;
    const auto& theme = ThemePalette::instance();
    const auto text = theme.app.loopMarkers.barNumberText;
    auto& tempo = rulerLanes->tempo;
    for (const auto& info : rulerLanes->rulerLaneInfos())
    {
        if (! info.visible)
            continue;
        // The top comes from rowTop with the same headerHeight that rulerLaneHeaderAt starts from.
        // The two must agree, or a click would hit another row than the one painted there.
        const int top = rulerLanes->rowTop (info.id, headerHeight);
        g.setColour (theme.app.tracks.laneBgDark);
        g.fillRect (0, top, infoColumnWidth, info.height);
        g.setColour (text);
        g.setFont (juce::Font (11.0f));
        // Leaves 6 px free at the right edge; the max keeps the width from going negative in a
        // very narrow column.
        const juce::Rectangle<int> label (0, top, std::max (0, infoColumnWidth - 6), info.height);
        if (info.id == RulerLaneStack::harmonyRow)
        {
            // The harmony lane is one row with two labels: chords in the top 20 px, the scale in
            // whatever height is left.
            g.drawText (TRANS ("Chords"), label.withHeight (20), juce::Justification::centredRight, false);
            g.drawText (TRANS ("Scale"), label.withTrimmedTop (20), juce::Justification::centredRight, false);
        }
        else if (info.id == RulerLaneStack::tempoRow)
        {
            const juce::Font small (10.0f);
            // The name ends 6 px left of the wider of the two tempo numbers, so they never
            // overlap. A number 16.4 px wide is rounded up to 17 and trims the name's area by 23
            // px.
            const int values = (int) std::ceil (std::max (small.getStringWidthFloat (tempo.maxBpmText()),
                                                          small.getStringWidthFloat (tempo.minBpmText())));
            g.drawText (TRANS (info.name), label.withTrimmedRight (values + 6), juce::Justification::centredRight, false);
            g.setFont (small);
            g.setColour (text.withAlpha (0.7f));
            // The box is 40 px wide and starts 46 px from the column's edge, so the numbers end on
            // the same 6 px margin as the labels. In a 200 px column they span 154 to 194.
            const int x = std::max (0, infoColumnWidth - 46);
            g.drawText (tempo.maxBpmText(), x, top + 2, 40, 11, juce::Justification::centredRight, false);
            g.drawText (tempo.minBpmText(), x, top + info.height - 13, 40, 11, juce::Justification::centredRight, false);
        }
        else
            g.drawText (TRANS (info.name), label, juce::Justification::centredRight, false);
    }
}

// Turns an anchor text into a component and an area in that component's coordinates. On false the
// output arguments are left untouched. beatX may be null; for the ruler row it receives a pixel
// position, not a beat.
bool TracksArrangementPanel::getRulerLaneTarget (const juce::String& text, juce::Component*& component,
                                                        juce::Rectangle<float>& area, double* beatX)
{
    using Anchor = Virodad::LanesGesture::Anchor;
    const auto a = Virodad::LanesGesture::parseAnchor (text);
    if (! a.valid || currentView != TrackAreaView::Tracks)
        return false;
    // The chord and scale rows belong to the harmony lane.
    const int row = a.lane >= Anchor::chords ? (int) RulerLaneStack::harmonyRow : a.lane;
    if (! rulerLanes->isVisible (row))
        return false;
    const auto height = (float) rulerLanes->rulerLaneInfos()[(size_t) row].height;
    // A row header, and a whole lane, are its label in the track-info column.
    if (a.kind == Anchor::header || (a.kind == Anchor::wholeLane && a.lane < Anchor::chords))
    {
        // The label is painted by the panel, so the panel is the target and must be on screen.
        // There is no beat behind a label, hence the 0.
        if (! isShowing())
            return false;
        component = this;
        area = {0.0f, (float) rulerLanes->rowTop (row, headerHeight), (float) infoColumnWidth, height};
        if (beatX != nullptr)
            *beatX = 0.0;
        return true;
    }
    juce::Rectangle<float> found;
    float x = 0.0f;
    juce::Component* lane = rulerLanes->laneComponent (row);
    juce::Rectangle<float> visible;
    if (row == RulerLaneStack::rulerRow)
    {
        // The ruler row can only be pressed at a beat; other anchor kinds have no target on it.
        if (a.kind != Anchor::spot)
            return false;
        // Beats before the start count as 0. At 20 px per beat, beat 4 gives x 80 and an 8 px
        // square from 76.5 to 84.5, halfway down the row.
        x = (float) (std::max (0.0, a.beat) * pixelsPerBeat);
        found = juce::Rectangle<float> (8.0f, 8.0f).withCentre ({x + 0.5f, height / 2.0f});
    }
    else
    {
        auto& s = *rulerLanes;
        const bool ok = row == RulerLaneStack::markersRow      ? s.markers.findGestureTarget (a, found, x)
                        : row == RulerLaneStack::signaturesRow ? s.signatures.findGestureTarget (a, found, x)
                        : row == RulerLaneStack::tempoRow      ? s.tempo.findGestureTarget (a, found, x)
                                                               : s.harmony.findGestureTarget (a, found, x);
        if (! ok)
            return false;
    }
    // The lane component is wider than the view that shows it, so the part in sight starts at the
    // scroll position and is as wide as the parent.
    if (const auto* view = lane != nullptr ? lane->getParentComponent() : nullptr)
        visible = juce::Rectangle<float> ((float) getScrollX(), 0.0f, (float) view->getWidth(), (float) lane->getHeight());
    if (lane == nullptr || ! lane->isShowing())
        return false;
    // A target that is partly scrolled out is cut to what can be seen, and one wholly outside
    // fails. Scrolled to 100, the square from 76.5 to 84.5 has nothing left and gives false.
    found = found.getIntersection (visible);
    if (found.isEmpty())
        return false;
    component = lane;
    area = found;
    if (beatX != nullptr)
        *beatX = x;
    return true;
}
