// "arrangement.gesture": scripted drags, clicks and hovers on the track lanes,
// named by timeline spots and clip parts. Message thread.

#include "shell/AppShell.h"
#include "shell/ops/TutorialGestureTypes.h"
#include "arrangement/presenter/ArrangementViewModel.h"

#include "arrangement/presenter/ArrangementPresenter.h"
#include "shell/ShellStateListener.h"

#include "remote/ControlReplies.h"
#include "Common/gestures/GestureParams.h"
#include "shell/ShellControlHost.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/state/TutorialOps.h"

namespace
{
using Gesture = Virodad::SyntheticPointerGesture;

bool isNumericText (const juce::String& text)
{
    return text.isNotEmpty() && text.containsOnly ("0123456789.-+eE") && text.containsAnyOf ("0123456789");
}

// The clip an anchor names: the one found at its beat, halfway down the lane.
const TrackLaneComponent::ClipVM* clipAtAnchorBeat (const TrackLaneComponent& lane, double beat, double ppb)
{
    return lane.clipAt ({(float) (beat * ppb) + 0.5f, (float) lane.effectiveClipAreaHeight() / 2.0f});
}

juce::var invalid (const juce::String& message)
{
    return Virodad::makeControlError ("INVALID_PARAM", message);
}
} // namespace

AppShell::ArrangementClipAnchor AppShell::parseArrangementClipAnchor (const juce::String& text)
{
    ArrangementClipAnchor a;
    juce::StringArray parts;
    parts.addTokens (text, "/", {});
    if (parts.size() < 3 || parts[0] != "clip")
        return a;
    a.selectedTrack = parts[1] == "selected";
    if (! a.selectedTrack && (parts[1].isEmpty() || ! parts[1].containsOnly ("0123456789") || parts[1].length() > 6))
        return a;
    a.track = a.selectedTrack ? -1 : parts[1].getIntValue();
    if (! isNumericText (parts[2]))
        return a;
    a.beat = parts[2].getDoubleValue();
    if (parts.size() == 3)
        a.valid = true;
    else if (parts.size() == 4)
    {
        const juce::StringArray names {"body", "left", "right", "fadein", "fadeout", "fadein-curve", "fadeout-curve", "gain"};
        a.part = names.indexOf (parts[3]) + 1;
        a.valid = a.part >= 1;
    }
    else if ((parts.size() == 5 || parts.size() == 7) && parts[3] == "at" && isNumericText (parts[4]))
    {
        a.part = 9;
        a.beat2 = parts[4].getDoubleValue();
        if (parts.size() == 7)
        {
            if (parts[5] != "y" || ! isNumericText (parts[6]))
                return a;
            a.y = juce::jlimit (0.0, 1.0, parts[6].getDoubleValue());
        }
        a.valid = true;
    }
    return a;
}

TrackLaneComponent* AppShell::trackLaneAt (int index) const
{
    return index >= 0 ? arrangementPanel->getLane (index) : nullptr;
}

bool AppShell::resolveArrangementAnchor (const juce::String& text, juce::Rectangle<float>& area, TrackLaneComponent** laneOut)
{
    const auto selected = controlHost != nullptr ? controlHost->getSelectedTrackIndex() : -1;
    const auto ppb = (float) arrangementPanel->getPixelsPerBeat();
    juce::StringArray parts;
    parts.addTokens (text, "/", {});
    const auto laneFor = [this, selected] (const juce::String& track) -> TrackLaneComponent* {
        const auto index = track == "selected" ? selected : (track.containsOnly ("0123456789") && track.isNotEmpty() ? track.getIntValue() : -1);
        auto* lane = trackLaneAt (index);
        return lane != nullptr && lane->isShowing() ? lane : nullptr;
    };

    if (parts.size() >= 5 && parts[0] == "timeline" && parts[1] == "track" && parts[3] == "beat" && isNumericText (parts[4]))
    {
        auto* lane = laneFor (parts[2]);
        if (lane == nullptr)
            return false;
        const juce::Point<float> spot ((float) parts[4].getDoubleValue() * ppb, (float) lane->getHeight() / 2.0f);
        area = getLocalArea (lane, juce::Rectangle<float> (14.0f, 14.0f).withCentre (spot));
        *laneOut = lane;
        return true;
    }
    juce::Component* lane = nullptr;
    if (! resolveClipAnchor (text, area, &lane))
        return false;
    *laneOut = dynamic_cast<TrackLaneComponent*> (lane);
    return true;
}

bool AppShell::resolveClipAnchor (const juce::String& text, juce::Rectangle<float>& area, juce::Component** component)
{
    const auto selected = controlHost != nullptr ? controlHost->getSelectedTrackIndex() : -1;
    const auto ppb = (float) arrangementPanel->getPixelsPerBeat();
    const auto clip = parseArrangementClipAnchor (text);
    if (! clip.valid)
        return false;
    const auto index = clip.selectedTrack ? selected : clip.track;
    auto* lane = trackLaneAt (index);
    if (lane == nullptr || ! lane->isShowing())
        return false;
    const auto* found = clipAtAnchorBeat (*lane, clip.beat, ppb);
    if (found == nullptr)
        return false;
    juce::Rectangle<float> local;
    if (! lane->getClipHandleBounds (found->contentId, {clip.part, clip.beat2, clip.y}, local) || local.isEmpty())
        return false;
    area = getLocalArea (lane, local);
    if (component != nullptr)
        *component = lane;
    return true;
}

// Takes up the arrangement's and the clips' finished background work now
// (stretches, pitch renders) instead of at their posted calls.
void AppShell::drainBackgroundResults()
{
    if (arrangementPresenter != nullptr)
        arrangementPresenter->drainFinishedStretches();
    if (auto* sync = stateListener != nullptr ? stateListener->getSyncHolder().get() : nullptr)
        sync->contentRepository().applyFinishedPitchRenders();
}

juce::var AppShell::handleArrangementGesture (const juce::var& params)
{
    using Virodad::gestureParam;
    const auto from = gestureParam (params, "from").toString();
    if (from.isEmpty())
        return invalid ("from (an arrangement anchor) is required");
    ShellTutorialOps::finishTutorialGestureAndCloseMenus (*this);
    // A finished stretch or pitch render changes the clips the anchor names.
    drainBackgroundResults();
    juce::Rectangle<float> area;
    TrackLaneComponent* lane = nullptr;
    if (! resolveArrangementAnchor (from, area, &lane))
        return invalid ("from anchor not found: " + from);
    if (lane == nullptr)
        return invalid ("from anchor is not on a lane: " + from);

    int kind = Gesture::drag;
    if (! Gesture::kindFromName (gestureParam (params, "kind").toString(), false, kind))
        return invalid ("kind must be drag, click or hover");
    const auto button = gestureParam (params, "button").toString();
    if (button.isNotEmpty() && button != "left" && button != "right")
        return invalid ("button must be left or right");
    if (button == "right" && kind != Gesture::click)
        return invalid ("the right button clicks (it opens the clip's menu)");

    juce::int64 contentId = 0;
    double clipLength = 0.0;
    const auto ppb = arrangementPanel->getPixelsPerBeat();
    const auto press = lane->getLocalPoint (this, area.getCentre());
    if (const auto anchor = parseArrangementClipAnchor (from); anchor.valid)
        if (const auto* clip = clipAtAnchorBeat (*lane, anchor.beat, ppb))
        {
            contentId = clip->contentId;
            clipLength = clip->lengthBeats;
        }

    auto end = press;
    if (kind == Gesture::drag)
    {
        if (const auto to = gestureParam (params, "to").toString(); to.isNotEmpty())
        {
            juce::Rectangle<float> toArea;
            TrackLaneComponent* toLane = nullptr;
            if (! resolveArrangementAnchor (to, toArea, &toLane))
                return invalid ("to anchor not found: " + to);
            end = lane->getLocalPoint (this, toArea.getCentre());
        }
        if (const auto toBeat = gestureParam (params, "toBeat"); Virodad::isGestureNumber (toBeat))
            end.x = (float) ((double) toBeat * ppb);
        end.x += (float) (Virodad::gestureNumber (params, "dxBeats", 0.0) * ppb
                          + Virodad::gestureNumber (params, "offsetClips", 0.0) * clipLength * ppb
                          + Virodad::gestureNumber (params, "dx", 0.0));
        end.y += (float) Virodad::gestureNumber (params, "dy", 0.0);
    }

    TutorialGestureRequest request;
    request.spec.kind = kind;
    request.spec.from = press;
    request.spec.to = end;
    request.spec.rightButton = button == "right";
    request.extraData = new juce::DynamicObject();
    request.extraData->setProperty ("contentId", contentId);
    return startTutorialGesture (*lane, request, params);
}
