/*
 * Runs a pick mode over a host component and, separately, draws lines from a screen point to given
 * components. The mode puts a tinted layer over the host that outlines the controls open to
 * modulation and takes the clicks meant for them. A click goes through clickAt to controlAt, and
 * the caller's callback gets the control found, or null. The mode outlasts a click until it is
 * ended, replaced or cancelled. Layer and lines each have one static slot, so starting either
 * first removes its predecessor.
 */
#include "rack/ModulatorConnectionOverlay.h"

#include "theme/ThemePalette.h"
#include "widgets/MappedKnob.h"

namespace Virodad::Rack::ModulatorConnectionOverlay
{
namespace
{
// A knob is judged by its own flag and parameter id and leaves mapped untouched, so a caller must
// set mapped to null beforehand, as clickAt does. Other components need a mapped control with a
// modulation id.
bool isCandidate (juce::Component* c, MappedControlHelpers::KeyboardMappedControl** mapped)
{
    if (auto* knob = dynamic_cast<MappedKnob*> (c))
        return !knob->notModulatable && knob->getModulationParameterId().isNotEmpty();
    for (auto* m : MappedControlHelpers::mappedControls())
        if (m->getComponent() == c && m->getModulationId().isNotEmpty())
        {
            if (mapped != nullptr)
                *mapped = m;
            return true;
        }
    return false;
}

void collectCandidates (juce::Component& root, juce::Component& host, juce::RectangleList<int>& out)
{
    for (auto* child : root.getChildren())
    {
        // A hidden child drops its whole subtree, so controls inside a hidden panel get no
        // outline.
        if (!child->isVisible())
            continue;
        if (isCandidate (child, nullptr))
            out.add (host.getLocalArea (child->getParentComponent(), child->getBounds()));
        collectCandidates (*child, host, out);
    }
}

class Layer : public juce::Component
{
public:
    Layer (juce::Component& h, ClickCallback click, std::function<void()> end)
        : host (&h), onClick (std::move (click)), onEnded (std::move (end))
    {
        setWantsKeyboardFocus (true);
        setAlwaysOnTop (true);
    }

    void paint (juce::Graphics& g) override
    {
        const auto& palette = ThemePalette::instance();
        g.fillAll (palette.rack.bottom.withAlpha (0.25f));
        juce::RectangleList<int> areas;
        if (host != nullptr)
            collectCandidates (*host, *host, areas);
        g.setColour (palette.accent.primary);
        for (const auto& r : areas)
            g.drawRoundedRectangle (r.toFloat().expanded (1.5f), 3.0f, 1.5f);
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (host == nullptr)
            return;
        if (e.mods.isPopupMenu())
            cancel();
        else
            clickAt (*host, e.getEventRelativeTo (host).getPosition());
    }

    bool keyPressed (const juce::KeyPress& key) override
    {
        if (key != juce::KeyPress::escapeKey)
            return false;
        cancel();
        return true;
    }

    // The user's way out: unlike end, it also calls onEnded. The callback runs last, so it finds
    // the mode already off and may begin a new one.
    void cancel()
    {
        auto ended = onEnded;
        if (host != nullptr)
            end (*host);
        if (ended)
            ended();
    }

    juce::Component::SafePointer<juce::Component> host;
    ClickCallback onClick;
    std::function<void()> onEnded;
};

std::unique_ptr<Layer>& current()
{
    static std::unique_ptr<Layer> layer;
    return layer;
}

// The hover lines: their own click-through layer, one at a time.
class Lines : public juce::Component
{
public:
    Lines (juce::Component& h, juce::Point<int> fromScreen, const std::vector<juce::Component*>& list)
        : host (&h), from (fromScreen)
    {
        for (auto* t : list)
            targets.emplace_back (t);
        setInterceptsMouseClicks (false, false);
        setAlwaysOnTop (true);
    }
    void paint (juce::Graphics& g) override
    {
        const auto start = getLocalPoint (nullptr, from).toFloat();
        g.setColour (ThemePalette::instance().accent.primary.withAlpha (0.8f));
        for (auto& t : targets)
            if (auto* c = t.getComponent(); c != nullptr && c->isShowing())
            {
                const auto end = getLocalArea (c->getParentComponent(), c->getBounds()).toFloat().getCentre();
                g.drawLine ({start, end}, 1.5f);
                g.drawEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre (end), 1.5f);
            }
    }
    juce::Component::SafePointer<juce::Component> host;
    juce::Point<int> from;
    std::vector<juce::Component::SafePointer<juce::Component>> targets;
};

std::unique_ptr<Lines>& currentLines()
{
    static std::unique_ptr<Lines> lines;
    return lines;
}
} // namespace

void showLines (juce::Component& host, juce::Point<int> fromScreen, const std::vector<juce::Component*>& targets)
{
    // hideLines ignores a host that doesn't own the lines, so the old host is passed. If that host
    // is gone, the assignment below replaces the lines.
    if (auto& old = currentLines(); old != nullptr && old->host != nullptr)
        hideLines (*old->host);
    auto lines = std::make_unique<Lines> (host, fromScreen, targets);
    host.addAndMakeVisible (*lines);
    lines->setBounds (host.getLocalBounds());
    lines->toFront (false);
    currentLines() = std::move (lines);
}

void hideLines (juce::Component& host)
{
    auto& lines = currentLines();
    // Another living host's lines are left alone; lines whose host was deleted can be cleared
    // through any host.
    if (lines == nullptr || (lines->host != nullptr && lines->host.getComponent() != &host))
        return;
    if (auto* parent = lines->getParentComponent())
        parent->removeChildComponent (lines.get());
    lines.reset();
}

int shownLineCount (const juce::Component& host)
{
    const auto& lines = currentLines();
    // Counts the targets given to showLines, even those paint skips: three targets with one hidden
    // still count as three.
    return lines != nullptr && lines->host.getComponent() == &host ? (int) lines->targets.size() : 0;
}

void begin (juce::Component& host, bool, ClickCallback onClick, std::function<void()> ended)
{
    // The replaced layer goes through end, so its ended callback isn't called.
    if (auto& layer = current(); layer != nullptr && layer->host != nullptr)
        end (*layer->host);
    auto layer = std::make_unique<Layer> (host, std::move (onClick), std::move (ended));
    host.addAndMakeVisible (*layer);
    layer->setBounds (host.getLocalBounds());
    layer->toFront (false);
    current() = std::move (layer);
}

void end (juce::Component& host)
{
    auto& layer = current();
    if (layer == nullptr || (layer->host != nullptr && layer->host.getComponent() != &host))
        return;
    // Taken out first: the click callback may end the mode from inside it.
    auto gone = std::move (layer);
    if (auto* parent = gone->getParentComponent())
        parent->removeChildComponent (gone.get());
    // Deletion waits for a later message because the layer's own mouse or key handler may still be
    // on the stack. callAsync takes a copyable function, hence the shared pointer.
    juce::MessageManager::callAsync ([held = std::shared_ptr<Layer> (gone.release())] {});
}

bool isActiveOver (const juce::Component& host)
{
    const auto& layer = current();
    return layer != nullptr && layer->host.getComponent() == &host;
}

juce::Component* controlAt (juce::Component& host, juce::Point<int> hostPoint,
                            MappedControlHelpers::KeyboardMappedControl** mapped)
{
    auto& layer = current();
    const bool hide = layer != nullptr && layer->getParentComponent() == &host;
    // The layer covers the host and would be found first, so it lets clicks through just for this
    // lookup.
    if (hide)
        layer->setInterceptsMouseClicks (false, false);
    auto* c = host.getComponentAt (hostPoint);
    if (hide)
        layer->setInterceptsMouseClicks (true, true);
    // The deepest component may be only part of a control, so the search climbs: a label inside a
    // knob gives the knob. The host itself is never returned.
    for (; c != nullptr && c != &host; c = c->getParentComponent())
        if (isCandidate (c, mapped))
            return c;
    return nullptr;
}

void clickAt (juce::Component& host, juce::Point<int> hostPoint)
{
    auto& layer = current();
    if (layer == nullptr || layer->host.getComponent() != &host)
        return;
    MappedControlHelpers::KeyboardMappedControl* mapped = nullptr;
    auto* control = controlAt (host, hostPoint, &mapped);
    // A copy runs, since the callback may end or restart the mode. It gets a null control for a
    // click beside the controls, and a null mapped for a knob.
    auto click = layer->onClick;
    if (click)
        click (control, mapped);
}
} // namespace Virodad::Rack::ModulatorConnectionOverlay
