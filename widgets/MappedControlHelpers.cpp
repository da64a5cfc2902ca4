/*
 * Links on-screen controls to MIDI controllers, keyboard shortcuts and sidechain levels. Each
 * control registers itself on construction, and key presses and sidechain levels are offered to
 * the registered controls through one dispatcher. A control loads its links by mapping id when
 * first needed, picks those that match the input, and turns it into a step or a 0 to 1 position
 * for its setter. Loading, saving and opening the dialog go through hooks that can be replaced.
 * Callbacks may change links or remove controls, so the loops that trigger them run over copies or
 * check again before going on.
 */
#include "widgets/MappedControlHelpers.h"

#include "widgets/ControllerLinkDialog.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace MappedControlHelpers
{
// Numbers kept as text are compared as typed, so bounds of "1" and "1.0" count as different. A
// field added to the struct needs a term here, or links that differ only in it compare equal.
bool operator== (const ControllerLinkUiState& a, const ControllerLinkUiState& b)
{
    return a.name == b.name && a.linkType == b.linkType && a.inputDevice == b.inputDevice &&
           a.midiChannel == b.midiChannel && a.ccNumber == b.ccNumber && a.shortcut == b.shortcut &&
           a.formula == b.formula && a.outputMin == b.outputMin && a.outputMax == b.outputMax && a.step == b.step &&
           a.stepIsPercent == b.stepIsPercent && a.strength == b.strength && a.takeover == b.takeover &&
           a.sidechainTrackIndex == b.sidechainTrackIndex && a.sidechainTrackName == b.sidechainTrackName &&
           a.sidechainPreFader == b.sidechainPreFader && a.sidechainSensitivity == b.sidechainSensitivity &&
           a.sidechainAttackMs == b.sidechainAttackMs && a.sidechainReleaseMs == b.sidechainReleaseMs;
}

// Brings stored shortcuts and key descriptions to one form: "Ctrl + A" and "ctrl+a" both become
// "ctrl+a".
juce::String normaliseShortcutText (const juce::String& text)
{
    return text.trim().toLowerCase().removeCharacters (" ");
}

// Text without a leading number reads as 0, so callers have to handle that value.
double readNumber (const juce::String& text)
{
    return text.trim().getDoubleValue();
}

namespace
{
juce::uint32 linksChanges = 0;
void noteLinksChanged() noexcept { ++linksChanges; }
} // namespace

// Goes up when a control drops, loads or is given new links, so a caller can tell that something
// derived from them is stale. It wraps at 32 bits: compare for difference, not for order.
juce::uint32 linksGeneration() noexcept { return linksChanges; }

// Built on first use, so a control constructed during static initialisation finds the list ready.
// The pointers are not owned; each control's destructor takes its own out.
std::vector<KeyboardMappedControl*>& mappedControls()
{
    static std::vector<KeyboardMappedControl*> controls;
    return controls;
}

// Does not look for an existing entry; the destructor removes every entry of a control at once.
void registerMappedControl (KeyboardMappedControl* control)
{
    if (control != nullptr)
        mappedControls().push_back (control);
}

// Compares addresses without following them, so it can be asked about a control that has since
// been destroyed.
bool isRegistered (const KeyboardMappedControl* control)
{
    const auto& all = mappedControls();
    return std::find (all.begin(), all.end(), control) != all.end();
}

// An empty function until set, which callers test for. Set it before controls first need their
// links, because ensureMappingsLoaded tries only once for each target id.
LinkLoader& linkLoader()
{
    static LinkLoader loader;
    return loader;
}

LinkSaver& linkSaver()
{
    static LinkSaver saver;
    return saver;
}

std::function<juce::StringArray()>& midiInputNamesProvider()
{
    static std::function<juce::StringArray()> provider;
    return provider;
}

// While this is empty, openControllerLinkDialog falls back to launchControllerLinkDialog.
LinkDialogLauncher& linkDialogLauncher()
{
    static LinkDialogLauncher launcher;
    return launcher;
}

std::function<void (const juce::String&)>& valueReadoutCallback()
{
    static std::function<void (const juce::String&)> readout;
    return readout;
}

juce::String linkMenuText (const ControllerLinkUiState& link)
{
    switch (link.linkType)
    {
    // midiChannel is a code, not a channel: 1 means any, and 2 to 17 mean channels 1 to 16, so 11
    // is written as Ch 10.
    case ControllerLinkUiState::midiCc:
        return "MIDI CC " + link.ccNumber +
               (link.midiChannel == 1 ? juce::String (" (Any Ch)")
                                      : " (Ch " + juce::String (link.midiChannel - 1) + ")");
    case ControllerLinkUiState::keyboardShortcut:
        return "Key: " + link.shortcut;
    case ControllerLinkUiState::sidechain:
        return "Sidechain: " + (link.sidechainTrackName.isEmpty() ? juce::String ("Track") : link.sidechainTrackName);
    default:
        return link.name;
    }
}

namespace
{
struct OutputRange
{
    double lo = 0.0, hi = 1.0;
    bool normalised = true;
};

// Bounds of -12 and 6 put position 0.5 at -3, with normalised false. An empty bound, a span of 0
// to 1 within 0.001 or one of no width sets normalised. In a span of no width the mapped value is
// the same at every position, so only the position passed beside it tells where the input stands.
// A minimum above the maximum runs the range backwards.
OutputRange readOutputRange (const ControllerLinkUiState& link)
{
    OutputRange range;
    range.lo = readNumber (link.outputMin);
    range.hi = readNumber (link.outputMax);
    if (!std::isfinite (range.lo))
        range.lo = 0.0;
    if (!std::isfinite (range.hi))
        range.hi = 1.0;
    range.normalised = link.outputMin.isEmpty() || link.outputMax.isEmpty() ||
                       (std::abs (range.lo) <= 0.001 && std::abs (range.hi - 1.0) <= 0.001) ||
                       std::abs (range.hi - range.lo) < 1e-9;
    return range;
}

// A negative strength switches the link off instead of reversing it. Strengths above 1 count as 1,
// here and in applyStrength.
bool strengthDisables (float strength)
{
    return strength < 0.0f || std::min (strength, 1.0f) < 1.0e-6f;
}

// Moves the control from u towards o by the link's strength; geometrically on
// skewed controls, so a part-strength link feels even across the skew.
double applyStrength (double u, double o, float strength, bool skewed)
{
    const double k = std::min ((double)strength, 1.0);
    double e = u + (o - u) * k;
    // From 0.25 towards 1 at strength 0.5, the linear step gives 0.625 and this one 0.25 times the
    // root of 4, or 0.5. At full strength both land on o. Near zero the ratio is unusable, so the
    // linear result stands.
    if (skewed && u > 1e-6 && o > 1e-6 && k > 1e-6)
        e = u * std::pow (o / u, k);
    return juce::jlimit (0.0, 1.0, e);
}

bool componentEnabled (juce::Component* component)
{
    return component != nullptr && component->isEnabled();
}
} // namespace

KeyboardMappedControl::KeyboardMappedControl()
{
    registerMappedControl (this);
}

// A gesture still open is ended here, so its begin gets a matching end even if the control goes in
// mid-movement. Clearing masterReference turns the weak references held by open menus and dialogs
// to null.
KeyboardMappedControl::~KeyboardMappedControl()
{
    idleTimer.stopTimer();
    if (gestureActive)
    {
        gestureActive = false;
        if (onGestureEnd)
            onGestureEnd();
    }
    auto& all = mappedControls();
    all.erase (std::remove (all.begin(), all.end(), this), all.end());
    masterReference.clear();
}

// The cast is there because getComponent is not const. Without a component the result is an empty
// rectangle.
juce::Rectangle<int> KeyboardMappedControl::getControlScreenBounds() const
{
    auto* component = const_cast<KeyboardMappedControl*> (this)->getComponent();
    return component != nullptr ? component->getScreenBounds() : juce::Rectangle<int>();
}

// A new id means other links: the old ones are dropped, and the next ensureMappingsLoaded fetches
// those of the new id. Setting the same id again returns early, so links and takeover progress
// survive.
void KeyboardMappedControl::setControllerTargetId (const juce::String& id)
{
    if (id == targetId)
        return;
    targetId = id;
    linksLoaded = false;
    links.clear();
    noteLinksChanged();
    takeoverStates.clear();
    cancelTakeover();
}

// An explicit target id wins. Otherwise the path is computed once and kept, so the first call
// should come after the control has its place in the component tree. An empty path, from a control
// without a component, is tried again next time.
juce::String KeyboardMappedControl::getMappingId()
{
    if (targetId.isNotEmpty())
        return targetId;
    if (pathId.isEmpty())
        pathId = computePathId();
    return pathId;
}

// Builds the id from the root down, for example "Main#0/Strip#2/Gain#1", where the number is the
// index among siblings. Inserting or reordering siblings can therefore change the id, and links
// saved under the old path are then not found.
juce::String KeyboardMappedControl::computePathId()
{
    juce::StringArray segments;
    for (auto* c = getComponent(); c != nullptr; c = c->getParentComponent())
    {
        // The fallback to the type name depends on the compiler, so a component with neither name
        // nor ID can get a different path in another build.
        auto label = c->getName().trim();
        if (label.isEmpty())
            label = c->getComponentID().trim();
        if (label.isEmpty())
            label = typeid (*c).name();
        auto* parent = c->getParentComponent();
        const int index = parent != nullptr ? parent->getIndexOfChildComponent (c) : 0;
        segments.insert (0, label + "#" + juce::String (index));
    }
    return segments.joinIntoString ("/");
}

void KeyboardMappedControl::ensureMappingsLoaded()
{
    if (linksLoaded)
        return;
    // Raised before the loader runs, so a loader that comes back to this control does not start a
    // second load. It stays up even when nothing was found.
    linksLoaded = true;
    const auto id = getMappingId();
    if (linkLoader() && id.isNotEmpty())
    {
        auto loaded = linkLoader() (id);
        if (!loaded.empty())
        {
            links = std::move (loaded);
            noteLinksChanged();
        }
    }
}

// States belong to links by index, so both lists must have the same length. The takeover code
// reads a negative lastInput as no message seen yet.
void KeyboardMappedControl::resetTakeoverStates()
{
    takeoverStates.assign (links.size(), LinkTakeoverState{});
}

bool KeyboardMappedControl::isComponentEnabled()
{
    return componentEnabled (getComponent());
}

// Looks at type, number and channel alone, not at strength or takeover. Channel code 3 takes
// channel 2 only, while code 1 takes all sixteen.
bool linkTakesMidiCc (const ControllerLinkUiState& link, int channel, int cc) noexcept
{
    if (link.linkType != ControllerLinkUiState::midiCc)
        return false;
    if (juce::jlimit (0, 127, link.ccNumber.trim().getIntValue()) != juce::jlimit (0, 127, cc))
        return false;
    const int channelCode = juce::jlimit (1, 17, link.midiChannel);
    return channelCode == 1 || juce::jlimit (1, 16, channelCode - 1) == juce::jlimit (1, 16, channel);
}

// Also counts links on disabled controls and links of zero strength, which handleMidiCc would pass
// over.
bool isMidiCcMapped (int channel, int cc)
{
    for (const auto* control : mappedControls())
        if (control != nullptr)
            for (const auto& link : control->getLinks())
                if (linkTakesMidiCc (link, channel, cc))
                    return true;
    return false;
}

// Returns true only when a value was set: a matching link that still waits for pickup does not
// count.
bool KeyboardMappedControl::handleMidiCc (int channel, int ccNumber, int value)
{
    ensureMappingsLoaded();
    // The lengths can differ after a load or a new target id, and the loop needs one state per
    // link.
    if (takeoverStates.size() != links.size())
        resetTakeoverStates();
    if (!isComponentEnabled())
        return false;

    channel = juce::jlimit (1, 16, channel);
    ccNumber = juce::jlimit (0, 127, ccNumber);
    value = juce::jlimit (0, 127, value);

    bool anyApplied = false;
    for (size_t i = 0; i < links.size(); ++i)
    {
        // A callback may replace the list; stop rather than read past it.
        if (i >= links.size() || i >= takeoverStates.size())
            break;
        // A copy, because the setter and callbacks below may replace the list while this link is
        // still in use.
        const auto link = links[i];
        if (!linkTakesMidiCc (link, channel, ccNumber))
            continue;
        if (strengthDisables (link.strength))
            continue;

        const double m = value / 127.0;
        double f = 0.0;
        // Toggle takes no part in takeover or partial strength. With the control shown at 0.3 a
        // value of 127 gives 1, shown at 1 it gives 0, and a value of 0 gives 0 in either case.
        if (link.formula == ControllerLinkUiState::toggle)
        {
            f = (value > 0 && getDisplayedNormalisedValue() < 0.5) ? 1.0 : 0.0;
        }
        else
        {
            // At value 64, m is 0.504; inverted makes it 0.496, logarithmic 0.710 and exponential
            // 0.254.
            double o = m;
            if (link.formula == ControllerLinkUiState::inverted)
                o = 1.0 - m;
            else if (link.formula == ControllerLinkUiState::logarithmic)
                o = std::sqrt (m);
            else if (link.formula == ControllerLinkUiState::exponential)
                o = m * m;

            auto& state = takeoverStates[i];
            const double d = getDisplayedNormalisedValue();
            // Pickup leaves the control alone until the hardware reaches it. With the control at
            // 0.5, a first 100 (0.787) is too far above and starts the wait, 80 (0.630) is
            // ignored, and 60 (0.472) has crossed over and is applied. A first message within 0.02
            // is applied directly.
            if (link.takeover == ControllerLinkUiState::pickup)
            {
                if (state.lastInput < 0.0f)
                {
                    state.waiting = std::abs (m - d) > 0.02;
                    state.fromAbove = m > d;
                    state.lastInput = (float)m;
                    if (state.waiting)
                        continue;
                }
                else if (!state.waiting)
                {
                    state.lastInput = (float)m;
                }
                else
                {
                    state.lastInput = (float)m;
                    const bool caught = state.fromAbove ? m <= d : m >= d;
                    if (!caught)
                        continue;
                    // Once caught, the link follows the hardware until its state is reset.
                    state.waiting = false;
                }
            }
            else if (link.takeover == ControllerLinkUiState::valueScaling)
            {
                // Moves the control by the same share of its remaining travel as the knob used of
                // its own, so both reach the end together. From p = 0.5 and d = 0.2, m = 0.75 is
                // half the knob's way up, so the control covers half of its 0.8 and lands on 0.6.
                // The first message only records the knob's position.
                const double p = state.lastInput;
                state.lastInput = (float)m;
                if (p < 0.0)
                    continue;
                const double delta = m - p;
                // lastInput is a float and m a double, so a repeated message can differ by
                // rounding; it counts as no movement.
                if (std::abs (delta) < 1e-6)
                    continue;
                const double s = delta > 0.0 ? std::max (1.0 - d, 1e-6) * delta / std::max (1.0 - p, 1e-6)
                                             : std::max (d, 1e-6) * delta / std::max (p, 1e-6);
                o = juce::jlimit (0.0, 1.0, d + s);
            }
            else
            {
                state.lastInput = (float)m;
            }

            f = applyStrength (getNormalisedValue(), o, link.strength, hasSkewedRange());
        }

        const auto range = readOutputRange (link);
        if (!gestureActive)
        {
            // The first applied message opens the gesture before the value changes, and later ones
            // join it.
            gestureActive = true;
            if (onGestureBegin)
                onGestureBegin();
        }
        setValueFromMapping (range.lo + (range.hi - range.lo) * f, f, range.normalised);
        if (onMappedValue)
            onMappedValue ((float)f);
        anyApplied = true;
    }

    // Each applied message restarts the countdown, so the gesture stays open while messages follow
    // each other within ccIdleMs.
    if (anyApplied)
        idleTimer.startTimer (ccIdleMs);
    return anyApplied;
}

// The component must be showing as well as enabled, so a shortcut does nothing on a hidden
// control. CC and sidechain input ask only for an enabled one.
bool KeyboardMappedControl::handleKeyPress (const juce::KeyPress& key)
{
    ensureMappingsLoaded();
    auto* component = getComponent();
    if (component == nullptr || !component->isShowing() || !component->isEnabled())
        return false;

    const auto keyText = normaliseShortcutText (key.getTextDescription());
    if (keyText.isEmpty())
        return false;

    bool matched = false;
    const auto current = links;
    for (const auto& link : current)
    {
        if (link.linkType != ControllerLinkUiState::keyboardShortcut ||
            normaliseShortcutText (link.shortcut) != keyText)
            continue;
        double amount = readNumber (link.step);
        // Written as a negated test so that NaN falls back to 0.05 too, along with zero and
        // negative steps.
        if (!(amount > 0.0))
            amount = 0.05;
        if (link.formula == ControllerLinkUiState::decrement)
            amount = -amount;
        applyRelativeChange (amount, link.stepIsPercent);
        matched = true;
    }
    return matched;
}

// Opens no gesture, unlike a CC message, and uses a setter of its own.
bool KeyboardMappedControl::handleSidechainLevel (int trackIndex, float level, bool preFader)
{
    ensureMappingsLoaded();
    if (!isComponentEnabled())
        return false;

    bool applied = false;
    const auto current = links;
    for (const auto& link : current)
    {
        if (link.linkType != ControllerLinkUiState::sidechain || link.sidechainTrackIndex != trackIndex ||
            link.sidechainPreFader != preFader)
            continue;
        if (strengthDisables (link.strength))
            continue;
        // A level of 0.4 at sensitivity 2 gives 0.8, or 0.2 when inverted; anything louder than
        // full scale is held at 1.
        const double d = juce::jlimit (0.0, 1.0, (double)level * link.sidechainSensitivity);
        const double e = link.formula == ControllerLinkUiState::inverted ? 1.0 - d : d;
        const auto range = readOutputRange (link);
        const double f = applyStrength (getNormalisedValue(), e, link.strength, hasSkewedRange());
        setValueFromSidechain (range.lo + (range.hi - range.lo) * f, f, range.normalised);
        if (onMappedValue)
            onMappedValue ((float)f);
        applied = true;
    }
    return applied;
}

void KeyboardMappedControl::endCcGesture()
{
    if (!gestureActive)
        return;
    // Lowered before the callback, so a callback that leads back here does not end the gesture
    // twice.
    gestureActive = false;
    if (onGestureEnd)
        onGestureEnd();
}

void KeyboardMappedControl::applyLinksFromDialog (const LinkList& newLinks)
{
    if (&newLinks != &links)
        links = newLinks;
    // Keeps a later ensureMappingsLoaded from replacing the edited links with stored ones.
    linksLoaded = true;
    noteLinksChanged();
    if (takeoverStates.size() != links.size())
        resetTakeoverStates();
    // What the old links showed goes with them, here as on the control's twins.
    cancelTakeover();

    const auto id = getMappingId();
    if (id.isEmpty())
        return;
    // An empty list is passed on too, so removing the last link also reaches the saver.
    if (linkSaver())
        linkSaver() (id, links);

    // Twins are controls given this same id as their explicit target; their path ids are not
    // compared. The walk uses a copy and checks each pointer again, in case a control goes away
    // along the way.
    for (auto* other : std::vector<KeyboardMappedControl*> (mappedControls()))
    {
        if (other == this || other == nullptr || !isRegistered (other) || other->targetId != id)
            continue;
        other->links = links;
        other->resetTakeoverStates();
        other->linksLoaded = true;
        other->cancelTakeover();
    }
}

void KeyboardMappedControl::openControllerLinkDialog()
{
    ensureMappingsLoaded();
    // The dialog may outlive the control; its edits are then dropped.
    juce::WeakReference<KeyboardMappedControl> weak (this);
    auto apply = [weak] (const LinkList& edited)
    {
        if (auto* control = weak.get())
            control->applyLinksFromDialog (edited);
    };
    if (linkDialogLauncher())
        linkDialogLauncher() (getMappingDisplayName(), links, apply);
    else
        launchControllerLinkDialog (getMappingDisplayName(), links, apply);
}

void KeyboardMappedControl::showStandardContextMenu (juce::Point<int> screenPosition, std::function<void()> onReset)
{
    ensureMappingsLoaded();
    juce::PopupMenu menu;
    const bool hasReset = onReset != nullptr;
    if (hasReset)
        menu.addItem (1, "Reset");
    if (!links.empty())
    {
        if (hasReset)
            menu.addSeparator();
        juce::PopupMenu controllers;
        // Ids from 100 up keep the links apart from Reset (1) and the dialog entry (2). Choosing
        // any of them opens the same dialog, with the whole list.
        for (size_t i = 0; i < links.size(); ++i)
            controllers.addItem (100 + (int)i, linkMenuText (links[i]));
        menu.addSubMenu ("Controllers", controllers);
    }
    if (hasReset || !links.empty())
        menu.addSeparator();
    menu.addItem (2, "Link to controller...");

    juce::WeakReference<KeyboardMappedControl> weak (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({screenPosition.x, screenPosition.y, 1, 1}),
                        [weak, onReset] (int result)
                        {
                            // Once the control is gone, even Reset does nothing. A dismissed menu
                            // gives 0, which matches no branch.
                            auto* control = weak.get();
                            if (control == nullptr)
                                return;
                            if (result == 1 && onReset)
                                onReset();
                            else if (result == 2 || result > 99)
                                control->openControllerLinkDialog();
                        });
}
namespace
{
// Over a copy of the list: a control may go (or come) while it reacts.
template <typename Offer> bool dispatchToControls (Offer offer)
{
    const auto controls = mappedControls();
    std::vector<juce::String> reacted;
    bool any = false;
    for (auto* control : controls)
    {
        if (!isRegistered (control))
            continue;
        // Read before the offer, since the control may be gone afterwards.
        const auto id = control->getMappingId();
        // Only one control per id reacts: two knobs sharing a target move it by one step of 0.05,
        // not by 0.10. A control that declined is not recorded, so a hidden one leaves the key to
        // its visible twin. Controls without an id are never merged.
        if (id.isNotEmpty() && std::find (reacted.begin(), reacted.end(), id) != reacted.end())
            continue;
        if (offer (*control))
        {
            any = true;
            if (id.isNotEmpty())
                reacted.push_back (id);
        }
    }
    return any;
}
} // namespace

// The result tells the caller whether at least one control used the key; the offer does not stop
// at the first that did.
bool dispatchKeyPress (const juce::KeyPress& key)
{
    return dispatchToControls ([&key] (KeyboardMappedControl& c) { return c.handleKeyPress (key); });
}

// With partial strength, the one-per-id rule moves a shared target once for each level instead of
// once for each of its controls.
bool dispatchSidechainLevel (int sourceIndex, float level, bool preFader)
{
    return dispatchToControls ([=] (KeyboardMappedControl& c) { return c.handleSidechainLevel (sourceIndex, level, preFader); });
}
} // namespace MappedControlHelpers
