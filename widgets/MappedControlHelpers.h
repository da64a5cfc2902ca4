#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// Controls that MIDI controllers, computer keys and other tracks' levels can
// drive. Everything here belongs to the message thread: the registry, the
// link lists and the providers have no lock (MIDI arrives through the
// coalescer's flush, keys and levels through the shell's dispatchers).
namespace MappedControlHelpers
{
// One controller link of a mappable control, copied by value.
struct ControllerLinkUiState
{
    enum LinkType
    {
        midiCc = 1,
        keyboardShortcut = 2,
        sidechain = 3
    };

    enum Formula
    {
        linear = 1, // also the sidechain's default envelope
        inverted = 2,
        logarithmic = 3,
        exponential = 4,
        toggle = 5,
        increment = 101,
        decrement = 102
    };

    enum Takeover
    {
        jump = 0,
        pickup = 1,
        valueScaling = 2
    };

    juce::String name{"Controller Link 1"};
    int linkType = midiCc;
    juce::String inputDevice{"Any Input"}; // recorded, not matched
    int midiChannel = 1;                   // 1 = any, 2..17 = channel 1..16
    juce::String ccNumber{"1"};
    juce::String shortcut{"Ctrl+K"};
    int formula = linear;
    juce::String outputMin{"0.0"};
    juce::String outputMax{"1.0"};
    juce::String step{"0.05"};
    bool stepIsPercent = false;
    float strength = 1.0f;
    int takeover = jump;
    int sidechainTrackIndex = -1;
    juce::String sidechainTrackName;
    bool sidechainPreFader = false;
    float sidechainSensitivity = 1.0f;
    float sidechainAttackMs = 10.0f;   // kept and edited; the level path does not smooth
    float sidechainReleaseMs = 100.0f; // likewise
};

bool operator== (const ControllerLinkUiState& a, const ControllerLinkUiState& b);
inline bool operator!= (const ControllerLinkUiState& a, const ControllerLinkUiState& b)
{
    return !(a == b);
}

using LinkList = std::vector<ControllerLinkUiState>;

// Whether a MIDI CC link takes controller `cc` (0..127) on `channel` (1..16):
// same number, and its channel setting any channel or that channel.
bool linkTakesMidiCc (const ControllerLinkUiState& link, int channel, int cc) noexcept;

// Per-link takeover memory, kept beside the link list in the same order.
struct LinkTakeoverState
{
    float lastInput = -1.0f; // normalised last CC value, -1 = none yet
    bool waiting = false;    // pickup has not caught the control yet
    bool fromAbove = false;  // the controller started above the control
};

// "ctrl+k" for " Ctrl + K ".
juce::String normaliseShortcutText (const juce::String& text);

class KeyboardMappedControl
{
public:
    KeyboardMappedControl();
    virtual ~KeyboardMappedControl();

    KeyboardMappedControl (const KeyboardMappedControl&) = delete;
    KeyboardMappedControl& operator= (const KeyboardMappedControl&) = delete;

    virtual juce::Rectangle<int> getControlScreenBounds() const;
    virtual juce::String getMappingDisplayName() const { return {}; }
    virtual juce::String getControllerTargetId() const { return targetId; }
    virtual void setModulationOffset (float) {}
    virtual juce::Component* getComponent() = 0;
    virtual void applyRelativeChange (double amount, bool isPercent) = 0;
    virtual void setValueFromMapping (double value, double normalised, bool useNormalised) = 0;
    virtual void setValueFromSidechain (double value, double normalised, bool useNormalised)
    {
        setValueFromMapping (value, normalised, useNormalised);
    }
    virtual double getNormalisedValue() const { return 0.0; }
    virtual void cancelTakeover() {}
    virtual double getDisplayedNormalisedValue() const { return getNormalisedValue(); }
    virtual bool hasSkewedRange() const { return false; }
    // The id modulator connections name this control by; empty: not a target.
    virtual juce::String getModulationId() const { return {}; }

    void setControllerTargetId (const juce::String& id);
    juce::String getMappingId();
    void ensureMappingsLoaded();

    bool handleMidiCc (int channel, int ccNumber, int value);
    bool handleKeyPress (const juce::KeyPress& key);
    bool handleSidechainLevel (int trackIndex, float level, bool preFader);

    // The link dialog calls this after every edit and on close.
    void applyLinksFromDialog (const LinkList& newLinks);
    void endCcGesture();

    const LinkList& getLinks() const noexcept { return links; }
    bool isCcGestureActive() const noexcept { return gestureActive; }
    bool isCcIdleTimerRunning() const noexcept { return idleTimer.isTimerRunning(); }

    std::function<void (float)> onMappedValue;
    std::function<void()> onGestureBegin;
    std::function<void()> onGestureEnd;

    static constexpr int ccIdleMs = 250;

protected:
    void openControllerLinkDialog();
    void showStandardContextMenu (juce::Point<int> screenPosition, std::function<void()> onReset);

private:
    struct CcIdleTimer : juce::Timer
    {
        explicit CcIdleTimer (KeyboardMappedControl& o) : owner (o) {}
        void timerCallback() override
        {
            stopTimer();
            owner.endCcGesture();
        }
        KeyboardMappedControl& owner;
    };

    bool isComponentEnabled();
    void resetTakeoverStates();
    juce::String computePathId();

    bool gestureActive = false;
    CcIdleTimer idleTimer{*this};
    LinkList links;
    std::vector<LinkTakeoverState> takeoverStates;
    bool linksLoaded = false;
    juce::String targetId;
    juce::String pathId;

    JUCE_DECLARE_WEAK_REFERENCEABLE (KeyboardMappedControl)
};

// Every live mix-in, in construction order.
std::vector<KeyboardMappedControl*>& mappedControls();
// Goes up whenever some control's links may have changed (loaded, edited or
// dropped with a new target), so a painter can tell when to look again.
juce::uint32 linksGeneration() noexcept;
// Whether some live control has a link that takes the controller (message thread).
bool isMidiCcMapped (int channel, int cc);
void registerMappedControl (KeyboardMappedControl* control);
bool isRegistered (const KeyboardMappedControl* control);
// A key press or a sidechain level offered to every live control; controls
// sharing a mapping id react once per pass. True when one reacted.
bool dispatchKeyPress (const juce::KeyPress& key);
bool dispatchSidechainLevel (int sourceIndex, float level, bool preFader);

// Installed by the shell at start-up; an empty provider means "do without".
using LinkLoader = std::function<LinkList (const juce::String& mappingId)>;
using LinkSaver = std::function<void (const juce::String& mappingId, const LinkList& links)>;
LinkLoader& linkLoader();
LinkSaver& linkSaver();
std::function<juce::StringArray()>& midiInputNamesProvider();

// Opens the link editor on a copy of a control's links; `apply` holds the
// control weakly and may be called after every edit. The built-in dialog
// opens while none is installed.
using LinkDialogLauncher = std::function<void (const juce::String& displayName, const LinkList& links,
                                               std::function<void (const LinkList&)> apply)>;
LinkDialogLauncher& linkDialogLauncher();

// The process-wide value read-out: the shell installs it while it is built
// (its status line) and clears it when torn down; empty shows nothing.
std::function<void (const juce::String& text)>& valueReadoutCallback();
// The slider's name (component name, else component id, else fallbackName,
// first letter upper case), ": " and its value text, to the read-out; the
// text alone without a name, nothing without a text (KnobValueText.cpp).
void showValueReadout (juce::Slider& slider, const juce::String& fallbackName);

// The text of a link in the "Controllers" sub-menu.
juce::String linkMenuText (const ControllerLinkUiState& link);

// A number from decimal text; text that does not parse reads as 0.
double readNumber (const juce::String& text);
} // namespace MappedControlHelpers
