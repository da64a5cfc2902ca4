#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// Desktop call-outs for pickers without a parent component. The anchored box
// opens beside its anchor and, when the content grows, keeps the edge that
// faces the anchor; the centred box stays centred over its area. Both are
// modal without blocking, close when the program leaves the foreground
// (checked every 200 ms) and are deleted with their content on dismissal.
// Message thread.
namespace Virodad
{
class AnchoredCallOutBox : public juce::CallOutBox
{
public:
    AnchoredCallOutBox (juce::Component& content, juce::Rectangle<int> anchor);
    ~AnchoredCallOutBox() override;

    void childBoundsChanged (juce::Component*) override;

    // Places the box for its anchor and records which edges face it.
    void launch();

    // Only tests read it: which edge the placement kept.
    bool keepsRightEdge() const noexcept { return keepRightEdge; }
    bool keepsBottomEdge() const noexcept { return keepBottomEdge; }

private:
    juce::Component& content;
    juce::Rectangle<int> anchor;
    bool keepRightEdge = false, keepBottomEdge = false;
    bool anchoredMode = false, inLayout = false;
};

class CentredCallOutBox : public juce::CallOutBox
{
public:
    CentredCallOutBox (juce::Component& content, juce::Rectangle<int> centreArea);
    ~CentredCallOutBox() override;

    void childBoundsChanged (juce::Component*) override;
    void centre();

private:
    juce::Component& content;
    juce::Rectangle<int> centreArea;
    bool inLayout = false;
};

// The display's user area (whole pixels) around a screen rectangle; all
// displays' bounding box when none contains it.
juce::Rectangle<int> callOutDisplayArea (juce::Rectangle<int> area);

juce::CallOutBox& launchAnchoredCallOut (std::unique_ptr<juce::Component> content, juce::Rectangle<int> anchor,
                                         juce::LookAndFeel* lookAndFeel, float arrowSize);
juce::CallOutBox& launchCentredCallOut (std::unique_ptr<juce::Component> content, juce::Rectangle<int> centreArea,
                                        juce::LookAndFeel* lookAndFeel, float arrowSize);

// How often an open call-out checks that the program is still in front.
constexpr int callOutForegroundPollMs = 200;

// What the poll asks; the system's answer unless replaced (tests use a
// flag of their own; null restores the system's answer). Message thread.
void setCallOutForegroundProbe (std::function<bool()> probe);
} // namespace Virodad
