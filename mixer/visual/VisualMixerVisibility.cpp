// Which tracks the visual mixer shows: the hidden set, the tracks button's
// caption and the popup that edits the set. The set belongs to the panel and
// is never saved. Message thread.
#include "mixer/visual/VisualMixerPanel.h"

#include "mixer/visual/TrackVisibilityPopup.h"
#include "widgets/CallOutBoxes.h"

// The hidden set is left alone here, so a track hidden by its id stays hidden whichever mask is
// set.
void VisualMixerPanel::setTrackKindFilter (juce::uint32 mask)
{
    if (mask == kindFilter)
        return;
    kindFilter = mask;
    updateTracksButtonCaption();
    repaint();
}

void VisualMixerPanel::setTracksVisible (const std::vector<juce::int64>& ids, bool visible)
{
    // Id 0 is skipped in both directions, so this method never hides a track with that id; the
    // popup leaves such tracks out of its rows too.
    for (const auto id : ids)
        if (id != 0)
        {
            if (visible)
                hiddenTrackIds.erase (id);
            else
                hiddenTrackIds.insert (id);
        }
    // Done once after the loop, so a batch of ids costs one caption update and one repaint.
    updateTracksButtonCaption();
    repaint();
}

void VisualMixerPanel::setTrackVisible (juce::int64 trackId, bool visible)
{
    setTracksVisible ({trackId}, visible);
}

void VisualMixerPanel::updateTracksButtonCaption()
{
    // Eight tracks that pass the kind filter, two of them hidden, give "Tracks: 6/8". No tracks at
    // all gives 0 == 0, so the caption is "Tracks: All".
    int total = 0, shown = 0;
    for (const auto& c : getChannels())
        if (!c.isMaster && kindShown (c))
        {
            ++total;
            shown += hiddenTrackIds.count (c.trackId) == 0 ? 1 : 0;
        }
    const auto caption = shown != total ? "Tracks: " + juce::String (shown) + "/" + juce::String (total) : juce::String ("Tracks: All");
    if (tracksButton.getButtonText() != caption)
        tracksButton.setButtonText (caption);
}

void VisualMixerPanel::pruneHiddenTracks()
{
    const auto& list = getChannels();
    // An empty channel list must not prune: every hidden id would look absent and the user's
    // choices would be lost.
    if (hiddenTrackIds.empty() || list.empty())
        return;
    std::set<juce::int64> present;
    for (const auto& c : list)
        if (!c.isMaster)
            present.insert (c.trackId);
    bool removed = false;
    for (auto it = hiddenTrackIds.begin(); it != hiddenTrackIds.end();)
    {
        // Looked up before the next line, which may erase the entry and invalidate the iterator.
        removed = removed || present.count (*it) == 0;
        it = present.count (*it) == 0 ? hiddenTrackIds.erase (it) : std::next (it);
    }
    if (removed)
        updateTracksButtonCaption();
}

void VisualMixerPanel::showTrackVisibilityPopup()
{
    std::vector<Virodad::TrackVisibilityPopup::Row> rows;
    for (const auto& c : getChannels())
        if (!c.isMaster && kindShown (c) && c.trackId != 0)
            rows.push_back ({c.trackId, c.name, c.colour, c.trackIndex + 1, hiddenTrackIds.count (c.trackId) == 0});
    if (rows.empty())
        return;
    auto popup = std::make_unique<Virodad::TrackVisibilityPopup> (std::move (rows));
    // The pointer turns null when the panel is deleted, so a popup that outlives it toggles
    // nothing.
    juce::Component::SafePointer<VisualMixerPanel> safe (this);
    popup->onVisibilityToggled = [safe] (juce::int64 id, bool visible) {
        if (safe != nullptr)
            safe->setTrackVisible (id, visible);
    };
    popup->onVisibilitySet = [safe] (const std::vector<juce::int64>& ids, bool visible) {
        if (safe != nullptr)
            safe->setTracksVisible (ids, visible);
    };
    // Point at the part of the button inside the panel, the whole button when none is.
    const auto button = tracksButton.getScreenBounds();
    const auto inside = button.getIntersection (getScreenBounds());
    // Taken before the move below, which leaves the local pointer null.
    openPopup = popup.get();
    Virodad::launchAnchoredCallOut (std::move (popup), inside.isEmpty() ? button : inside, nullptr, 12.0f);
}
