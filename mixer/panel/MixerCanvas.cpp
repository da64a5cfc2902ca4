/*
 * Keeps a canvas's list of channels and their places in step with the view model, and answers
 * questions about points and areas from them. visibleChannels fills the cache, refreshGeometry
 * lays the cached channels out with metrics shared by both canvases, and stripBounds and layoutFor
 * read the result; hit tests, tooltips, element look-up and meter repaints go through these.
 * Refreshing happens on demand and is decided by comparing keys. References into the cache hold
 * until the next rebuild, which sending an intent may bring on.
 */
#include "mixer/panel/MixerPanel.h"
#include "store/StateStore.h"
#include "theme/ThemePalette.h"
#include "widgets/ThemedDialogLookAndFeel.h"

// The canvas's channels, geometry, hit tests, tooltips, element look-up and
// inline rename.
using namespace Virodad::Mixer;

MixerPanel::Canvas::Canvas (MixerPanel& o, bool isMasterCanvas) : owner (o), master (isMasterCanvas)
{
    // Promises JUCE that paint covers the whole canvas, so the parent is not drawn behind it; a
    // gap left by paint would show stale pixels.
    setOpaque (true);
    setWantsKeyboardFocus (false);
    panStamp.nameLabel.setText ("PAN", juce::dontSendNotification);
    panStamp.nameLabel.setFont (juce::Font (8.0f, juce::Font::bold));
    panStamp.slider.setTooltip ("Where the channel sits in the stereo image.");
    panStamp.topMargin = 2;
    panStamp.labelHeight = 10;
    panStamp.slider.setRange (-1.0, 1.0, 0.001);
    panStamp.slider.textFromValueFunction = [] (double) { return juce::String(); };
    panStamp.valueLabel.setVisible (false);
    // Room for the widest strip's columns, so a scope paint allocates nothing.
    scopeScratch.reserve (105);
    scopeRects.ensureStorageAllocated (2 * 105);
}

MixerPanel::Canvas::~Canvas()
{
    // A canvas destroyed in mid-drag would get no mouseUp, and the store's transaction would stay
    // open.
    endGestureTransaction();
    renameEditor.reset();
}

// Rebuilds the copies when the view model's version or the type filter changes, and refreshes just
// the meter fields when meterVersion alone moved. The two versions are compared apart so that a
// meter tick costs no rebuild. Without a view model both count as -1.
const std::vector<ChannelVM>& MixerPanel::Canvas::visibleChannels()
{
    const auto& all = owner.channels();
    const auto* vm = owner.viewModel;
    const juce::int64 version = vm != nullptr ? vm->version : -1;
    const juce::int64 meterVersion = vm != nullptr ? vm->meterVersion : -1;
    if (version != cacheVersion || owner.trackTypeFilter != cacheFilter)
    {
        cache.clear();
        // The filter has a bit per track type: 5, binary 101, lets types 0 and 2 through. The
        // master canvas takes the master whatever the filter says.
        for (const auto& c : all)
            if (c.isMaster == master && (master || ((owner.trackTypeFilter >> c.trackType) & 1)))
                cache.push_back (c);
        cacheVersion = version;
        cacheFilter = owner.trackTypeFilter;
        cacheMeterVersion = meterVersion;
        owner.updateStripMetrics();
    }
    else if (meterVersion != cacheMeterVersion)
    {
        // Only the meter fields moved: refresh them in place, in order.
        size_t k = 0;
        // With version and filter unchanged, the same test passes the same channels in the same
        // order, so the k-th match belongs to the k-th copy. The test must stay equal to the one
        // in the rebuild.
        for (const auto& c : all)
        {
            if (k >= cache.size())
                break;
            if (c.isMaster != master || (!master && ((owner.trackTypeFilter >> c.trackType) & 1) == 0))
                continue;
            auto& d = cache[k++];
            d.peakDbL = c.peakDbL;
            d.peakDbR = c.peakDbR;
            d.secondaryDbL = c.secondaryDbL;
            d.secondaryDbR = c.secondaryDbR;
            d.clipL = c.clipL;
            d.clipR = c.clipR;
            d.peakText = c.peakText;
            d.channelLevelsDb = c.channelLevelsDb;
            d.discreteFallback = c.discreteFallback;
            d.binauralFallback = c.binauralFallback;
        }
        cacheMeterVersion = meterVersion;
    }
    return cache;
}

// Derives the sizes that strips on both canvases are laid out with. The key holds both canvas
// heights, since either can change the number of send rows.
void MixerPanel::updateStripMetrics()
{
    if (viewModel == nullptr)
        return;
    const MetricsKey key{viewModel->version, stripsCanvas.getHeight(), masterCanvas.getHeight(), trackTypeFilter, showScopes};
    if (key == metricsKey)
        return;
    metricsKey = key;
    metrics = {};
    metrics.showScopes = showScopes;
    const auto shown = [this] (const ChannelVM& c) {
        return !c.mixerCollapsed && (c.isMaster || ((trackTypeFilter >> c.trackType) & 1) != 0);
    };
    for (const auto& c : viewModel->channels)
        if (shown (c) && !c.isMaster && c.isAudio)
            metrics.inputSectionHeight = 60;
    std::vector<Virodad::Mixer::SendRowChannel> rows;
    // Needs the input height settled above, because the top area that a strip's inserts and sends
    // have to share is computed from it.
    for (const auto& c : viewModel->channels)
        if (shown (c))
            rows.push_back ({Virodad::Mixer::stripTopAreaHeight (
                                 (c.isMaster ? masterCanvas : stripsCanvas).getHeight(), metrics.inputSectionHeight),
                             (int)c.inserts.size(), (int)c.sends.size(), showScopes});
    metrics.sendRowCount = Virodad::Mixer::chooseSendRowCount (rows);
}

void MixerPanel::Canvas::refreshGeometry()
{
    const auto& list = visibleChannels();
    owner.updateStripMetrics();
    // The fallback flags arrive with the meter fields and leave cacheVersion alone, so they go
    // into the key themselves: 1 for discrete, 2 for binaural, 3 for both.
    int fallbacks = 0;
    for (const auto& c : list)
        if (c.isMaster)
            fallbacks |= (c.discreteFallback ? 1 : 0) | (c.binauralFallback ? 2 : 0);
    const GeometryKey key{cacheVersion, getHeight(), cacheFilter, owner.metrics.inputSectionHeight,
                          owner.metrics.sendRowCount, owner.metrics.showScopes, fallbacks};
    if (key == geometryKey && layouts.size() == list.size())
        return;
    geometryKey = key;
    stripX.clear();
    layouts.clear();
    bodies.assign (list.size(), {});
    int x = stripMargin;
    // A canvas 300 high gives strips of 296; below 44 the strips stay at 40 and can run past the
    // edge. stripBounds uses the same formula and must agree.
    const int h = std::max (getHeight() - 4, 40);
    for (const auto& c : list)
    {
        stripX.push_back (x);
        layouts.push_back (computeStripLayout ({x, stripMargin, stripWidth (c), h}, c, owner.metrics));
        x += stripWidth (c) + stripGap;
    }
}

// Calls refreshGeometry first, which also brings the cache up to date, so cache and stripX agree
// on the index. An index outside the list gives an empty rectangle, which contains no point.
juce::Rectangle<int> MixerPanel::Canvas::stripBounds (int index)
{
    refreshGeometry();
    const auto& list = cache;
    if (index < 0 || index >= (int)list.size())
        return {};
    return {stripX[(size_t)index], stripMargin, stripWidth (list[(size_t)index]), std::max (getHeight() - 4, 40)};
}

juce::Rectangle<int> MixerPanel::Canvas::addButtonBounds()
{
    if (master)
        return {};
    const auto& list = visibleChannels();
    const int x = list.empty() ? stripMargin : stripBounds ((int)list.size() - 1).getRight();
    // Four pixels right of the last strip and centred in height: a canvas 300 high puts the button
    // at y 120 to 180.
    return {x + 4, (getHeight() - 60) / 2, 40, 60};
}

// Returns a copy, so the caller can keep it while an intent rebuilds the layouts.
StripLayout MixerPanel::Canvas::layoutFor (int index)
{
    refreshGeometry();
    if (index < 0 || index >= (int)layouts.size())
        return {};
    return layouts[(size_t)index];
}

namespace
{
bool hitsAnyControl (const StripLayout& l, juce::Point<int> p)
{
    for (const auto& r : {l.mute, l.solo, l.arm, l.monitor, l.fader, l.pan, l.sendsHeader, l.audioInput, l.midiInput,
                          l.inputLevel, l.delay, l.addInsert, l.colourBand, l.clipLeft, l.clipRight})
        if (r.contains (p))
            return true;
    for (const auto& i : l.insertPower)
        if (i.bounds.contains (p))
            return true;
    for (const auto& i : l.insertSlots)
        if (i.bounds.contains (p))
            return true;
    for (const auto& s : l.sendRows)
        if (s.bounds.contains (p))
            return true;
    return false;
}
} // namespace

// Gives the strip's index and what was hit: 1 a track's name, 0 a control, 2 the rest of the
// strip, and {-1, 0} outside the strips. mouseDoubleClick chooses between rename, reset and
// minimise by this number. The meter is not among the controls in hitsAnyControl, so it counts as
// the rest; the master's name is no rename target and never gives 1.
std::pair<int, int> MixerPanel::Canvas::hitTestStrip (juce::Point<int> p)
{
    const auto& list = visibleChannels();
    for (int i = 0; i < (int)list.size(); ++i)
    {
        auto r = stripBounds (i);
        if (!r.withHeight (std::max (40, r.getHeight())).contains (p))
            continue;
        const auto l = layoutFor (i);
        if (!l.isMaster && l.name.contains (p))
            return {i, 1};
        return {i, hitsAnyControl (l, p) ? 0 : 2};
    }
    return {-1, 0};
}

juce::String MixerPanel::Canvas::getTooltip()
{
    const auto p = getMouseXYRelative();
    const auto [index, kind] = hitTestStrip (p);
    juce::ignoreUnused (kind);
    if (index < 0)
        return {};
    // The tests run in order and the first match wins, so where areas overlap the earlier tip
    // shows; the power buttons come before the slots. An empty rectangle contains no point, so
    // parts a strip lacks drop out by themselves.
    const auto l = layoutFor (index);
    if (l.addInsert.contains (p))
        return "Add an effect to this channel's insert chain.";
    for (const auto& i : l.insertPower)
        if (i.bounds.contains (p))
            return "Bypass this effect without removing it.";
    for (const auto& i : l.insertSlots)
        if (i.bounds.contains (p))
            return i.kind == InsertKind::MidiEffect
                       ? "MIDI effect - it processes notes before they reach the instrument."
                       : "Effect slot - click to open it in the rack, right-click for dry/wet and MIDI link.";
    for (const auto& s : l.sendRows)
        if (s.bounds.contains (p))
            return "Send level - how much of this track is copied to the destination track.";
    if (l.insertsOverflow.contains (p))
        return "More effects than fit here - make the mixer taller to show them all, or open the Rack tab.";
    if (l.sendsOverflow.contains (p))
        return "More sends than fit here - make the mixer taller to show them all, or open the Routing tab.";
    if (l.clipLeft.contains (p) || l.clipRight.contains (p))
        return "Clipping indicator - lights when the signal passes 0 dB. Click to clear it.";
    if (l.speakerLayout.contains (p))
        return "Speaker layout of the master bus - click to change it.";
    if (l.warningBadges.contains (p))
        return "Monitoring is falling back to a different format - click to open Audio Settings.";
    if (l.surroundButton.contains (p))
        return "Open the surround panner for this track.";
    // The hint names the key the command is bound to now; the master's mute has none.
    const auto hinted = [this] (const juce::String& text, const juce::String& commandId)
    {
        const auto keys = owner.commands.keysFor (commandId);
        return keys.isEmpty() ? text : text + " (" + keys.getFirst().getTextDescription() + ")";
    };
    if (l.mute.contains (p))
        return l.isMaster ? juce::String ("Mute - silence this track.")
                          : hinted ("Mute - silence this track.", "mixer.toggleMute");
    if (l.solo.contains (p))
        return hinted ("Solo - silence every track that is not soloed.", "mixer.toggleSolo");
    if (l.arm.contains (p))
        return hinted ("Arm for recording - right-click to choose which input feeds this track.", "mixer.toggleArm");
    if (l.monitor.contains (p))
        return "Input monitoring - hear this track's live input through its instrument and effects.";
    if (l.fader.contains (p))
        return "Channel fader - drag to set the level, double-click for unity gain.";
    if (l.pan.contains (p))
        return "Stereo position - double-click to centre, right-click to link a MIDI controller.";
    if (l.inputLevel.contains (p))
        return "Monitor input level - trims the live input heard while record-monitoring. Does not affect playback or "
               "the recorded audio.";
    if (l.delay.contains (p))
        return "Delay trim - nudges this track early or late, on top of automatic latency compensation.";
    if (l.sendsHeader.contains (p))
        return "Sends - route a copy of this track to another track.";
    if (l.audioInput.contains (p))
        return "Audio input - choose the hardware input this track records from.";
    if (l.midiInput.contains (p))
        return "MIDI input - choose the device and channel that plays this track.";
    if (l.meter.contains (p))
        return "Output meter - right-click to switch between peak, RMS and VU.";
    if (l.colourBand.contains (p))
        return "Track colour - click to change it.";
    if (l.name.contains (p))
        return l.isMaster ? "Master output - right-click to change the speaker layout." : "Track name - double-click to rename.";
    return {};
}

// Finds an element's area by name for a track, or for the master on the master canvas, where
// trackIndex is ignored. A filtered-out track, an unknown name and an element with an empty area
// all give nullopt.
std::optional<juce::Rectangle<int>> MixerPanel::Canvas::findElementBounds (int trackIndex, const juce::String& element)
{
    const auto& list = visibleChannels();
    int index = -1;
    for (int i = 0; i < (int)list.size() && index < 0; ++i)
        if (master ? list[(size_t)i].isMaster : list[(size_t)i].trackIndex == trackIndex)
            index = i;
    if (index < 0)
        return std::nullopt;
    if (element == "strip")
        return stripBounds (index);
    const auto l = layoutFor (index);
    juce::Rectangle<int> r;
    if (element == "fader") r = l.fader;
    else if (element == "pan") r = l.pan;
    else if (element == "mute") r = l.mute;
    else if (element == "solo") r = l.solo;
    else if (element == "record") r = l.arm;
    else if (element == "monitor") r = l.monitor;
    else if (element == "delay") r = l.delay;
    else if (element == "input-gain") r = l.inputLevel;
    else if (element == "name") r = l.name;
    else if (element == "inserts")
    {
        // The box round all slots: slots at y 20 to 36 and 38 to 54 give 20 to 54. A chain with no
        // slot falls back to the add button.
        for (const auto& s : l.insertSlots)
            r = r.isEmpty() ? s.bounds : r.getUnion (s.bounds);
        if (r.isEmpty())
            r = l.addInsert;
    }
    else if (element == "sends")
    {
        for (const auto& s : l.sendRows)
            r = r.isEmpty() ? s.bounds : r.getUnion (s.bounds);
        if (r.isEmpty())
            r = l.sendsHeader;
    }
    if (r.isEmpty())
        return std::nullopt;
    return r;
}

void MixerPanel::Canvas::forgetStripBody (int row)
{
    for (size_t i = 0; i < cache.size() && i < bodies.size(); ++i)
        if (RowId::of (cache[i]).value == row)
        {
            bodies[i] = {};
            repaint (stripBounds ((int)i));
        }
}

void MixerPanel::Canvas::repaintWhole()
{
    everythingRequested = true;
    repaint();
}

// Asks for the repaint of just the rows a meter tick changes, by comparing the picture last shown
// with the one the next paint would draw. lastMeterRepaint is emptied here and holds this tick's
// rectangles alone, while requested is added to without being cleared.
void MixerPanel::Canvas::repaintMeterAreas()
{
    const auto& list = visibleChannels();
    refreshGeometry();
    lastMeterRepaint.clear();
    const auto t = (juce::uint32)owner.nowMs();
    // Only strips on screen: the strips canvas scrolls inside its viewport.
    auto shown = getLocalBounds();
    if (auto* port = findParentComponentOfClass<juce::Viewport>())
        shown = port->getViewArea();
    juce::RectangleList<int> areas;
    for (size_t i = 0; i < list.size(); ++i)
    {
        const auto strip = stripBounds ((int)i);
        if (!strip.intersects (shown))
            continue;
        const int row = RowId::of (list[i]).value;
        const auto found = stripRects.find (row);
        if (found == stripRects.end())
        {
            repaint (strip);
            lastMeterRepaint.add (strip);
            continue;
        }
        auto& rects = found->second;
        areas.clear();
        if (!rects.shown.has_value() || i >= layouts.size())
        {
            areas.add (rects.meter);
            areas.add (rects.readout);
        }
        else
        {
            // What the paint will draw: the holds as it will follow them.
            const auto held = peakHolds.find (row);
            const auto& c = list[i];
            // A copy of the hold is moved on, not the stored one: this is a forecast, and the
            // entry in peakHolds stays as it was.
            auto next = held != peakHolds.end() ? held->second : PeakHold{};
            next.follow (t, c.peakDbL, c.peakDbR);
            const auto picture = pictureOf (c, layouts[i], next);
            Virodad::Mixer::addMeterChanges (*rects.shown, picture, rects.readout, areas);
            // A hold that may let go before the paint comes: its line too.
            const juce::uint32 expiries[] = {next.leftExpiry, next.rightExpiry};
            // The subtraction is unsigned: with t at 5000 an expiry of 5040 gives 40 and the row
            // is added, while one already past wraps to a huge number and is not. It also stays
            // right when the millisecond counter wraps. An expiry of 0 is passed over.
            for (int side = 0; side < 2 && side < picture.barCount; ++side)
                if (expiries[side] != 0 && expiries[side] - t < 100)
                    Virodad::Mixer::addHoldRow (picture.bars[(size_t)side], areas);
        }
        for (const auto& r : areas)
            repaint (r);
        rects.requested.add (areas);
        lastMeterRepaint.add (areas);
        if (owner.showScopes && !rects.scope.isEmpty())
        {
            repaint (rects.scope);
            lastMeterRepaint.add (rects.scope);
        }
    }
}

// Opens a text editor over the name, with the row and track id remembered for endInlineRename. An
// editor still open is committed first, which sends an intent; mouseDoubleClick therefore passes a
// copy of the channel, not a reference into the cache.
void MixerPanel::Canvas::beginInlineRename (const ChannelVM& channel, juce::Rectangle<int> nameArea)
{
    if (channel.trackIndex < 0)
        return;
    if (renameEditor != nullptr)
        endInlineRename (true);
    renameRow = channel.trackIndex;
    const auto& tracks = owner.store.getState().tracks;
    renameTrackId = renameRow < (int)tracks.size() ? tracks[(size_t)renameRow].trackId : 0;
    renameEditor = std::make_unique<juce::TextEditor>();
    auto& ed = *renameEditor;
    addAndMakeVisible (ed);
    ed.setLookAndFeel (&Virodad::ThemedDialog::getLookAndFeel());
    ed.setText (channel.name, false);
    ed.setMultiLine (false);
    ed.setReturnKeyStartsNewLine (false);
    ed.setScrollbarsShown (false);
    ed.setSelectAllWhenFocused (true);
    ed.setJustification (juce::Justification::centredLeft);
    const auto accent = ::ThemePalette::instance().accent.primary;
    ed.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff17191d));
    ed.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    ed.setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
    ed.setColour (juce::TextEditor::outlineColourId, accent);
    ed.setColour (juce::TextEditor::focusedOutlineColourId, accent);
    ed.setBounds (nameArea.reduced (1)); // one pixel in on every side, never below 0
    ed.onReturnKey = [this] { endInlineRename (true); };
    ed.onEscapeKey = [this] { endInlineRename (false); };
    ed.onFocusLost = [this] { endInlineRename (true); };
    // Comes after the editor is a visible child, since JUCE gives no focus to a component that is
    // not showing.
    ed.grabKeyboardFocus();
    ed.selectAll();
}

void MixerPanel::Canvas::endInlineRename (bool commit)
{
    if (renameEditor == nullptr)
        return;
    const auto text = renameEditor->getText().trim();
    // Emptying renameEditor first makes a nested call return at the top: removing a focused editor
    // can report lost focus, which would otherwise commit the text even after Escape.
    auto editor = std::move (renameEditor);
    editor->onFocusLost = nullptr;
    removeChildComponent (editor.get());
    editor->setLookAndFeel (nullptr);
    // The editor may be the caller of this function: delete it after the callback.
    juce::MessageManager::callAsync ([e = std::shared_ptr<juce::TextEditor> (editor.release())] {});
    // Copied and reset before the intent goes out, so whatever it sets off finds no rename in
    // progress.
    const int row = renameRow;
    const auto id = renameTrackId;
    renameRow = -1;
    renameTrackId = 0;
    // Escape, or a name of nothing but spaces, sends no intent and the old name stays; "  Bass "
    // is sent as "Bass".
    if (commit && row >= 0 && text.isNotEmpty())
        owner.sendIntent (SetTrackNameIntent{row, text, id});
}
