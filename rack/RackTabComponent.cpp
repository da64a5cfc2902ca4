/*
 * Turns each new view model into the look of the rack tab and turns clicks, fader moves and menu
 * choices back into intents. setViewModel stores the model, hands it to the chain, then updates
 * the pill, fader, readout and both end panels before it runs the layout. User actions read that
 * stored model for the owner and the targets, and none of them edits it, so the display follows
 * once a fresh model is set. Actions that concern a track first pass isTrackRack, which is false
 * for the master and for an empty tab.
 */
#include "rack/RackTabComponent.h"

#include "theme/ControlDrawing.h"
#include "theme/ThemePalette.h"

#include <cmath>

namespace Virodad::Rack
{
namespace
{
// Must equal the 28 pixels that EndpointPanel::headerStrip uses, or a double click on the strip
// would both open the menu and navigate.
constexpr int headerHeight = 28;
constexpr int minimumChainWidth = 728;
} // namespace

RackTabComponent::EndpointPanel::EndpointPanel (int k) : kind (k) {}

void RackTabComponent::EndpointPanel::setContent (const juce::String& t, const juce::String& s, juce::Colour a,
                                                  bool c, bool beside)
{
    if (title == t && subtitle == s && accent == a && clickable == c && besideFader == beside)
        return;
    title = t;
    subtitle = s;
    accent = a;
    clickable = c;
    besideFader = beside;
    requestRepaint();
}

void RackTabComponent::EndpointPanel::setEnabledLook (bool e)
{
    if (enabled == e)
        return;
    enabled = e;
    requestRepaint();
}

void RackTabComponent::EndpointPanel::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat().reduced (0.5f);
    // The two ends differ only in this factor: kind 0 starts its gradient darker than the other.
    const float topFactor = kind == 0 ? 0.5f : 0.62f;
    const auto top = enabled ? accent.withMultipliedBrightness (topFactor) : juce::Colour (0xff2a2a2a);
    const auto bottom = enabled ? accent.withMultipliedBrightness (0.25f) : juce::Colour (0xff181818);
    g.setGradientFill (juce::ColourGradient (top, 0.0f, b.getY(), bottom, 0.0f, b.getBottom(), false));
    g.fillRoundedRectangle (b, 4.0f);
    const float outlineAlpha = enabled ? 1.0f : 0.5f;
    const auto edge = juce::Colour (0xff464646);
    g.setGradientFill (juce::ColourGradient (edge.withMultipliedAlpha (outlineAlpha), 0.0f, b.getY(),
                                             edge.withMultipliedBrightness (0.7f).withMultipliedAlpha (outlineAlpha),
                                             0.0f, b.getBottom(), false));
    g.drawRoundedRectangle (b, 4.0f, 1.0f);
    if (clickable)
        Virodad::drawDropdownChevron (g, headerStrip().toFloat(),
                                      juce::Colours::white.withAlpha (headerHovered ? 0.95f : 0.78f));

    const auto text = subtitle.isNotEmpty() ? title + " / " + subtitle : title;
    // The title gets the height left after 34 pixels at the top and 34 at the bottom. For a panel
    // 320 high, t is 252 and cy is 160, so the text runs from y 34 to 286. Below 68 pixels t stays
    // at 0.
    const float t = (float) juce::jmax (getHeight() - 68, 0);
    // Beside the fader the title moves to the right edge: in a panel 37 wide its centre is x 29,
    // while the fader covers x 3 to 23.
    const float cx = besideFader ? (float) getWidth() - 8.0f : (float) getWidth() * 0.5f;
    const float cy = 34.0f + t * 0.5f;
    juce::Graphics::ScopedSaveState save (g);
    // A quarter turn about the text's own centre makes it read upwards. The rectangle below is
    // therefore laid out unrotated, with t as its width.
    g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, cx, cy));
    g.setColour (juce::Colours::white.withAlpha (0.92f));
    g.setFont (juce::Font (subtitle.isNotEmpty() ? 11.0f : 13.0f, juce::Font::bold));
    g.drawFittedText (text, juce::Rectangle<float> (t, 20.0f).withCentre ({cx, cy}).toNearestInt(),
                      juce::Justification::centred, 1);
}

void RackTabComponent::EndpointPanel::mouseMove (const juce::MouseEvent& e)
{
    if (!enabled || !clickable)
        return;
    const bool over = headerStrip().contains (e.getPosition());
    // Repaints only when the pointer crosses the strip's edge, not on every move within it.
    if (over != headerHovered)
    {
        headerHovered = over;
        requestRepaint();
    }
}

void RackTabComponent::EndpointPanel::mouseExit (const juce::MouseEvent&)
{
    // Does not ask for enabled, so a highlight left from before the panel was disabled still goes
    // away.
    if (headerHovered)
    {
        headerHovered = false;
        requestRepaint();
    }
}

void RackTabComponent::EndpointPanel::mouseDown (const juce::MouseEvent& e)
{
    // The strip is passed in screen coordinates because the menu takes it as its target screen
    // area.
    if (enabled && clickable && headerStrip().contains (e.getPosition()) && onHeaderClick)
        onHeaderClick (localAreaToGlobal (headerStrip()));
}

void RackTabComponent::EndpointPanel::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (enabled && onDoubleClick)
        onDoubleClick (e.getPosition());
}

juce::String RackTabComponent::EndpointGainReadout::valueText (float db)
{
    // The fader reaches down to -100 dB, but everything from -59.5 down reads as silence: -59.4
    // gives "-59.4" and -60 gives "-inf". Non-finite values take the same branch.
    if (!std::isfinite (db) || db <= -59.5f)
        return "-inf";
    return juce::String (db, 1);
}

void RackTabComponent::EndpointGainReadout::paint (juce::Graphics& g)
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    auto b = getLocalBounds().toFloat();
    g.setColour (juce::Colours::black.withAlpha (0.18f));
    g.fillRoundedRectangle (b.getX() + 1.0f, b.getY(), b.getWidth() - 2.0f, b.getHeight(), 2.5f);
    // removeFromTop also shrinks b, so the unit below is drawn in what remains: of 18 pixels the
    // number takes 10 and "dB" gets 8.
    auto valueArea = b.removeFromTop (juce::jmin (b.getHeight(), 10.0f));
    g.setColour (juce::Colours::white.withAlpha (0.82f));
    g.setFont (juce::Font (8.5f, juce::Font::bold));
    g.drawText (valueText (valueDb), valueArea, juce::Justification::centred, false);
    g.setColour (juce::Colours::white.withAlpha (0.58f));
    g.setFont (juce::Font (7.0f, juce::Font::bold));
    g.drawText ("dB", b, juce::Justification::centredTop, false);
}

RackTabComponent::RackTabComponent()
{
    setLookAndFeel (&look);
    outputPanel.onHeaderClick = [this] (juce::Rectangle<int> r) { showOutputRoutingMenu (r); };
    outputPanel.onDoubleClick = [this] (juce::Point<int> p) {
        // With several outputs, the first one in the list is opened. Clicks on the header strip
        // are left to the routing menu.
        if (isTrackRack() && !viewModel.outputTargets.empty() && p.y >= headerHeight)
            sendIntent (NavigateToRoutingTargetIntent{viewModel.owner, viewModel.outputTargets.front().targetId});
    };
    addAndMakeVisible (inputPanel);
    addAndMakeVisible (outputPanel);
    outputFader.setTooltip ("Level leaving the chain.");
    addAndMakeVisible (outputFader);
    addAndMakeVisible (gainReadout);
    addAndMakeVisible (viewport);

    outputFader.setSliderStyle (juce::Slider::LinearVertical);
    outputFader.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    outputFader.setRange (-100.0, 20.0, 0.1);
    outputFader.setDoubleClickReturnValue (true, 0.0);
    outputFader.setColour (juce::Slider::thumbColourId, juce::Colours::white.withAlpha (0.92f));
    outputFader.getProperties().set ("fillBelowThumb", true);
    outputFader.getProperties().set ("faderCapThumb", true);
    // Handles user moves: the readout follows at once, without waiting for the next model. The
    // updatingFromModel test keeps a value that came from the model from being sent back as a
    // change.
    outputFader.onValueChange = [this] {
        gainReadout.valueDb = (float) outputFader.getValue();
        gainReadout.repaint();
        if (!updatingFromModel && isTrackRack())
            sendIntent (SetEffectChainOutputGainIntent{viewModel.owner, (float) outputFader.getValue()});
    };
    // The false means the viewport does not delete the chain, which is a member of this tab.
    viewport.setViewedComponent (&chain, false);
    viewport.setScrollBarsShown (false, true);

    // Added after the viewport so that it lies above the chain, and hidden until placeFreezePill
    // finds a freeze state to show.
    addChildComponent (freezePill);
    freezePill.onRefreeze = [this] {
        if (isTrackRack())
            sendIntent (RefreezeTrackIntent{viewModel.owner});
    };
    freezePill.onUnfreeze = [this] {
        if (isTrackRack())
            sendIntent (UnfreezeTrackIntent{viewModel.owner});
    };
    freezePill.onPreferredWidthChanged = [this] { placeFreezePill(); };

    // The chain gets the address, not a copy, so the owner can still fill in the services after
    // this constructor has run.
    chain.instrumentServices = &instrumentServices;
    chain.setViewModel ({});
    chain.onIntent = [this] (const RackIntent& i) { sendIntent (i); };
    chain.onInstrumentPanelBound = [this] (RackInstrumentPanel& panel, const InstrumentSlotViewModel& v) {
        if (auto bound = onInstrumentPanelBound)
            bound (panel, v);
    };
    // This and the wrappers below look up the tab's own callback when they are called, so it may
    // be set or replaced after construction. While it is unset they answer with a neutral value:
    // false, an empty list or 0.
    chain.hasAutomationFor = [this] (const RackOwner& o, const juce::String& id) {
        return hasAutomationFor ? hasAutomationFor (o, id) : false;
    };
    chain.isSelectedClipOnTrack = [this] (const RackOwner& o) {
        return isSelectedClipOnTrack ? isSelectedClipOnTrack (o) : false;
    };
    chain.modulatorSourcesFor = [this] (const RackOwner& o) {
        return modulatorSourcesFor ? modulatorSourcesFor (o) : std::vector<Virodad::ModulatorSourceEntry>{};
    };
    chain.chooseModulatorSource = [this] (const RackOwner& o, int id) {
        if (chooseModulatorSource)
            chooseModulatorSource (o, id);
    };
    chain.clipboardKind = [this] { return clipboardKind ? clipboardKind() : 0; };
    // Unset in the shell's absence: a cloud key then does nothing.
    chain.ensureCloudSampleCached = [this] (const juce::String& key, std::function<void (const juce::File&)> onReady) {
        if (ensureCloudSampleCached)
            ensureCloudSampleCached (key, std::move (onReady));
    };
    // Brings the controls into the state for no rack: end panels dimmed, fader, readout and pill
    // hidden.
    setViewModel ({});
}

RackTabComponent::~RackTabComponent()
{
    // The chain is declared after the viewport and is destroyed before it, so it is detached while
    // both still exist.
    viewport.setViewedComponent (nullptr, false);
    // A component must not keep pointing at a look and feel that is being destroyed.
    setLookAndFeel (nullptr);
}

void RackTabComponent::sendIntent (const RackIntent& intent)
{
    // Calls a copy of the callback, so the function object stays alive even if the handler
    // replaces onIntent while it runs.
    if (auto callback = onIntent)
        callback (intent);
}

void RackTabComponent::setViewModel (RackViewModel v)
{
    // Has to be worked out before the move below overwrites the old model. It covers what the
    // tab's own freeze tint depends on; the child components repaint themselves.
    const bool relayout = v.hasRack != viewModel.hasRack || v.owner.isMaster() != viewModel.owner.isMaster()
                          || v.freezeState != viewModel.freezeState;
    viewModel = std::move (v);
    chain.setViewModel (viewModel);
    freezePill.setFreezeState (viewModel.isMaster ? 0 : viewModel.freezeState);

    const auto inputTitle = viewModel.isMaster ? juce::String ("Master")
                            : viewModel.audioInputLabel.isNotEmpty() ? viewModel.audioInputLabel
                                                                      : juce::String ("Input");
    juce::StringArray outputLabels;
    for (const auto& t : viewModel.outputTargets)
        outputLabels.add (t.label);
    {
        const juce::ScopedValueSetter<bool> quiet (updatingFromModel, true);
        // The slider limits the value to its range and rounds it to steps of 0.1, while the
        // readout takes the model's value directly.
        outputFader.setValue (viewModel.effectChainOutputGainDb, juce::dontSendNotification);
        if (gainReadout.valueDb != viewModel.effectChainOutputGainDb)
        {
            gainReadout.valueDb = viewModel.effectChainOutputGainDb;
            gainReadout.repaint();
        }
    }
    const bool faderShown = isTrackRack();
    outputFader.setVisible (faderShown);
    gainReadout.setVisible (faderShown);
    const auto argb = (juce::int64) viewModel.colour.getARGB();
    // The contains test matters for a colour whose ARGB is 0: a missing property also converts to
    // 0 and would pass for already set. The value is kept as a 64-bit integer because an opaque
    // ARGB does not fit a signed 32-bit one.
    if (!outputFader.getProperties().contains ("fillBelowThumbColour")
        || (juce::int64) outputFader.getProperties()["fillBelowThumbColour"] != argb)
    {
        outputFader.getProperties().set ("fillBelowThumbColour", argb);
        outputFader.setColour (juce::Slider::thumbColourId, viewModel.colour.brighter (0.4f));
        outputFader.repaint();
    }
    for (auto* panel : {&inputPanel, &outputPanel})
        panel->setEnabledLook (viewModel.hasRack);
    // The input panel gets its own besideFader back, so that flag never counts as a change here.
    inputPanel.setContent (viewModel.hasRack ? inputTitle : juce::String ("Input"),
                           viewModel.isAudioTrack ? "Audio" : "Track", viewModel.colour, false, inputPanel.besideFader);
    // Two targets labelled "A" and "B" give the title "A, B", which the panel draws as "A, B /
    // Bus".
    outputPanel.setContent (viewModel.hasRack && !outputLabels.isEmpty() ? outputLabels.joinIntoString (", ")
                                                                         : juce::String ("Output"),
                            viewModel.isMaster ? "Out" : "Bus", viewModel.colour, !viewModel.owner.isMaster(),
                            faderShown);
    // Runs for every model, since new slots can change the chain's content width without the tab
    // changing size.
    resized();
    if (relayout)
        repaint();
}

// Both the menu and applyRoutingChoice index into this list, so its order defines what a menu
// result means. It is never empty: without routing targets it falls back to the current outputs,
// then to the master (id 0).
std::vector<RackRoutingTargetViewModel> RackTabComponent::routingChoices() const
{
    if (!viewModel.routingTargets.empty())
        return viewModel.routingTargets;
    if (!viewModel.outputTargets.empty())
        return viewModel.outputTargets;
    return {{0, "Master", 1.0f}};
}

// An empty output list counts as routed to the master at full level. Choosing target 7 in that
// state therefore sends 0 and 7, not 7 alone.
std::vector<RackRoutingTargetViewModel> RackTabComponent::currentTargets() const
{
    if (!viewModel.outputTargets.empty())
        return viewModel.outputTargets;
    return {{0, "Master", 1.0f}};
}

void RackTabComponent::showOutputRoutingMenu (juce::Rectangle<int> anchor)
{
    if (!isTrackRack() || viewModel.isMaster)
        return;
    const auto choices = routingChoices();
    const auto current = currentTargets();
    juce::PopupMenu menu;
    for (size_t i = 0; i < choices.size(); ++i)
    {
        const bool ticked = std::any_of (current.begin(), current.end(),
                                         [&] (const auto& t) { return t.targetId == choices[i].targetId; });
        // Ids start at 100 because a popup menu returns 0 when it is dismissed; applyRoutingChoice
        // turns away anything below 100.
        menu.addItem ((int) (100 + i), choices[i].label.isNotEmpty() ? choices[i].label : juce::String ("Output"), true,
                      ticked);
    }
    // The menu is asynchronous and can outlast the tab, so the callback holds a weak reference and
    // does nothing once the tab is gone.
    juce::WeakReference<RackTabComponent> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (anchor), [self] (int result) {
        if (self != nullptr)
            self->applyRoutingChoice (result);
    });
}

// Toggles one target: an unticked choice is added at level 1, a ticked one is removed, and the
// others keep their levels. Result 102 means choices[2] and is ignored with fewer than three
// choices.
void RackTabComponent::applyRoutingChoice (int result)
{
    const auto choices = routingChoices();
    if (!isTrackRack() || viewModel.isMaster || result < 100 || result - 100 >= (int) choices.size())
        return;
    auto targets = currentTargets();
    const auto& choice = choices[(size_t) (result - 100)];
    const auto found = std::find_if (targets.begin(), targets.end(),
                                     [&] (const auto& t) { return t.targetId == choice.targetId; });
    if (found == targets.end())
        targets.push_back ({choice.targetId, choice.label.isNotEmpty() ? choice.label : juce::String ("Output"), 1.0f});
    else if (targets.size() < 2)
        return; // a rack keeps at least one output
    else
        targets.erase (found);
    // targetIds and levels run in parallel, one entry per target, and carry the full new routing
    // rather than just the change.
    SetRoutingIntent intent{viewModel.owner, {}, {}};
    for (const auto& t : targets)
    {
        intent.targetIds.push_back (t.targetId);
        intent.levels.push_back (t.level);
    }
    sendIntent (intent);
}

void RackTabComponent::resized()
{
    const int w = getWidth(), h = juce::jmax (getHeight(), 0);
    // Each part takes at most what is left, so no width goes negative in a narrow tab. At width
    // 1000, 990 remain inside the margins: input 37, gap 4, viewport 908, gap 4, output 37. The
    // viewport starts at x 46 and the output at 958, ending at 995.
    int remaining = w >= 11 ? w - 10 : 0;
    const int x0 = 5;
    const int inputWidth = juce::jmin (remaining, 37);
    remaining -= inputWidth;
    const int gap1 = juce::jmin (remaining, 4);
    remaining -= gap1;
    const int viewportX = x0 + inputWidth + gap1;
    const int outputWidth = juce::jmin (remaining, 37);
    remaining -= outputWidth;
    const int gap2 = juce::jmin (remaining, 4);
    const int viewportWidth = remaining - gap2;
    // Panel height, kept within 50 to 320. At h 300 it is 296: the fader runs from y 34 to 270 and
    // the readout from 274 to 292, above the panel's lower edge at 298.
    const int a = juce::jlimit (50, 320, h - 4);
    inputPanel.setBounds (x0, 2, inputWidth, a);
    const int outputX = viewportX + viewportWidth + gap2;
    outputPanel.setBounds (outputX, 2, outputWidth, a);
    outputFader.setBounds (outputX + 3, 34, 20, juce::jmax (a - 60, 40));
    gainReadout.setBounds (outputX + 1, a - 22, outputWidth - 2, 18);
    viewport.setBounds (viewportX, 0, viewportWidth, h);
    // Needs the viewport's bounds from the line above. The chain fills the viewport when its
    // content is short; when the viewport is narrower than the content or the 728 minimum, the
    // chain is wider and scrolls sideways.
    chain.setSize (juce::jmax (viewportWidth, chain.getContentWidth(), minimumChainWidth), viewport.getHeight());
    placeFreezePill();
}

// Centres the pill over the viewport, so it must run after the viewport is placed. It is also
// called when the pill's preferred width changes, which needs no full layout.
void RackTabComponent::placeFreezePill()
{
    if (freezePill.getFreezeState() <= 0)
    {
        freezePill.setVisible (false);
        return;
    }
    // A pill wider than the viewport is cut to its width, so it does not cover the end panels.
    const int width = juce::jmin (freezePill.getPreferredWidth(), viewport.getWidth());
    freezePill.setBounds (viewport.getX() + (viewport.getWidth() - width) / 2, viewport.getY() + 8, width, 22);
    freezePill.setVisible (true);
}

void RackTabComponent::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff151515)); }

void RackTabComponent::paintOverChildren (juce::Graphics& g)
{
    // Tints the whole tab, end panels included, at 8 percent opacity: the primary accent for state
    // 1, the secondary for a higher one.
    if (isTrackRack() && viewModel.freezeState >= 1)
    {
        const auto& p = ThemePalette::instance();
        g.setColour ((viewModel.freezeState == 1 ? p.accent.primary : p.accent.secondary).withAlpha (0.08f));
        g.fillAll();
    }
}
} // namespace Virodad::Rack
