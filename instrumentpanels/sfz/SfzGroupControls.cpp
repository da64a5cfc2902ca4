// The SFZ panel's per-group controls: level knobs, or mixer strips with
// their output routing menu.

#include "instrumentpanels/sfz/SfzInstrumentPanel.h"

#include "Common/GainTaper.h"
#include "instrumentpanels/common/PanelControls.h"
#include "theme/ThemePalette.h"
#include "widgets/MappedControlLayout.h"
#include "widgets/ThemedButtons.h"

#include <algorithm>

// ---- the strip's name label -------------------------------------------------

SfzInstrumentPanel::PopupNameLabel::PopupNameLabel()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

// Hit test for the arrow, kept in step with the triangle drawn in paint. The zone is the rightmost
// 12 pixels less a one-pixel border: in a label 80 wide, left is 69 and the width 10, so x from 69
// to 78 counts. In a label narrower than the zone the sizes are clamped at zero, and an empty
// rectangle contains no point.
bool SfzInstrumentPanel::PopupNameLabel::isInArrow (juce::Point<int> p) const
{
    const int zone = juce::jmin (getWidth(), 12);
    const int left = getWidth() - zone + 1;
    return juce::Rectangle<int> (left, 1, juce::jmax (zone - 2, 0), juce::jmax (getHeight() - 2, 0)).contains (p);
}

void SfzInstrumentPanel::PopupNameLabel::mouseEnter (const juce::MouseEvent& e)
{
    hovered = true;
    arrowHovered = isInArrow (e.getPosition());
    setColour (textColourId, ThemePalette::instance().text.bright);
    repaint();
}

void SfzInstrumentPanel::PopupNameLabel::mouseMove (const juce::MouseEvent& e)
{
    // Moves arrive for every pixel, so repaint only when the pointer crosses the arrow's edge.
    if (const bool over = isInArrow (e.getPosition()); over != arrowHovered)
    {
        arrowHovered = over;
        repaint();
    }
}

void SfzInstrumentPanel::PopupNameLabel::mouseExit (const juce::MouseEvent&)
{
    // Leaving the label also ends the arrow highlight, because no further mouseMove would clear
    // it.
    hovered = arrowHovered = false;
    setColour (textColourId, ThemePalette::instance().text.label);
    repaint();
}

void SfzInstrumentPanel::PopupNameLabel::mouseUp (const juce::MouseEvent& e)
{
    // The base class sees the release first; the label's own two actions follow only for a plain
    // click. A right click or popup gesture triggers neither of them.
    juce::Label::mouseUp (e);
    if (e.mods.isRightButtonDown() || e.mods.isPopupMenu())
        return;
    // The arrow and the rest of the label are exclusive: a click on the arrow never falls through
    // to the name action, even when no arrow callback is set.
    if (isInArrow (e.getPosition()))
    {
        if (onArrowClicked)
            onArrowClicked();
    }
    else if (onNameClicked)
        onNameClicked();
}

void SfzInstrumentPanel::PopupNameLabel::paint (juce::Graphics& g)
{
    const auto& p = ThemePalette::instance();
    // The same zone arithmetic as isInArrow. Change both together, or the clickable area drifts
    // away from the triangle.
    const int zone = juce::jmin (getWidth(), 12);
    const int arrow = juce::jmax (zone - 2, 0);
    g.setColour (findColour (textColourId));
    g.setFont (getFont());
    // The name gives up arrow + 6 pixels on the right, 16 at normal width, so that long text is
    // squeezed before it reaches the triangle.
    g.drawFittedText (getText(), getLocalBounds().withTrimmedRight (arrow + 6), juce::Justification::centred, 1);
    const float left = (float) (getWidth() - zone + 1);
    juce::Path triangle;
    // Points downwards. With left at 69 and an arrow width of 10, the upper corners lie at x 71
    // and 77 and the tip at 74.
    triangle.addTriangle (left + 2.0f, 5.0f, left + (float) arrow - 2.0f, 5.0f, left + (float) arrow / 2.0f,
                          (float) juce::jmax (getHeight() - 2, 0) - 2.0f);
    g.setColour (arrowHovered ? p.text.bright : p.text.label);
    g.fillPath (triangle);
}

// ---- building -----------------------------------------------------------------

void SfzInstrumentPanel::clearGroupControls()
{
    // The EQ buttons borrow a shared look and feel, so they let go of it before the strips are
    // destroyed. Any new control in a strip that borrows a look needs the same step here and in
    // the destructor.
    for (auto& s : strips)
        s->eqButton.setLookAndFeel (nullptr);
    // Destroying the controls also takes them off the panel, since a JUCE component removes itself
    // from its parent when it is deleted.
    strips.clear();
    groupKnobs.clear();
}

// Builds one knob per config group. Both kinds of group control are cleared first, here and in
// createMixerStrips, so the panel holds either knobs or strips. The order follows config.groups,
// and other methods pair knob i with group i.
void SfzInstrumentPanel::createGroupKnobs (const SfzInstrumentConfig& config)
{
    clearGroupControls();
    for (int i = 0; i < (int) config.groups.size(); ++i)
    {
        const auto& group = config.groups[(size_t) i];
        auto k = std::make_unique<GroupKnob>();
        setupKnob (k->knob, group.label, 0.0, 1.0, group.defaultLevel, "Level of this group within the instrument.");
        k->knob.onValueChange = [this] { edited(); };
        MappedControlHelpers::styleLabel (k->caption, group.label, ThemePalette::instance().text.label, 9.0f, false);
        k->groupIndex = i;
        addAndMakeVisible (k->knob);
        addAndMakeVisible (k->caption);
        groupKnobs.push_back (std::move (k));
    }
    // New children have no bounds yet and the panel's own size has not changed, so the layout has
    // to be run by hand.
    resized();
}

// Builds one mixer strip per config group, in config order. Values start at the group defaults;
// refreshFromProcessor puts the engine's levels, pans and routing in afterwards.
void SfzInstrumentPanel::createMixerStrips (const SfzInstrumentConfig& config)
{
    clearGroupControls();
    const auto& palette = ThemePalette::instance();
    for (int i = 0; i < (int) config.groups.size(); ++i)
    {
        const auto& group = config.groups[(size_t) i];
        auto s = std::make_unique<MixerStrip>();
        s->groupIndex = i;
        s->name.setText (group.label, juce::dontSendNotification);
        s->name.setFont (juce::Font (10.0f, juce::Font::bold));
        s->name.setJustificationType (juce::Justification::centred);
        s->name.setColour (juce::Label::textColourId, palette.text.label);
        // The callbacks keep the index rather than a pointer to the strip, and the menu code
        // checks it against the current strips.
        s->name.onArrowClicked = [this, i] { showDrumOutputMenu (i); };
        // The engine is looked up at the moment of the click, since it may have gone since the
        // strip was built.
        s->name.onNameClicked = [this, i] {
            if (auto* p = liveEngine())
                p->previewElement (i);
        };

        PanelControls::setupRotaryKnob (s->level, "Vol", 0.0, 2.0, group.defaultLevel,
                                        "Level of this layer within the instrument.");
        // The tapered range replaces the plain one from the setup call, so the level and its
        // double-click value are set once more on the final range.
        auto range = Virodad::gainTaperRange (0.0, 2.0);
        range.interval = 0.01;
        s->level.setNormalisableRange (range);
        s->level.setValue (group.defaultLevel, juce::dontSendNotification);
        s->level.setDoubleClickReturnValue (true, group.defaultLevel);
        // The knob's address stays valid after the strip moves into the vector: only the
        // unique_ptr moves, the strip stays where it is on the heap.
        s->level.customColours = [this, k = &s->level] { applyKnobColours (*k); };
        s->level.customColours();
        // The id is built from the strip's position, so strip 2 carries elem/2/gain and
        // elem/2/pan.
        s->level.parameterId = "elem/" + juce::String (i) + "/gain";
        s->level.onValueChange = [this] { edited(); };

        PanelControls::setupRotaryKnob (s->pan, "Pan", -1.0, 1.0, 0.0, "Where this layer sits in the stereo image.");
        s->pan.setRange (-1.0, 1.0, 0.01);
        MappedKnob::stylePanKnob (s->pan);
        s->pan.parameterId = "elem/" + juce::String (i) + "/pan";
        s->pan.onValueChange = [this] { edited(); };

        for (auto [caption, text] : {std::pair{&s->levelCaption, "Vol"}, std::pair{&s->panCaption, "Pan"}})
            MappedControlHelpers::styleLabel (*caption, text, palette.text.label, 8.0f, false);

        s->eqButton.setLookAndFeel (&Virodad::ThemedControls::InstrumentButtonLF::instance());
        s->eqButton.onClick = [this, i, b = &s->eqButton] {
            if (onGroupEqRequested)
                onGroupEqRequested (i, PanelControls::popupTargetArea (*b));
        };
        refreshStripTooltip (*s);
        for (juce::Component* c : std::initializer_list<juce::Component*>{&s->name, &s->level, &s->levelCaption, &s->pan,
                                                                         &s->panCaption, &s->eqButton})
            addAndMakeVisible (c);
        strips.push_back (std::move (s));
    }
    resized();
}

// ---- routing ------------------------------------------------------------------

std::vector<juce::int64> SfzInstrumentPanel::normaliseOutputTargets (const std::vector<juce::int64>& list)
{
    // Drops duplicates but keeps the order of first appearance: {3, 0, 3} becomes {3, 0}. An empty
    // list becomes {-1}, the instrument's own output, so a strip always has at least one target.
    std::vector<juce::int64> result;
    for (auto id : list)
        if (std::find (result.begin(), result.end(), id) == result.end())
            result.push_back (id);
    if (result.empty())
        result.push_back (-1);
    return result;
}

// Ids -1 and 0 are reserved and are tested before the lists. Buses are searched before interfaces,
// so a bus wins if both lists hold the same id.
juce::String SfzInstrumentPanel::targetName (juce::int64 id) const
{
    if (id == -1)
        return instrumentOutputName;
    if (id == 0)
        return "Master";
    for (const auto* list : {&busTargets, &interfaceTargets})
        for (const auto& t : *list)
            if (t.id == id)
                return t.name;
    // A strip may still route to an id that neither list holds; it then reads as, say, "Target 7"
    // instead of vanishing from the tooltip.
    return "Target " + juce::String (id);
}

// The tooltip stores finished text, so this must run after a change to the strip's targets or to
// the target names.
void SfzInstrumentPanel::refreshStripTooltip (MixerStrip& strip)
{
    juce::StringArray names;
    for (auto id : strip.targets)
        names.add (targetName (id));
    strip.name.setTooltip ("Click arrow to route output: " + names.joinIntoString (", "));
}

void SfzInstrumentPanel::setRouteTargets (std::vector<RouteTarget> bus, std::vector<RouteTarget> interfaces)
{
    // The rack hands the lists on every refresh; the tooltips change only with them.
    const auto same = [] (const std::vector<RouteTarget>& a, const std::vector<RouteTarget>& b)
    {
        // The four-iterator form also compares lengths, so an added or removed entry counts as a
        // difference, and so does a new order.
        return std::equal (a.begin(), a.end(), b.begin(), b.end(),
                           [] (const RouteTarget& x, const RouteTarget& y) { return x.id == y.id && x.name == y.name; });
    };
    if (same (bus, busTargets) && same (interfaces, interfaceTargets))
        return;
    busTargets = std::move (bus);
    interfaceTargets = std::move (interfaces);
    // Only the names shown are rebuilt. The ids a strip routes to stay as they are, even if their
    // target has left the lists.
    for (auto& s : strips)
        refreshStripTooltip (*s);
}

// Item ids encode the choice for handleOutputMenuResult: 100 is the instrument output, 101 the
// master, 200 + k bus k and 400 + k interface k. Bus 2 is therefore item 202. Both methods must
// keep the same bases. A bad index gives an empty menu.
juce::PopupMenu SfzInstrumentPanel::buildOutputMenu (int i) const
{
    juce::PopupMenu menu;
    if (i < 0 || i >= (int) strips.size())
        return menu;
    const auto& targets = strips[(size_t) i]->targets;
    auto has = [&] (juce::int64 id) { return std::find (targets.begin(), targets.end(), id) != targets.end(); };
    menu.addItem (100, instrumentOutputName, true, has (-1));
    menu.addItem (101, "Master", true, has (0));
    for (auto [list, header, base] : {std::tuple{&busTargets, "Send to Bus Track", 200},
                                      std::tuple{&interfaceTargets, "Send to Audio Interface", 400}})
    {
        // An empty list adds no separator or header.
        if (list->empty())
            continue;
        menu.addSeparator();
        menu.addSectionHeader (header);
        for (int k = 0; k < (int) list->size(); ++k)
            menu.addItem (base + k, (*list)[(size_t) k].name, true, has ((*list)[(size_t) k].id));
    }
    return menu;
}

void SfzInstrumentPanel::showDrumOutputMenu (int i)
{
    if (i < 0 || i >= (int) strips.size())
        return;
    // The menu is asynchronous and can outlive the panel, so the callback holds a weak reference
    // and checks it before the call.
    juce::WeakReference<SfzInstrumentPanel> self (this);
    buildOutputMenu (i).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&strips[(size_t) i]->name),
                                       [self, i] (int result) {
                                           if (self != nullptr)
                                               self->handleOutputMenuResult (i, result);
                                       });
}

// Turns a menu id back into a target id. A dismissed menu reports 0, which matches no branch.
void SfzInstrumentPanel::handleOutputMenuResult (int i, int result)
{
    // A result naming an entry that is gone by now is ignored.
    if (result == 100)
        toggleStripTarget (i, -1);
    else if (result == 101)
        toggleStripTarget (i, 0);
    else if (result >= 200 && result < 400 && result - 200 < (int) busTargets.size())
        toggleStripTarget (i, busTargets[(size_t) (result - 200)].id);
    else if (result >= 400 && result - 400 < (int) interfaceTargets.size())
        toggleStripTarget (i, interfaceTargets[(size_t) (result - 400)].id);
}

// Adds the target if it is absent and removes it if present. From {-1}, toggling 5 gives {-1, 5};
// toggling -1 then gives {5}; toggling 5 again empties the list, which normalises back to {-1}.
void SfzInstrumentPanel::toggleStripTarget (int i, juce::int64 id)
{
    if (i < 0 || i >= (int) strips.size())
        return;
    auto& strip = *strips[(size_t) i];
    auto copy = strip.targets;
    if (auto it = std::find (copy.begin(), copy.end(), id); it != copy.end())
        copy.erase (it);
    else
        copy.push_back (id);
    strip.targets = normaliseOutputTargets (copy);
    refreshStripTooltip (strip);
    edited();
}
