/*
 * Draws three small status displays: a cloud badge with a coloured dot, a frame that flashes and
 * fades, and a stack of short notices. The badge repaints only when its status changes. The other
 * two start their timer on flash() or push(), change their state in tick() and stop the timer once
 * nothing is left to show, so they cost nothing while idle.
 */
#include "widgets/CollabIndicators.h"

CloudStatusBadge::CloudStatusBadge()
{
    // Matches the initial status 0; setStatus (0) would return early and never hide the badge.
    setVisible (false);
}

juce::String CloudStatusBadge::tooltipFor (int s)
{
    switch (s)
    {
        case 1: return "Cloud: connected, up to date";
        case 2: return "Cloud: syncing...";
        case 3: return "Cloud: disconnected";
        default: return {};
    }
}

juce::Colour CloudStatusBadge::dotColour (int s)
{
    switch (s)
    {
        case 1: return juce::Colour (0xff4caf50);
        case 2: return juce::Colour (0xff4fa3ff);
        case 3: return juce::Colour (0xffe05656);
        default: return juce::Colours::transparentBlack;
    }
}

void CloudStatusBadge::setStatus (int newStatus)
{
    if (newStatus == status)
        return;
    status = newStatus;
    setVisible (status != 0);
    setTooltip (tooltipFor (status));
    repaint();
}

void CloudStatusBadge::paint (juce::Graphics& g)
{
    if (status == 0)
        return;
    const auto b = getLocalBounds().toFloat();
    const float x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();
    juce::Path cloud;
    cloud.addEllipse (x, y + 0.42f * h, 0.46f * w, 0.5f * h);
    cloud.addEllipse (x + 0.22f * w, y + 0.10f * h, 0.50f * w, 0.62f * h);
    cloud.addEllipse (x + 0.48f * w, y + 0.34f * h, 0.52f * w, 0.58f * h);
    cloud.addRoundedRectangle (x + 0.05f * w, y + 0.55f * h, 0.90f * w, 0.40f * h, 0.18f * h);
    // The shapes overlap, and non-zero winding fills their union; even-odd filling would leave
    // holes where two of them meet.
    cloud.setUsingNonZeroWinding (true);
    g.setColour (juce::Colour (0xffc4c4cc));
    g.fillPath (cloud);
    const float d = 0.46f * h;
    // The dark disc reaches 1.2 pixels beyond the dot on each side and sets it off from the cloud.
    // At height 20 the dot is 9.2 wide and the disc 11.6.
    const float ring = juce::jmax (0.0f, d + 2.4f);
    g.setColour (juce::Colour (0xff141418));
    g.fillEllipse (x + w - d - 1.2f, y + h - d - 1.2f, ring, ring);
    g.setColour (dotColour (status));
    g.fillEllipse (x + w - d, y + h - d, d, d);
}

namespace VirodadCollab
{
CollabBlockFlash::CollabBlockFlash() : Virodad::UiClockedTimer (nullptr, Virodad::UiClockedTimer::free)
{
    setInterceptsMouseClicks (false, false);
    setAlwaysOnTop (true); // above the panels the shell brings forward
}

CollabBlockFlash::~CollabBlockFlash()
{
    // No tick may reach the object while it is being destroyed.
    stopTimer();
}

void CollabBlockFlash::flash (float newLevel)
{
    // The new level replaces the old one rather than adding to it, so a weaker flash during a fade
    // also lowers the frame.
    level = juce::jlimit (0.0f, 1.0f, newLevel);
    toFront (false);
    if (!isTimerRunning())
        startTimerHz (tickHz);
    repaint();
}

void CollabBlockFlash::tick()
{
    // From level 0.5, eight ticks leave 0.02 and the ninth ends at 0.
    level -= 0.06f;
    if (level <= 0.0f)
    {
        level = 0.0f;
        stopTimer();
    }
    // Also needed on the last tick, to wipe the frame drawn before it.
    repaint();
}

void CollabBlockFlash::paint (juce::Graphics& g)
{
    if (level <= 0.001f)
        return;
    g.fillAll (juce::Colours::black.withAlpha (level * 0.25f));
    g.setColour (juce::Colour (0xffe06c4f).withAlpha (level));
    g.drawRect (getLocalBounds(), 3);
}

CollabToastStack::CollabToastStack() : Virodad::UiClockedTimer (nullptr, Virodad::UiClockedTimer::free)
{
    setInterceptsMouseClicks (false, false);
    setAlwaysOnTop (true); // above the panels the shell brings forward
}

CollabToastStack::~CollabToastStack()
{
    stopTimer();
}

void CollabToastStack::push (const juce::String& text, juce::Colour colour)
{
    toFront (false);
    toasts.push_back ({text, colour, nowMs()});
    // The oldest is at the front, so an eighth toast pushes out the first even if its time is not
    // up.
    while (toasts.size() > (size_t)maxToasts)
        toasts.erase (toasts.begin());
    if (!isTimerRunning())
        startTimerHz (30);
    repaint();
}

void CollabToastStack::tick()
{
    const auto now = nowMs();
    // The unsigned difference stays right when the millisecond counter wraps: posted 16 ms before
    // the wrap and read 16 ms after it gives 32.
    toasts.erase (std::remove_if (toasts.begin(), toasts.end(),
                                  [now] (const CollabToast& t) { return now - t.postedAtMs > lifetimeMs; }),
                  toasts.end());
    if (toasts.empty())
        stopTimer();
    repaint();
}

// Fades in over 0.15 s and out from 3.5 s: 3.75 s gives 0.5 and 4 s gives 0, so a toast is already
// invisible when tick() removes it.
float CollabToastStack::alphaForAge (float age) noexcept
{
    if (age < 0.15f)
        return age / 0.15f;
    if (age > 3.5f)
        return juce::jmax (0.0f, (4.0f - age) * 2.0f);
    return 1.0f;
}

std::vector<int> CollabToastStack::toastTops (int height, size_t count)
{
    std::vector<int> tops;
    // A toast is 38 high with 12 below the lowest and 8 between two. Height 100 gives tops 50 and
    // 4; the next, -42, would lie wholly above the edge.
    for (int y = height - 50; y >= -38 && tops.size() < count; y -= 46)
        tops.push_back (y);
    return tops;
}

void CollabToastStack::paint (juce::Graphics& g)
{
    if (toasts.empty())
        return;
    const int w = getWidth();
    const float left = (float)(w - 262);
    const auto now = nowMs();
    const auto tops = toastTops (getHeight(), toasts.size());
    g.setFont (13.0f);
    // Runs over the tops, which may be fewer than the toasts in a low window; the oldest then go
    // undrawn.
    for (size_t k = 0; k < tops.size(); ++k)
    {
        // Toasts are stored oldest first, so with three of them k = 0 takes index 2, the newest,
        // for the lowest place.
        const auto& toast = toasts[toasts.size() - 1 - k];
        const float y = (float)tops[k];
        const float a = alphaForAge ((float)(juce::uint32)(now - toast.postedAtMs) / 1000.0f);
        g.setColour (juce::Colour (0xff1e1e1e).withAlpha (0.96f * a));
        g.fillRoundedRectangle (left, y, 250.0f, 38.0f, 6.0f);
        g.setColour (juce::Colour (0xff3a3a3a).withAlpha (a));
        g.drawRoundedRectangle (left + 0.5f, y + 0.5f, 249.0f, 37.0f, 6.0f, 1.0f);
        g.setColour (toast.colour.withAlpha (a));
        g.fillEllipse (left + 12.0f, y + 14.0f, 10.0f, 10.0f);
        g.setColour (juce::Colour (0xffe0e0e0).withAlpha (a));
        g.drawText (toast.text, w - 232, (int)y, 210, 38, juce::Justification::centredLeft, true);
    }
}
} // namespace VirodadCollab
