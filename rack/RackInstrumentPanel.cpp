/*
 * Builds and runs the instrument slot's cell: a sidebar column beside one of several surfaces,
 * namely a custom panel, the SFZ panel, or an image with a button. User input travels outward
 * through optional hooks that are tested for being set when they fire, while the shown state is
 * read from public fields written from outside. The three content setters change the surface and
 * end in contentChanged, which applies mute, visibility and colours before laying out. Modulator
 * connections refer to controls inside the content, so they are dropped before a custom or SFZ
 * panel swap and bound again on a later message.
 */
#include "rack/RackInstrumentPanel.h"

#include "rack/RackModulatorPanelController.h"
#include "instruments/SfzInstrumentProcessor.h"

#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"
#include "widgets/MutedVisualizerClient.h"

#include "resources/BinaryData.h"

namespace Virodad::Rack
{
namespace
{
constexpr int column = RackSidebarComponent::columnWidth;
} // namespace

// Wires the children once. The hooks are normally still unset here, so each callback tests its
// hook when it fires instead of copying it now. The lambdas capture this, which holds because the
// panel owns the children that store them.
RackInstrumentPanel::RackInstrumentPanel()
{
    const auto& p = ThemePalette::instance();
    sidebar.setShowRemoveButton (false);
    sidebar.attachTo (*this);
    sidebar.configureVolumeKnob (-60.0, 20.0, "Instrument Volume", "Instrument Volume (dB)", false, [this] (double db) {
        if (onOutputGainChanged)
            onOutputGainChanged ((float) db);
    });
    sidebar.configurePanKnob ("Instrument Pan", "Instrument Pan", false, [this] (double pan) {
        if (onOutputPanChanged)
            onOutputPanChanged ((float) pan);
    });
    sidebar.onCollapseClicked = [this] { setCollapsed (!collapsed); };
    // The mute is stored and applied to the content before it is reported, so the panel already
    // looks muted when the hook runs. Solo has no such step: it changes nothing in the content.
    sidebar.onMuteToggled = [this] (bool on) {
        muted = on;
        applyMutedState();
        repaint();
        if (onMuteChanged)
            onMuteChanged (muted);
    };
    sidebar.onSoloToggled = [this] (bool on) {
        soloed = on;
        if (onSoloChanged)
            onSoloChanged (soloed);
    };
    sidebar.onModulatorsToggled = [this] (bool on) { setModulatorsOpen (on); };

    previousPresetButton.setTooltip ("Load the previous preset.");
    nextPresetButton.setTooltip ("Load the next preset.");
    for (auto* b : {&previousPresetButton, &nextPresetButton})
    {
        b->offBackground = p.app.trackButtons.muteSoloOff;
        b->offText = p.app.trackButtons.muteSoloOffText;
        addAndMakeVisible (*b);
    }
    previousPresetButton.onClick = [this] {
        if (onPreviousPreset)
            onPreviousPreset();
    };
    nextPresetButton.onClick = [this] {
        if (onNextPreset)
            onNextPreset();
    };

    addAndMakeVisible (instrumentImageButton);
    instrumentImageButton.onClick = [this] {
        if (onOpenEditor)
            onOpenEditor();
    };
    int size = 0;
    // A missing or undecodable image leaves the button without a picture but still clickable. The
    // first flag sizes the button to the image; resized() later sets it to 32 by 32. The opacities
    // are 0.8 at rest, 1.0 under the mouse and 0.6 while pressed.
    if (const auto* data = BinaryData::getBinaryResource ("instrument_png", size); data != nullptr && size > 0)
        if (auto image = juce::ImageCache::getFromMemory (data, size); image.isValid())
            instrumentImageButton.setImages (true, true, true, image, 0.8f, {}, image, 1.0f, {}, image, 0.6f, {});

    addAndMakeVisible (showPluginButton);
    showPluginButton.setTooltip ("Open the plugin's own window.");
    showPluginButton.onClick = [this] {
        // With the window already open the request goes out at once and the button stays enabled.
        // Only the opening path disables it and waits.
        if (pluginWindowOpen)
        {
            if (onOpenEditor)
                onOpenEditor();
            return;
        }
        // Once: the host enables the button again with its next update.
        if (!showPluginButton.isEnabled())
            return;
        showPluginButton.setEnabled (false);
        // The panel may be deleted during the 50 ms, so the timer holds a weak reference. The hook
        // is looked up when the timer fires, which lets a hook replaced in the meantime take
        // effect.
        juce::Timer::callAfterDelay (50, [self = juce::WeakReference<RackInstrumentPanel> (this)] {
            if (self != nullptr && self->onOpenEditor)
                self->onOpenEditor();
        });
    };

    addAndMakeVisible (nameButton);
    nameButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff1a3a5a));
    nameButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff88ccff));
    nameButton.onClick = [this] {
        if (onOpenEditor)
            onOpenEditor();
    };
    // The menu takes a target area in screen coordinates, so the press becomes a 1 by 1 rectangle
    // at the mouse. The buttons would otherwise keep right presses from reaching this panel's
    // mouseDown.
    auto rightClick = [this] (const juce::MouseEvent& e) {
        const auto at = e.getScreenPosition();
        showContextMenu ({at.x, at.y, 1, 1});
    };
    instrumentImageButton.onRightClick = rightClick;
    nameButton.onRightClick = rightClick;

    // Added hidden: updateHeaderControls shows it once built-in content without a custom panel is
    // chosen.
    addChildComponent (sfzPanel);
    // JUCE calls this only when the look and feel changes, so the first colours have to be applied
    // by hand.
    lookAndFeelChanged();
}

// Members are destroyed in reverse order of declaration, so without the explicit reset the livery,
// the knob index and the other members declared after customPanel would go before it.
RackInstrumentPanel::~RackInstrumentPanel()
{
    // First, while everything it may report through still exists.
    customPanel.reset();
}

void RackInstrumentPanel::lookAndFeelChanged()
{
    const auto& p = ThemePalette::instance();
    sidebar.setKnobColours (0, p.accent.primary, p.knob.arcBackground, p.accent.primary.brighter (0.2f));
    showPluginButton.offBackground = p.accent.primary;
    showPluginButton.offText = p.text.bright;
    showPluginButton.repaint();
}

// A custom panel wins over the SFZ panel. The result is null for the empty cell and also for a
// placeholder, although builtInPanelShown is true there, so that flag must not be read as "a
// content panel exists".
Virodad::InstrumentPanelBase* RackInstrumentPanel::getContentPanel() noexcept
{
    if (customPanel != nullptr)
        return customPanel.get();
    return sfzProcessor != nullptr ? &sfzPanel : nullptr;
}

// The common end of each content change. Mute comes first so that new content on a muted track
// starts out dimmed. The chain is reached as the grandparent, and both levels may be absent while
// the panel is not yet installed.
void RackInstrumentPanel::contentChanged()
{
    applyMutedState();
    updateHeaderControls();
    refreshLivery();
    // The cell's width follows its content.
    if (auto* parent = getParentComponent())
        if (auto* chain = parent->getParentComponent())
            chain->resized();
    // Called directly because JUCE calls resized() only when the size changes: new content of the
    // same width would otherwise never get its bounds.
    resized();
    repaint();
}

void RackInstrumentPanel::setCustomPanel (std::unique_ptr<Virodad::InstrumentPanelBase> panel, int width)
{
    // An empty root list detaches the connections while the old controls still exist; the reset
    // below destroys them.
    if (modulatorStrip != nullptr)
        modulatorStrip->rebindConnectionTargets ({}); // its controls may change
    // The old panel goes first, while everything it may report through exists.
    customPanel.reset();
    customPanel = std::move (panel);
    customPanelWidth = width;
    builtInPanelShown = customPanel != nullptr;
    builtInPanelWidth = 280;
    sfzProcessor = nullptr;
    if (customPanel != nullptr)
    {
        // The false flag leaves out nested children, so only presses on the panel's bare surface
        // arrive here and its knobs keep their own right click.
        addAndMakeVisible (*customPanel);
        // Right presses on the panel's own surface may open the slot's menu.
        customPanel->addMouseListener (this, false);
        sfzPanel.bindProcessor (nullptr);
        sfzPanel.setVisible (false);
    }
    contentChanged();
    // The connections find their knobs again among the new controls.
    rebindModulatorTargetsLater();
}

void RackInstrumentPanel::setSfzProcessor (SfzInstrumentProcessor* processor)
{
    // The last condition tells the empty cell from a placeholder. Both have no custom panel and no
    // processor, but a placeholder has builtInPanelShown set, so passing null then still goes
    // through and returns to the empty cell.
    const bool unchanged = customPanel == nullptr && sfzProcessor == processor && builtInPanelShown == (processor != nullptr);
    if (unchanged)
        return;
    if (modulatorStrip != nullptr)
        modulatorStrip->rebindConnectionTargets ({});
    customPanel.reset();
    sfzProcessor = processor;
    builtInPanelShown = processor != nullptr;
    // The player's configuration sizes its panel.
    const int configured = processor != nullptr ? processor->getConfig().panelHeight : 0;
    // The configured panelHeight is used as a width here. Zero or a negative value means none was
    // given, so 0 becomes 280 while 350 stays 350.
    builtInPanelWidth = configured > 0 ? configured : 280;
    sfzPanel.bindProcessor (processor);
    contentChanged();
    rebindModulatorTargetsLater();
}

// Returns early when a placeholder of the same width is already up, so repeated calls cost no
// layout. The width is normalised before the comparison: asking for 0 and then 280 counts as the
// same request.
void RackInstrumentPanel::showPlaceholderPanel (int preferredWidth)
{
    const int width = preferredWidth >= 1 ? preferredWidth : 280;
    if (customPanel == nullptr && sfzProcessor == nullptr && builtInPanelShown && builtInPanelWidth == width)
        return;
    customPanel.reset();
    sfzProcessor = nullptr;
    builtInPanelShown = true;
    builtInPanelWidth = width;
    sfzPanel.bindProcessor (nullptr);
    contentChanged();
}

// Collapsing hides the whole content side; otherwise builtInPanelShown chooses between the empty
// cell's controls and a panel. A placeholder shows the unbound SFZ panel, since it has built-in
// content but no custom panel. The refreshSidebar call also updates the title range that resized()
// reads afterwards.
void RackInstrumentPanel::updateHeaderControls()
{
    sidebar.setControlsVisible (true);
    refreshSidebar();
    // The preset steps have no place in any layout.
    previousPresetButton.setVisible (false);
    nextPresetButton.setVisible (false);
    const bool c = collapsed, b = builtInPanelShown;
    instrumentImageButton.setVisible (!c && !b);
    nameButton.setVisible (!c && !b);
    showPluginButton.setVisible (!c && !b && hasInstrument && !loadFailed);
    if (customPanel != nullptr)
        customPanel->setVisible (!c && b);
    sfzPanel.setVisible (!c && b && customPanel == nullptr);
}

// Lets frequent refreshes skip the walk through the component tree. It skips only if content, mute
// and tree change count all match the last run. An unwatched tree gives no sign of new sliders, so
// it is walked on each call, as is a placeholder, whose content is null.
void RackInstrumentPanel::applyMutedStateIfStale()
{
    const auto* content = getContentPanel();
    // Only a hooked-up content panel's tree is watched; any other is walked.
    const bool watched = content != nullptr && hookedKnobs.getRoot() == content;
    if (watched && mutedApplied.valid && mutedApplied.content == content && mutedApplied.muted == muted)
    {
        hookedKnobs.knobs(); // reads the tree again after a change, so the count is current
        if (mutedApplied.treeChanges == hookedKnobs.getTreeChangeCount())
            return;
    }
    applyMutedState();
}

void RackInstrumentPanel::applyMutedState()
{
    // The cast gives null both for a missing panel and for one without visualizers, so neither
    // needs its own test.
    if (auto* client = dynamic_cast<Virodad::MutedVisualizerClient*> (customPanel.get()))
        client->setVisualizersMuted (muted);
    // The SFZ panel is updated even while hidden, so it already has the right mute when it is next
    // shown.
    sfzPanel.setVisualizersMuted (muted);
    if (customPanel != nullptr)
        customPanel->setMuted (muted);
    // Every slider of the content greys with the track, at any depth.
    std::function<void (juce::Component&)> walk = [&] (juce::Component& c) {
        if (dynamic_cast<juce::Slider*> (&c) != nullptr)
            Virodad::setSlotMuted (c, muted);
        for (auto* child : c.getChildren())
            walk (*child);
    };
    if (customPanel != nullptr)
        walk (*customPanel);
    walk (sfzPanel);
    const auto* content = getContentPanel();
    // Reading the knobs brings the change count up to date before it is stored. A count taken
    // earlier could be behind the tree and make the next stale check walk it again for nothing.
    if (content != nullptr && hookedKnobs.getRoot() == content)
        hookedKnobs.knobs();
    mutedApplied = {content, hookedKnobs.getTreeChangeCount(), muted, content != nullptr};
}

// Clearing first matters when a colouring panel is replaced by a plain one: the old strips would
// otherwise stay on the title column.
void RackInstrumentPanel::refreshLivery()
{
    livery.clear();
    if (const auto* provider = dynamic_cast<const RackSidebarLiveryProvider*> (customPanel.get()))
        livery = provider->getSidebarLivery();
}

void RackInstrumentPanel::layoutChrome()
{
    sidebar.setShowRemoveButton (false);
    sidebar.setShowMixPan (true);
    updateHeaderControls();
}

// The ids depend only on the track, so track 7 gives "instrument/track/7/post-volume" whichever
// instrument is loaded. Without a positive track id or an instrument both ids are cleared. The
// names do follow the instrument, so "Piano" gives "Piano Volume".
void RackInstrumentPanel::updateKnobMappingIds()
{
    if (trackId > 0 && hasInstrument)
    {
        const auto base = "instrument/track/" + juce::String (trackId);
        sidebar.setKnobMapping (0, base + "/post-volume", "instrument-post-volume");
        sidebar.setKnobMapping (1, base + "/post-pan", "instrument-post-pan");
    }
    else
    {
        sidebar.setKnobMapping (0, {}, {});
        sidebar.setKnobMapping (1, {}, {});
    }
    sidebar.mixKnob.setName (instrumentName.isNotEmpty() ? instrumentName + " Volume" : juce::String ("Instrument Volume"));
    sidebar.panKnob.setName (instrumentName.isNotEmpty() ? instrumentName + " Pan" : juce::String ("Instrument Pan"));
}

// Never returns an empty list, which would detach the connections instead of binding them. The
// hook is asked on each call because the target components can change between calls.
std::vector<juce::Component*> RackInstrumentPanel::modulationTargetRoots()
{
    std::vector<juce::Component*> roots;
    if (getModulationTargets)
        roots = getModulationTargets();
    if (roots.empty())
        roots.push_back (this);
    return roots;
}

void RackInstrumentPanel::startConnectionMode (int modulatorSlot)
{
    if (modulatorStrip != nullptr)
        modulatorStrip->enterConnectionMode (modulatorSlot, true, modulationTargetRoots());
}

// Without a strip this is a void value, the same value that restoring takes as a reset.
juce::var RackInstrumentPanel::getModulatorState() const
{
    return modulatorStrip != nullptr ? modulatorStrip->getModulatorsAsVar() : juce::var();
}

void RackInstrumentPanel::restoreModulatorState (const juce::var& slots)
{
    if (modulatorStrip == nullptr)
        return;
    modulatorStrip->setModulatorsFromVar (slots);
    // A preset's panel may still be rebuilding its controls: bind after it.
    rebindModulatorTargetsLater();
}

void RackInstrumentPanel::rebindModulatorTargetsLater()
{
    // The roots are collected when the message runs, not when it is posted, so controls built in
    // between are included. The strip is tested again because it may have been taken away by then.
    juce::MessageManager::callAsync ([self = juce::Component::SafePointer<RackInstrumentPanel> (this)] {
        if (self != nullptr && self->modulatorStrip != nullptr)
            self->modulatorStrip->rebindConnectionTargets (self->modulationTargetRoots());
    });
}

// The item numbers must match those in applyContextMenuResult. Apart from loading and replacing,
// an item appears only while its hook is set. A built-in synth with each offer and hook gets 1, 7,
// 8, 6 and 2; a plugin gets 1, 5 and 2.
juce::PopupMenu RackInstrumentPanel::buildContextMenu() const
{
    juce::PopupMenu menu;
    if (!hasInstrument)
    {
        menu.addItem (4, "Load Instrument...");
        return menu;
    }
    menu.addItem (1, "Replace instrument...");
    if (builtInPanelShown)
    {
        if (offersOwnWindow && onOpenInWindow)
            menu.addItem (7, "Open in window");
        if (offersOwnWindow && onOpenInSynthTab)
            menu.addItem (8, "Open in Synth tab");
        if (offersModulatorSource && onChooseModulatorSource)
        {
            menu.addSeparator();
            menu.addItem (6, "Modulator source...");
        }
    }
    else if (onShowInstrumentOutputs)
    {
        menu.addSeparator();
        menu.addItem (5, "Instrument outputs...");
    }
    if (onResetToDefaults)
    {
        menu.addSeparator();
        menu.addItem (2, "Reset to defaults");
    }
    return menu;
}

// A menu dismissed without a choice reports 0, which matches no branch. The anchor is handed on so
// that a follow-up chooser can open where the menu was.
void RackInstrumentPanel::applyContextMenuResult (int result, juce::Rectangle<int> anchor)
{
    // Each hook as it is now: a rebind may have replaced it while the menu was open.
    if (result == 1 && onReplaceInstrument)
        onReplaceInstrument (anchor);
    else if (result == 2 && onResetToDefaults)
        onResetToDefaults();
    else if (result == 4 && onLoadInstrument)
        onLoadInstrument();
    else if (result == 5 && onShowInstrumentOutputs)
        onShowInstrumentOutputs (anchor);
    else if (result == 6 && onChooseModulatorSource)
        onChooseModulatorSource (anchor);
    else if (result == 7 && onOpenInWindow)
        onOpenInWindow();
    else if (result == 8 && onOpenInSynthTab)
        onOpenInSynthTab();
}

void RackInstrumentPanel::showContextMenu (juce::Rectangle<int> anchor)
{
    // The call returns before the user chooses, and the panel may be replaced meanwhile, so the
    // callback holds a weak reference.
    juce::WeakReference<RackInstrumentPanel> self (this);
    buildContextMenu().showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (anchor), [self, anchor] (int result) {
        if (self != nullptr)
            self->applyContextMenuResult (result, anchor);
    });
}

// Presses come from the panel itself and from the custom panel it listens to; those from other
// components are ignored. The menu test comes before the left button test because a control-click
// on macOS counts as both.
void RackInstrumentPanel::mouseDown (const juce::MouseEvent& e)
{
    const auto at = e.getScreenPosition();
    if (fromCustomPanel (e))
    {
        if (e.mods.isPopupMenu() && customPanelMenu)
            showContextMenu ({at.x, at.y, 1, 1});
        return;
    }
    if (e.eventComponent != this)
        return;
    if (e.mods.isPopupMenu())
        showContextMenu ({at.x, at.y, 1, 1});
    else if (e.mods.isLeftButtonDown() && collapsed)
        setCollapsed (false);
}

void RackInstrumentPanel::mouseUp (const juce::MouseEvent& e)
{
    // The strip is the slot host's: its presses and releases reach the host.
    juce::ignoreUnused (e);
    pressedStripElement = -1;
}

void RackInstrumentPanel::mouseMove (const juce::MouseEvent& e) { juce::ignoreUnused (e); }

void RackInstrumentPanel::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // JUCE passes an unused wheel move up to the parent, where it arrives with this panel as its
    // event component. Handling the listener's copy too would count one turn twice.
    if (fromCustomPanel (e))
        return; // the panel had it already
    juce::Component::mouseWheelMove (e, wheel);
}

void RackInstrumentPanel::setCollapsed (bool shouldCollapse)
{
    if (collapsed == shouldCollapse)
        return;
    // The base call comes first because the button text and the layout below read the collapsed
    // state.
    ModulatableSlotComponent::setCollapsed (shouldCollapse);
    sidebar.collapseButton.text = collapsed ? ">" : "<";
    sidebar.collapseButton.repaint();
    layoutChrome();
    resized();
    repaint();
}

void RackInstrumentPanel::setModulatorsOpen (bool shouldOpen)
{
    if (shouldOpen == areModulatorsOpen())
        return;
    // Reports through onModulatorsOpenChanged: the slot host opens its strip.
    ModulatableSlotComponent::setModulatorsOpen (shouldOpen);
    // Set here as well as by the click, so the button also follows when the strip is opened from
    // code.
    sidebar.modulatorButton.toggledOn = shouldOpen;
    sidebar.modulatorButton.repaint();
    resized();
    if (onLayoutChanged)
        onLayoutChanged(); // again, for the size the layout settled on
    repaint();
}

// A plugin with no built-in surface gets the same 120 as the empty cell. The collapsed state is
// not considered here.
int RackInstrumentPanel::getPanelWidth() const
{
    if (!builtInPanelShown)
        return 120;
    return customPanel != nullptr ? customPanelWidth : builtInPanelWidth;
}

void RackInstrumentPanel::refreshSidebar()
{
    sidebar.setShowMixPan (true);
    // The layout has to run before the title range is read from the sidebar. The toggles are then
    // set from the fields, so values written from outside show up without a click.
    sidebar.layoutWithKnobs (*this);
    titleTop = sidebar.titleTop;
    titleBottom = sidebar.titleBottom;
    sidebar.collapseButton.text = collapsed ? ">" : "<";
    sidebar.muteButton.toggledOn = muted;
    sidebar.soloButton.toggledOn = soloed;
    sidebar.modulatorButton.toggledOn = areModulatorsOpen();
    for (auto* b : {&sidebar.collapseButton, &sidebar.muteButton, &sidebar.soloButton, &sidebar.modulatorButton})
        b->repaint();
}

juce::Rectangle<int> RackInstrumentPanel::contentBounds() const
{
    const int w = getWidth(), h = getHeight();
    // Leaves 4 px free at the right and bottom. At 280 by 300, e is 272 and the content runs from
    // column + 4 to x 276 and from y 2 to y 296. Below 9 px wide both e and t are 0, which gives
    // zero width instead of a negative one.
    const int e = w < 9 ? 0 : w - 8;
    const int t = juce::jmin (e, column);
    return {t + 4, 2, juce::jmax (0, e - t), juce::jmax (0, h < 9 ? 2 : h - 6)};
}

void RackInstrumentPanel::resized()
{
    // Runs before the collapsed test so that the sidebar is laid out in both states, and before
    // the name button below, which needs the fresh title range.
    layoutChrome();
    if (collapsed)
        return;
    previousPresetButton.setBounds ({});
    nextPresetButton.setBounds ({});
    const auto content = contentBounds();
    if (builtInPanelShown)
    {
        if (customPanel != nullptr)
            customPanel->setBounds (content);
        else
            sfzPanel.setBounds (content);
        return;
    }
    const int c = content.getHeight();
    // With 294 px of content a is 4 and b is 36, so the image starts 6 px down. With only 20 px b
    // shrinks to 16 and the offset becomes -4: the image keeps its size and sticks out at the top.
    const int a = juce::jmin (c, 4);
    const int b = juce::jmin (c - a, 36);
    // Centred in the band of b px that starts a px into the content.
    instrumentImageButton.setBounds (content.getX() + (content.getWidth() - 32) / 2, content.getY() + a + (b - 32) / 2,
                                     32, 32);
    if (hasInstrument)
    {
        // The button fills what is left under the image, with gaps of up to 6 px. In a panel 300
        // high the image band ends at 42, so the button runs from 48 to 290. The clamps reduce the
        // gaps first and then the height to 0.
        const int imageBottom = content.getY() + a + b;
        const int remaining = juce::jmax (0, content.getBottom() - imageBottom);
        const int g = juce::jmin (6, remaining);
        const int top = imageBottom + g;
        const int bottom = content.getBottom() - juce::jmin (6, juce::jmax (0, content.getBottom() - top));
        showPluginButton.setBounds (content.getX() + 2, top, content.getWidth() < 5 ? 0 : content.getWidth() - 4,
                                    juce::jmax (0, bottom - top));
    }
    const int rangeTop = titleTop > 0 ? titleTop : 26;
    const int rangeBottom = titleBottom > 0 ? titleBottom : getHeight() - 40;
    nameButton.setBounds (2, rangeTop, column, juce::jmax (0, rangeBottom - rangeTop));
    // Invisible but still clickable: the visible title is painted by the panel, and this button
    // only catches presses on it.
    nameButton.setAlpha (0.0f);
}

juce::Colour RackInstrumentPanel::frameColour() const
{
    return accentColour.isTransparent() ? juce::Colour (0xff3a5a6a) : accentColour;
}

void RackInstrumentPanel::paintTitle (juce::Graphics& g) const
{
    sidebar.paintTitle (g, getLocalBounds(), hasInstrument ? instrumentName : juce::String ("Instrument"), column, 24, 40);
}

void RackInstrumentPanel::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto colour = frameColour();
    if (collapsed)
    {
        paintSlotFrame (g, bounds, colour, false, muted, column, juce::Colours::transparentBlack, livery);
        sidebar.paintTitle (g, getLocalBounds(), hasInstrument ? instrumentName : juce::String ("Inst"), column, 24, 40);
    }
    else
    {
        paintSlotFrameWithDivider (g, bounds, colour, false, muted, column, 24, juce::Colours::transparentBlack, livery);
        paintTitle (g);
        // The same horizontal limits as contentBounds(), so the text is centred over the content.
        // At 300 px high the line starts at y 44 and is 16 tall; at 30 px its height reaches 0.
        const int w = getWidth(), h = getHeight();
        const int e = w < 9 ? 0 : w - 8;
        const int t = juce::jmin (e, column);
        const int c = h < 9 ? 0 : h - 8;
        const int gap = juce::jmin (c, 40);
        juce::Rectangle<int> line (t + 4, gap + 4, juce::jmax (0, e - t), juce::jmax (0, juce::jmin (c - gap, 16)));
        // Tested before hasInstrument, so a failed load with no instrument shows the error and not
        // "Load...".
        if (loadFailed)
        {
            g.setColour (juce::Colour (0xffff5555));
            g.setFont (11.0f);
            g.drawFittedText ("Failed to load", line, juce::Justification::centred, 1);
            if (loadErrorText.isNotEmpty())
            {
                g.setColour (juce::Colour (0xffcc8888));
                g.setFont (10.0f);
                g.drawFittedText (loadErrorText, line.withY (line.getBottom()).withHeight (juce::jmin (14, juce::jmax (0, h - line.getBottom()))),
                                  juce::Justification::centred, 1);
            }
        }
        else if (!hasInstrument)
        {
            g.setColour (juce::Colour (0xff88aacc));
            g.setFont (11.0f);
            g.drawFittedText ("Load...", line.withHeight (juce::jmax (0, juce::jmin (c - gap, 20))), juce::Justification::centred, 1);
        }
    }
    // Outside the collapsed branch, so a failure stays visible when there is no room for its text.
    // The half pixel inset keeps more of the 2 px stroke inside: 280 by 300 gives an outline of
    // 279 by 299.
    if (loadFailed)
    {
        auto outline = bounds.translated (0.5f, 0.5f);
        outline.setSize (juce::jmax (0.0f, outline.getWidth() - 1.0f), juce::jmax (0.0f, outline.getHeight() - 1.0f));
        g.setColour (juce::Colour (0xffff0000));
        g.drawRoundedRectangle (outline, 4.0f, 2.0f);
    }
}

void RackInstrumentPanel::paintOverChildren (juce::Graphics& g)
{
    // While the modulators are open the title column is drawn again over the
    // children, leaving the sidebar's knobs and buttons to show through. The
    // strip itself is the slot host's, drawn beside the panel.
    if (collapsed || !areModulatorsOpen())
        return;
    const int h = getHeight();
    juce::RectangleList<int> uncovered;
    sidebar.addKnobAreas (uncovered, 0);
    for (const auto* b : {&sidebar.collapseButton, &sidebar.removeButton, &sidebar.muteButton, &sidebar.soloButton,
                          &sidebar.modulatorButton})
        if (b->isVisible())
            uncovered.add (b->getBounds());
    // The collected areas are relative to the sidebar and must be moved into panel coordinates
    // before they are cut out of the cover.
    uncovered.offsetAll (sidebar.getPosition());
    juce::RectangleList<int> cover (juce::Rectangle<int> (0, 0, contentBounds().getX(), h));
    cover.subtract (uncovered);

    juce::Graphics::ScopedSaveState saved (g);
    // Nothing is left to draw when the sidebar's controls fill the column. The saved state
    // restores the clip on each way out.
    if (!g.reduceClipRegion (cover))
        return;
    const auto& p = ThemePalette::instance();
    g.setGradientFill (juce::ColourGradient (p.rack.top, 0.0f, 0.0f, p.rack.bottom, 0.0f, (float) h, false));
    // Fills the whole bounding box; the clip keeps the paint off the knobs and buttons.
    g.fillRect (cover.getBounds());
    paintSlotTitleColumn (g, juce::Rectangle<float> (2.0f, 2.0f, (float) column, (float) juce::jmax (0, h - 4)), frameColour(),
                          {}, false, livery);
    g.setColour (juce::Colour (0xff252525));
    g.fillRect ((float) column + 2.0f, 2.0f, 1.0f, (float) juce::jmax (0, h - 4));
    paintTitle (g);
    g.setColour (juce::Colour (0xff464646));
    // Drawn round the whole panel, but the clip lets only the part along the title column appear.
    g.drawRoundedRectangle (getLocalBounds().toFloat(), 4.0f, 1.0f);
}
} // namespace Virodad::Rack
