/*
 * Opens JUCE call-outs on the desktop, either beside an anchor or centred over an area, and fits
 * them to the display again when their content changes size. A launcher owns the content and the
 * box, and hands itself to the modal manager, which deletes it once the box is dismissed. While
 * the box is open the launcher polls whether the program is in front, and dismisses the box if
 * not. Arrow size and look are set before a launcher places its box, because the border width used
 * for placing depends on them. An anchored call-out can go to the tutorial host instead, which
 * involves no launcher.
 */
#include "widgets/CallOutBoxes.h"

#include "widgets/tutorial/TutorialPopupHost.h"

#include <cmath>

namespace Virodad
{
namespace
{
std::function<bool()>& foregroundProbe()
{
    static std::function<bool()> probe;
    return probe;
}

bool programIsInFront()
{
    // An empty probe means the real process state is asked, so passing an empty function to the
    // setter restores the default.
    const auto& probe = foregroundProbe();
    return probe != nullptr ? probe() : juce::Process::isForegroundProcess();
}

template <typename Box>
class CallOutLauncher : public juce::ModalComponentManager::Callback, private juce::Timer
{
public:
    CallOutLauncher (std::unique_ptr<juce::Component> c, juce::Rectangle<int> area)
        : content (std::move (c)), box (*content, area)
    {
    }

    void modalStateFinished (int) override {}

    void start()
    {
        box.setVisible (true);
        // The manager takes ownership of this callback. The false tells it not to delete the box
        // itself, which is a member here and goes with the launcher.
        box.enterModalState (true, this, false);
        startTimer (callOutForegroundPollMs);
    }

    Box& getBox() { return box; }

protected:
    void timerCallback() override
    {
        // dismiss only posts a message, so the launcher is not deleted inside its own timer
        // callback.
        if (!programIsInFront())
            box.dismiss();
    }

    // Declared before box on purpose: the box is built from *content and refers to it, so it must
    // be made after it and destroyed before it.
    std::unique_ptr<juce::Component> content;
    Box box;
};

// Places its box next to the anchor before it shows.
class AnchoredCallOutLauncher final : public CallOutLauncher<AnchoredCallOutBox>
{
public:
    using CallOutLauncher::CallOutLauncher;

    void launch()
    {
        box.launch();
        start(); // the modal manager owns the launcher from here
    }
};

// Centres its box over the area before it shows.
class CentredCallOutLauncher final : public CallOutLauncher<CentredCallOutBox>
{
public:
    using CallOutLauncher::CallOutLauncher;

    void launch()
    {
        box.centre();
        start();
    }
};

juce::Rectangle<int> wholePixelsInside (juce::Rectangle<int> area)
{
    return area.withWidth (juce::jmax (0, area.getWidth())).withHeight (juce::jmax (0, area.getHeight()));
}

template <typename Box>
void setUp (Box& box, juce::LookAndFeel* lookAndFeel, float arrowSize)
{
    box.setArrowSize (arrowSize);
    // The look is not owned and has to outlive the box; null keeps the default look.
    if (lookAndFeel != nullptr)
        box.setLookAndFeel (lookAndFeel);
}
} // namespace

void setCallOutForegroundProbe (std::function<bool()> probe)
{
    foregroundProbe() = std::move (probe);
}

// Gives the user area of the first display that holds the whole area, else the box around all of
// them. With two 1920 x 1080 user areas side by side, an anchor 40 wide at x = 1900 straddles both
// and gets 3840 x 1080. Without displays the result is empty.
juce::Rectangle<int> callOutDisplayArea (juce::Rectangle<int> area)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    juce::Rectangle<int> all;
    for (const auto& d : displays.displays)
    {
        const auto user = d.userArea;
        if (user.contains (area))
            return wholePixelsInside (user);
        all = all.isEmpty() ? user : all.getUnion (user);
    }
    return wholePixelsInside (all);
}

AnchoredCallOutBox::AnchoredCallOutBox (juce::Component& c, juce::Rectangle<int> anchorArea)
    : juce::CallOutBox (c, anchorArea, nullptr), content (c), anchor (anchorArea)
{
}

AnchoredCallOutBox::~AnchoredCallOutBox()
{
    // Lets go of the look before the base class is destroyed, as JUCE expects no component to
    // still use a look that is being deleted.
    setLookAndFeel (nullptr);
}

void AnchoredCallOutBox::launch()
{
    // updatePosition can move or resize children, and childBoundsChanged must not answer that with
    // a layout of its own.
    inLayout = true;
    updatePosition (anchor, callOutDisplayArea (anchor));
    inLayout = false;
    const auto b = getBounds();
    if (b.getWidth() > 0 && b.getHeight() > 0)
    {
        // The framework lets the frame border overlap the anchor; the content
        // edge tells which side the box opened on.
        const int border = getBorderSize();
        // With the anchor at x = 500 and a border of 20, a box whose right edge is 520 opened on
        // the left. It then keeps that edge and grows leftwards, away from the anchor.
        keepRightEdge = anchor.getX() >= b.getRight() - border;
        keepBottomEdge = anchor.getY() >= b.getBottom() - border;
    }
    anchoredMode = true;
}

void AnchoredCallOutBox::childBoundsChanged (juce::Component* child)
{
    if (inLayout)
        return;
    // Until launch has chosen the edges to keep, the framework's own layout applies.
    if (!anchoredMode)
    {
        juce::CallOutBox::childBoundsChanged (child);
        return;
    }
    const juce::ScopedValueSetter<bool> guard (inLayout, true);
    const int border = getBorderSize();
    const int w = content.getWidth() + 2 * border;
    const int h = content.getHeight() + 2 * border;
    // With the right edge at 520, growing from 230 to 280 wide moves x from 290 to 240.
    int x = keepRightEdge ? getRight() - w : getX();
    int y = keepBottomEdge ? getBottom() - h : getY();
    const auto area = callOutDisplayArea (anchor);
    if (!area.isEmpty())
    {
        // The inner jmax keeps the upper limit from falling below the lower one when the box is
        // wider than the display; the box then starts at the left edge.
        x = juce::jlimit (area.getX(), juce::jmax (area.getX(), area.getRight() - w), x);
        y = juce::jlimit (area.getY(), juce::jmax (area.getY(), area.getBottom() - h), y);
    }
    setBounds (x, y, w, h);
}

// The framework gets a single pixel in the middle of the area as its target: 201 x 101 at (100,
// 100) gives (200, 150). The full area is kept for centre.
CentredCallOutBox::CentredCallOutBox (juce::Component& c, juce::Rectangle<int> area)
    : juce::CallOutBox (c, {area.getX() + (area.getWidth() - 1) / 2, area.getY() + (area.getHeight() - 1) / 2, 1, 1},
                        nullptr),
      content (c), centreArea (area)
{
}

CentredCallOutBox::~CentredCallOutBox()
{
    setLookAndFeel (nullptr);
}

void CentredCallOutBox::centre()
{
    const juce::ScopedValueSetter<bool> guard (inLayout, true);
    const int border = getBorderSize();
    int w = juce::jmax (0, content.getWidth() + 2 * border);
    int h = juce::jmax (0, content.getHeight() + 2 * border);
    auto pos = getPosition();
    if (!centreArea.isEmpty())
        pos = centreArea.getCentre() - juce::Point<int> (w / 2, h / 2);
    const auto area = callOutDisplayArea ({pos.x, pos.y, w, h});
    // Unlike the anchored box, this one is shrunk to the display when its content is too large.
    w = juce::jmin (w, area.getWidth());
    h = juce::jmin (h, area.getHeight());
    pos.x = juce::jlimit (area.getX(), juce::jmax (area.getX(), area.getRight() - w), pos.x);
    pos.y = pos.y < area.getY() ? area.getY() : juce::jmin (pos.y, juce::jmax (area.getY(), area.getBottom() - h));
    setBounds (pos.x, pos.y, w, h);
}

void CentredCallOutBox::childBoundsChanged (juce::Component* child)
{
    if (inLayout)
        return;
    {
        const juce::ScopedValueSetter<bool> guard (inLayout, true);
        // The base class lays the box out around its one-pixel target, so centre has to run
        // afterwards to put it back in the middle.
        juce::CallOutBox::childBoundsChanged (child);
    }
    centre();
}

// The returned reference lasts only as long as the box is open, so callers must not keep it past
// the dismissal.
juce::CallOutBox& launchAnchoredCallOut (std::unique_ptr<juce::Component> content, juce::Rectangle<int> anchor,
                                         juce::LookAndFeel* lookAndFeel, float arrowSize)
{
    // A scripted gesture's next steps look for the call-out inside the window.
    if (TutorialPopupHost::isHosting())
        if (auto* box = TutorialPopupHost::launchCallOutBox (std::move (content), anchor))
        {
            setUp (*box, lookAndFeel, arrowSize);
            return *box;
        }
    // A bare new, since launch passes ownership to the modal manager.
    auto* launcher = new AnchoredCallOutLauncher (std::move (content), anchor);
    auto& box = launcher->getBox();
    setUp (box, lookAndFeel, arrowSize);
    launcher->launch();
    return box;
}

juce::CallOutBox& launchCentredCallOut (std::unique_ptr<juce::Component> content, juce::Rectangle<int> centreArea,
                                        juce::LookAndFeel* lookAndFeel, float arrowSize)
{
    auto* launcher = new CentredCallOutLauncher (std::move (content), centreArea);
    auto& box = launcher->getBox();
    // Has to come before launch, where centre reads the border size to work out the box's bounds.
    setUp (box, lookAndFeel, arrowSize);
    launcher->launch();
    return box;
}
} // namespace Virodad
