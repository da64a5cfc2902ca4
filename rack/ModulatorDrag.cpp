#include "rack/ModulatorDrag.h"

#include "theme/ThemePalette.h"
#include "widgets/MappedKnob.h"

namespace ModulatorDrag
{
namespace
{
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

void collectCandidates (juce::Component& root, std::vector<juce::Component*>& out)
{
    for (auto* child : root.getChildren())
    {
        if (!child->isVisible())
            continue;
        if (isCandidate (child, nullptr))
            out.push_back (child);
        collectCandidates (*child, out);
    }
}

juce::Rectangle<int> areaIn (juce::Component& host, juce::Component& c)
{
    return host.getLocalArea (c.getParentComponent(), c.getBounds());
}

std::unique_ptr<Overlay>& current()
{
    static std::unique_ptr<Overlay> layer;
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
        const juce::Colour line (0xffbbbbbb);
        for (auto& t : targets)
            if (auto* c = t.getComponent(); c != nullptr && c->isShowing())
            {
                const auto box = getLocalArea (c->getParentComponent(), c->getBounds()).toFloat();
                const auto end = box.getCentre();
                const float d = juce::jmax (30.0f, 0.4f * std::abs (end.x - start.x));
                juce::Path curve;
                curve.startNewSubPath (start);
                curve.cubicTo (start.x + d, start.y, end.x - d, end.y, end.x, end.y);
                const juce::PathStrokeType::JointStyle joint = juce::PathStrokeType::curved;
                g.setColour (line.withAlpha (0.25f));
                g.strokePath (curve, juce::PathStrokeType (3.5f, joint, juce::PathStrokeType::rounded));
                g.setColour (line.withAlpha (0.85f));
                g.strokePath (curve, juce::PathStrokeType (1.5f, joint, juce::PathStrokeType::rounded));
                g.setColour (juce::Colour (0x30aaaaaa));
                g.fillRoundedRectangle (box.expanded (2.0f), 3.0f);
                g.setColour (juce::Colour (0x90aaaaaa));
                g.drawRoundedRectangle (box.expanded (2.0f), 3.0f, 1.5f);
            }
        g.setColour (line);
        g.fillEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre (start));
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

Overlay::Overlay (juce::Component& h, ClickCallback click, std::function<void()> end)
    : host (&h), onClick (std::move (click)), onEnded (std::move (end))
{
    setWantsKeyboardFocus (true);
    setAlwaysOnTop (true);
}

void Overlay::paint (juce::Graphics& g)
{
    if (host == nullptr)
        return;
    g.fillAll (ThemePalette::instance().rack.bottom.withAlpha (0.25f));
    std::vector<juce::Component*> controls;
    collectCandidates (*host, controls);
    std::vector<juce::Rectangle<int>> drawn;
    for (auto* c : controls)
    {
        const auto r = areaIn (*host, *c);
        // Controls reporting one rectangle are outlined once.
        if (r.isEmpty() || std::find (drawn.begin(), drawn.end(), r) != drawn.end())
            continue;
        drawn.push_back (r);
        const bool connected = isConnected (c);
        const auto box = r.toFloat().expanded (2.0f);
        g.setColour (juce::Colour (connected ? 0x30ddaa66u : 0x30ccccccu));
        g.fillRoundedRectangle (box, 3.0f);
        g.setColour (juce::Colour (connected ? 0xaaddaa66u : 0xaaccccccu));
        g.drawRoundedRectangle (box, 3.0f, 1.5f);
    }
}

bool Overlay::isConnected (juce::Component* c) const
{
    return std::any_of (existing.begin(), existing.end(), [c] (const auto& e) { return e.getComponent() == c; });
}

void Overlay::mouseDown (const juce::MouseEvent& e)
{
    if (host == nullptr)
        return;
    if (e.mods.isPopupMenu())
        cancel();
    else
        clickAt (*host, e.getEventRelativeTo (host).getPosition());
}

bool Overlay::keyPressed (const juce::KeyPress& key)
{
    if (key != juce::KeyPress::escapeKey)
        return false;
    cancel();
    return true;
}

void Overlay::cancel()
{
    auto ended = onEnded;
    if (host != nullptr)
        end (*host);
    if (ended)
        ended();
}


void showLines (juce::Component& host, juce::Point<int> fromScreen, const std::vector<juce::Component*>& targets)
{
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
    if (lines == nullptr || (lines->host != nullptr && lines->host.getComponent() != &host))
        return;
    if (auto* parent = lines->getParentComponent())
        parent->removeChildComponent (lines.get());
    lines.reset();
}

int shownLineCount (const juce::Component& host)
{
    const auto& lines = currentLines();
    return lines != nullptr && lines->host.getComponent() == &host ? (int) lines->targets.size() : 0;
}

void begin (juce::Component& host, bool, ClickCallback onClick, std::function<void()> ended)
{
    if (auto& layer = current(); layer != nullptr && layer->host != nullptr)
        end (*layer->host);
    auto layer = std::make_unique<Overlay> (host, std::move (onClick), std::move (ended));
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
    juce::MessageManager::callAsync ([held = std::shared_ptr<Overlay> (gone.release())] {});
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
    if (hide)
        layer->setInterceptsMouseClicks (false, false);
    auto* c = host.getComponentAt (hostPoint);
    if (hide)
        layer->setInterceptsMouseClicks (true, true);
    for (; c != nullptr && c != &host; c = c->getParentComponent())
        if (isCandidate (c, mapped))
            return c;
    return nullptr;
}

void setExisting (juce::Component& host, const std::vector<juce::Component*>& connected)
{
    auto& layer = current();
    if (layer == nullptr || layer->host.getComponent() != &host)
        return;
    layer->existing.clear();
    for (auto* c : connected)
        if (c != nullptr)
            layer->existing.emplace_back (c);
    layer->repaint();
}

std::vector<juce::Component*> controlsAt (juce::Component& host, juce::Point<int> hostPoint)
{
    std::vector<juce::Component*> all, hits;
    collectCandidates (host, all);
    for (auto* c : all)
        if (areaIn (host, *c).contains (hostPoint)) // visible all the way up (collectCandidates)
            hits.push_back (c);
    return hits;
}

std::vector<juce::Rectangle<int>> highlightAreas (juce::Component& host)
{
    std::vector<juce::Component*> all;
    collectCandidates (host, all);
    std::vector<juce::Rectangle<int>> areas;
    for (auto* c : all)
        if (const auto r = areaIn (host, *c); !r.isEmpty() && std::find (areas.begin(), areas.end(), r) == areas.end())
            areas.push_back (r);
    return areas;
}

namespace
{
void handOver (juce::Component& host, juce::Component* control)
{
    auto& layer = current();
    if (layer == nullptr || layer->host.getComponent() != &host)
        return;
    MappedControlHelpers::KeyboardMappedControl* mapped = nullptr;
    if (control != nullptr)
        isCandidate (control, &mapped);
    auto click = layer->onClick;
    if (click)
        click (control, mapped);
}
} // namespace

void clickAt (juce::Component& host, juce::Point<int> hostPoint)
{
    auto& layer = current();
    if (layer == nullptr || layer->host.getComponent() != &host)
        return;
    auto hits = controlsAt (host, hostPoint);
    if (hits.size() <= 1)
    {
        MappedControlHelpers::KeyboardMappedControl* mapped = nullptr;
        handOver (host, hits.empty() ? controlAt (host, hostPoint, &mapped) : hits.front());
        return;
    }
    // Nested controls: the user picks one; a dismissed menu ends the mode.
    juce::PopupMenu menu;
    std::vector<juce::Component::SafePointer<juce::Component>> remembered;
    for (size_t i = 0; i < hits.size(); ++i)
    {
        MappedControlHelpers::KeyboardMappedControl* mapped = nullptr;
        isCandidate (hits[i], &mapped);
        auto text = mapped != nullptr ? mapped->getMappingDisplayName() : juce::String();
        if (auto* knob = dynamic_cast<MappedKnob*> (hits[i]); knob != nullptr && text.isEmpty())
            text = knob->getDisplayName();
        if (text.isEmpty())
            text = "Target " + juce::String ((int) i + 1);
        menu.addItem ((int) i + 1, text, true, layer->isConnected (hits[i]));
        remembered.emplace_back (hits[i]);
    }
    juce::Component::SafePointer<juce::Component> weakHost (&host);
    menu.showMenuAsync (juce::PopupMenu::Options(), [weakHost, remembered] (int result) {
        if (weakHost != nullptr)
            handleMenuResult (*weakHost, remembered, result);
    });
}

void handleMenuResult (juce::Component& host, const std::vector<juce::Component::SafePointer<juce::Component>>& hits,
                       int result)
{
    if (!isActiveOver (host))
        return; // the mode ended meanwhile
    // A target whose panel went while the menu was open finds nothing.
    juce::Component* chosen = result >= 1 && result <= (int) hits.size() ? hits[(size_t) (result - 1)].getComponent()
                                                                           : nullptr;
    if (chosen != nullptr)
        handOver (host, chosen);
    if (isActiveOver (host))
    {
        auto ended = current()->onEnded;
        end (host);
        if (ended)
            ended();
    }
}
} // namespace ModulatorDrag
