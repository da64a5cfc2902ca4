/*
 * Shows one row per layer with a sample set chooser, volume, pan, preview button and status, above
 * a keyboard that plays the selected row. The engine's state is the source of truth: edits read
 * the whole state, change one layer property, write it back and notify, while refreshFromEngine
 * copies state into the controls with the refreshing flag raised so that this is not taken for an
 * edit. Selecting a row decides which layer the keyboard plays, maps and lights. onEngineTick
 * polls what changes without the panel: activity, load progress, held notes, and library scans
 * while a chooser is open.
 */
#include "instrumentpanels/orchestra/OrchestraPanel.h"
#include "instrumentpanels/orchestra/SfzLibraryCache.h"

#include "Common/GainTaper.h"
#include "instrumentpanels/common/PanelControls.h"
#include "instruments/SfzInstrumentConfig.h"
#include "theme/ControlDrawing.h"
#include "theme/ResourceImages.h"
#include "theme/ThemePalette.h"
#include "widgets/MappedKnobSync.h"
#include "widgets/ThemedDialog.h"

#include <algorithm>

namespace
{
// The first false keeps the button's size, which resized sets. The image is drawn at 0.7 opacity
// at rest, at full opacity under the mouse, and with a faint white tint when pressed. If the
// resource does not load, the button stays without an image but still has its tooltip and click.
void setUpImageButton (juce::ImageButton& button, const juce::String& resource, const juce::String& tooltip)
{
    const auto image = Virodad::loadResourceImage (resource);
    if (image.isValid())
        button.setImages (false, true, true, image, 0.7f, {}, image, 1.0f, {}, image, 1.0f,
                          juce::Colours::white.withAlpha (0.2f));
    button.setTooltip (tooltip);
}

void styleHeader (juce::Label& l, const juce::String& text, juce::Justification j)
{
    l.setText (text, juce::dontSendNotification);
    l.setFont (juce::Font (9.0f, juce::Font::bold));
    l.setColour (juce::Label::textColourId, juce::Colour (0xff999999));
    l.setJustificationType (j);
    l.setInterceptsMouseClicks (false, false);
}

// For display only: folder and extension are dropped and dashes become spaces, so
// "Strings/violin-solo.sfz" shows as "violin solo". Comparisons and edits must use the stored
// path, since two different paths can give the same shown name.
juce::String shownSfzName (const juce::String& path)
{
    return path.isEmpty() ? juce::String ("(None)")
                          : juce::File::createFileWithoutCheckingPath ("/" + path)
                                .getFileNameWithoutExtension()
                                .replace ("-", " ");
}
} // namespace

// Draws a chevron in place of the button's text, in the text colour of the current toggle state.
// The two ignored flags are hover and press, so the arrow itself looks the same in both.
void OrchestraPanel::ArrowButtonLF::drawButtonText (juce::Graphics& g, juce::TextButton& b, bool, bool)
{
    Virodad::drawDropdownChevron (
        g, b.getLocalBounds().toFloat(),
        b.findColour (b.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId));
}

// One look shared by the arrow buttons of all panels. setLookAndFeel does not take ownership, so
// the object has to outlive its buttons, which a function-local static does while panels come and
// go.
OrchestraPanel::ArrowButtonLF& OrchestraPanel::ArrowButtonLF::instance()
{
    static ArrowButtonLF look;
    return look;
}

OrchestraPanel::OrchestraPanel()
{
    const auto& palette = ThemePalette::instance();
    for (int i = 0; i < layers; ++i)
    {
        // Each row lives on the heap, so its address stays fixed for the callbacks below that keep
        // a pointer to one of its controls.
        auto& r = *(rows[(size_t)i] = std::make_unique<OrchestraRow>());
        r.channel.setText (juce::String (i + 1), juce::dontSendNotification);
        r.channel.setFont (juce::Font (10.0f, juce::Font::bold));
        r.channel.setJustificationType (juce::Justification::centred);
        r.channel.setColour (juce::Label::textColourId, juce::Colour (0xffaaaaaa));
        // The labels let clicks through to the container beneath, whose mouseDown then selects the
        // row. A label that took the mouse would leave a dead spot in the row.
        r.channel.setInterceptsMouseClicks (false, false);
        r.name.setText ("(None)", juce::dontSendNotification);
        r.name.setFont (juce::Font (10.0f));
        r.name.setJustificationType (juce::Justification::centredLeft);
        r.name.setColour (juce::Label::textColourId, juce::Colour (0xffd0d0d0));
        r.name.setInterceptsMouseClicks (false, false);
        r.choose.setLookAndFeel (&ArrowButtonLF::instance());
        r.choose.onClick = [this, i] { showSfzPopup (i); };

        PanelControls::setupRotaryKnob (r.volume, "Vol", 0.0, 2.0, 1.0);
        // The tapered range replaces the one from the knob setup, so equal turns of the knob are
        // not meant to be equal steps of gain. Range and 0.01 step are set before the value, which
        // is then placed on the new scale without notifying.
        auto range = Virodad::gainTaperRange (0.0, 2.0);
        range.interval = 0.01;
        r.volume.setNormalisableRange (range);
        r.volume.setValue (1.0, juce::dontSendNotification);
        r.volume.setDoubleClickReturnValue (true, 1.0);
        // Kept as a function so the colours can be applied again later: it reads the accent colour
        // from the theme at each call. The direct call below gives the knob its first colours.
        r.volume.customColours = [k = &r.volume]
        {
            k->setColour (juce::Slider::rotarySliderFillColourId, ThemePalette::instance().accent.primary);
            k->setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0xff2a3a4a));
            k->setColour (juce::Slider::backgroundColourId, juce::Colour (0xffccddee));
        };
        r.volume.customColours();
        // The id counts layers from 0 while the label counts from 1, so the row labelled 1 has
        // "vol/0".
        r.volume.parameterId = "vol/" + juce::String (i);
        r.volume.onValueChange = [this, i]
        {
            // While refreshFromEngine fills the knobs, a value callback must not write back to the
            // engine or be reported as a user edit. Moving a knob also selects its row, because
            // the knob takes the mouse and the container's mouseDown does not see that click.
            if (!refreshing && liveEngine() != nullptr)
            {
                selectRow (i);
                editLayer (i, "volume", rows[(size_t)i]->volume.getValue());
            }
        };
        PanelControls::setupRotaryKnob (r.pan, "Pan", -1.0, 1.0, 0.0);
        r.pan.setRange (-1.0, 1.0, 0.01);
        MappedKnob::stylePanKnob (r.pan);
        r.pan.parameterId = "pan/" + juce::String (i);
        r.pan.onValueChange = [this, i]
        {
            if (!refreshing && liveEngine() != nullptr)
            {
                selectRow (i);
                editLayer (i, "pan", juce::jlimit (-1.0, 1.0, rows[(size_t)i]->pan.getValue()));
            }
        };
        setUpImageButton (r.play, "play.png", "Play random mapped note");
        r.play.onClick = [this, i] { playRandomNote (i); };
        r.status.setFont (juce::Font (9.0f));
        r.status.setJustificationType (juce::Justification::centredLeft);
        r.status.setColour (juce::Label::textColourId, juce::Colour (0xff66aaee));
        r.status.setInterceptsMouseClicks (false, false);
        for (juce::Component* c : std::initializer_list<juce::Component*>{&r.channel, &r.name, &r.choose, &r.volume,
                                                                          &r.pan, &r.play, &r.status})
            container.addAndMakeVisible (c);
    }
    styleHeader (headerCh, "Ch", juce::Justification::centred);
    styleHeader (headerInstrument, "Instrument", juce::Justification::centredLeft);
    styleHeader (headerVol, "Vol", juce::Justification::centred);
    styleHeader (headerPan, "Pan", juce::Justification::centred);
    styleHeader (masterLabel, "Vol", juce::Justification::centred);
    for (auto* l : {&headerCh, &headerInstrument, &headerVol, &headerPan, &masterLabel})
        addAndMakeVisible (*l);

    setUpImageButton (settingsButton, "hamburger.png", "Settings");
    settingsButton.onClick = [this] { showSettingsMenu(); };
    addAndMakeVisible (settingsButton);

    viewport.setViewedComponent (&container, false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);

    // The row is read when the event arrives, not captured, so the keys follow the current
    // selection. Notes outside 0 to 127 are dropped before they reach the engine.
    keyboard.onNote = [this] (int note, bool down)
    {
        auto* engine = liveEngine();
        if (engine == nullptr || selectedRow < 0 || selectedRow >= layers || note < 0 || note > 127)
            return;
        if (down)
            engine->panelNoteOn (selectedRow, note);
        else
            engine->releasePreviewNote (selectedRow, note);
    };
    addAndMakeVisible (keyboard);

    PanelControls::setupOutputFader (masterSlider, 0.0, {});
    masterSlider.getSlider().parameterId = "masterLevel";
    masterSlider.onValueChange = [this] (float)
    {
        // Same guard as on the row knobs: a level shown from the engine is not an edit. The value
        // is read from the inner slider, in decibels, and without an engine nothing is reported.
        if (refreshing)
            return;
        if (auto* engine = liveEngine())
        {
            engine->setMasterLevelDb ((float)masterSlider.getSlider().getValue());
            notifyParametersChanged();
        }
    };
    addAndMakeVisible (masterSlider);
    juce::ignoreUnused (palette);

    // Takes the list that is already available and asks for no scan; a rescan is requested only
    // when a chooser is opened.
    refreshSfzList (false);
    startTimerHz (10);
}

OrchestraPanel::~OrchestraPanel()
{
    // The timer stops first, so no tick can reach rows that are being torn down. The viewport does
    // not own the container and must let go of it, and the arrow buttons drop the shared look
    // before they are destroyed.
    stopTimer();
    viewport.setViewedComponent (nullptr, false);
    for (auto& r : rows)
        r->choose.setLookAndFeel (nullptr);
}

void OrchestraPanel::onEngineBound (OrchestraInstrument* engine)
{
    // With no engine there is nothing to read, so the controls keep what they last showed.
    // Otherwise the rows are filled first, then the keyboard takes the selected layer's map.
    if (engine == nullptr)
        return;
    refreshFromEngine();
    refreshKeyboardMapping();
    startTimerHz (10);
}

// Gives a void value when there is no engine, no channel list or too few channels, so callers need
// no checks of their own; as text it is empty, which a row shows as "(None)".
juce::var OrchestraPanel::layerValue (int layer, const juce::String& key) const
{
    auto* engine = liveEngine();
    if (engine == nullptr)
        return {};
    // The state is held in a local because the channels pointer looks into it and is valid only as
    // long as it lives.
    const auto state = engine->getState();
    if (const auto* channels = state["channels"].getArray(); channels != nullptr && layer < channels->size())
        return channels->getReference (layer)[juce::Identifier (key)];
    return {};
}

// The single way a layer property is changed from this panel. It starts from a fresh state each
// time, so the other layers and properties go back with the values the engine has just given.
void OrchestraPanel::editLayer (int layer, const juce::String& key, const juce::var& value)
{
    auto* engine = liveEngine();
    if (engine == nullptr || layer < 0 || layer >= layers)
        return;
    auto state = engine->getState();
    auto* channels = state["channels"].getArray();
    if (channels == nullptr || layer >= channels->size())
        return;
    // Objects inside a juce::var are shared by reference, so setting the property here changes the
    // very object that state holds, and setState below sees the new value.
    if (auto* o = channels->getReference (layer).getDynamicObject())
        o->setProperty (key, value);
    engine->setState (state);
    notifyParametersChanged();
}

void OrchestraPanel::selectRow (int layer)
{
    // Choosing the selected row again does nothing, so the key map is not read again either. A
    // caller that has changed the layer's sound must call refreshKeyboardMapping itself, as
    // chooseSfzForLayer does.
    if (layer < 0 || layer >= layers || layer == selectedRow)
        return;
    selectedRow = layer;
    // The highlight is painted by the container, not by the row's controls, so the container has
    // to be repainted.
    container.repaint();
    refreshKeyboardMapping();
}

void OrchestraPanel::refreshFromEngine()
{
    auto* engine = liveEngine();
    if (engine == nullptr)
        return;
    // Raised for the whole refresh and restored on every way out, so the slider callbacks stay
    // quiet while values are filled in.
    const juce::ScopedValueSetter<bool> quiet (refreshing, true);
    const auto state = engine->getState();
    PanelControls::showFaderDb (masterSlider, (double)state.getProperty ("masterLevelDb", 0.0));
    const auto* channels = state["channels"].getArray();
    for (int i = 0; i < layers; ++i)
    {
        refreshRowName (i);
        // A state with fewer channels than rows leaves the remaining knobs as they are. A channel
        // without a stored value shows volume 1.0 and pan 0.0.
        if (channels != nullptr && i < channels->size())
        {
            const auto& c = channels->getReference (i);
            PanelControls::showEngineValue (rows[(size_t)i]->volume, (double)c.getProperty ("volume", 1.0));
            PanelControls::showEngineValue (rows[(size_t)i]->pan, (double)c.getProperty ("pan", 0.0));
        }
    }
}

void OrchestraPanel::refreshRowName (int layer)
{
    if (liveEngine() == nullptr || layer < 0 || layer >= layers)
        return;
    rows[(size_t)layer]->name.setText (shownSfzName (layerValue (layer, "sfzFile").toString()),
                                       juce::dontSendNotification);
}

// Without an engine or a player the map stays all false, so no key is shown as mapped. The visible
// key range is worked out from the same map, so it moves along with the selected layer's sound.
void OrchestraPanel::refreshKeyboardMapping()
{
    std::array<bool, 128> mapped{};
    if (auto* engine = liveEngine())
        if (auto* player = engine->getSlotPlayer (selectedRow))
        {
            bool keys[128] = {};
            player->getAttackKeyMap (keys);
            std::copy (keys, keys + 128, mapped.begin());
        }
    keyboard.setMapped (mapped);
    const auto [low, high] = PianoKeyboardView::visibleRangeForMappedKeys (mapped);
    keyboard.applyMappedKeyRange (low, high);
}

void OrchestraPanel::refreshSfzList (bool rescan)
{
    // The chooser opens on the newest finished scan; the rescan it asks for
    // runs off the message thread and refreshes the chooser when it lands.
    auto& library = Virodad::SfzLibraryCache::shared();
    // Both are kept on purpose: the pointer tells cheaply whether a newer scan has landed, and the
    // copy is what the chooser's entries are built from.
    sfzListSource = library.current();
    sfzList = *sfzListSource;
    if (rescan)
        library.requestRescan();
}

// Call it only while a chooser is open, because the last line uses openChooser unchecked;
// onEngineTick tests it first.
void OrchestraPanel::followLibraryRescan()
{
    auto latest = Virodad::SfzLibraryCache::shared().current();
    if (latest == sfzListSource)
        return;
    // The pointer is taken over even if the contents turn out equal, so the next tick stops at the
    // pointer test instead of comparing both lists again.
    sfzListSource = std::move (latest);
    const auto same = [] (const Virodad::SfzLibraryEntry& a, const Virodad::SfzLibraryEntry& b)
    { return a.category == b.category && a.relativePath == b.relativePath; };
    if (std::equal (sfzList.begin(), sfzList.end(), sfzListSource->begin(), sfzListSource->end(), same))
        return; // unchanged: the open list keeps its scroll position
    sfzList = *sfzListSource;
    openChooser->replaceEntries (buildSfzPopupEntries());
}

std::vector<SfzSelectorComponent::Entry> OrchestraPanel::buildSfzPopupEntries() const
{
    return Virodad::buildSfzPopupEntries (sfzList, getStarredKeys ? getStarredKeys() : std::set<juce::String>{});
}

void OrchestraPanel::showSfzPopup (int layer)
{
    if (layer < 0 || layer >= layers)
        return;
    selectRow (layer);
    // Must come before the entries are built below, as they are made from sfzList.
    refreshSfzList (true);
    const auto anchor = rows[(size_t)layer]->channel.getScreenBounds();
    // The call-out is launched and left to run, so its callbacks may fire when the panel is gone.
    // They hold a safe pointer and check it; the layer is copied, so a later change of selection
    // does not redirect the choice.
    juce::Component::SafePointer<OrchestraPanel> self (this);
    auto selector = std::make_unique<SfzSelectorComponent> (
        buildSfzPopupEntries(), getStarFilter ? getStarFilter() : false,
        [self] (bool on)
        {
            if (self != nullptr && self->onStarFilterChanged)
                self->onStarFilterChanged (on);
        },
        [self, layer] (const juce::String& path)
        {
            if (self != nullptr)
                self->chooseSfzForLayer (layer, path);
        },
        [self] (const juce::String& key)
        {
            if (self != nullptr && self->onStarToggled)
                self->onStarToggled (key);
        });
    // Taken before the move on the next line, after which selector is empty.
    openChooser = selector.get();
    SelectorComponentBase::launchCallOut (std::move (selector), anchor, nullptr);
}

void OrchestraPanel::chooseSfzForLayer (int layer, const juce::String& path)
{
    if (liveEngine() == nullptr || layer < 0 || layer >= layers)
        return;
    selectRow (layer);
    // Picking the set that is already stored makes no edit and no notification. The name and the
    // key map are refreshed in either case.
    if (layerValue (layer, "sfzFile").toString() != path)
        editLayer (layer, "sfzFile", path); // the engine loads it and marks the layer in use
    refreshRowName (layer);
    refreshKeyboardMapping();
}

void OrchestraPanel::playRandomNote (int layer)
{
    if (layer < 0 || layer >= layers)
        return;
    selectRow (layer);
    if (auto* engine = liveEngine())
        engine->previewSlot (layer);
}

void OrchestraPanel::showSettingsMenu()
{
    juce::PopupMenu menu;
    menu.addItem (1, "Show SFZ folder");
    // The callback captures nothing from the panel, so it may run after the panel has closed.
    // Dismissing the menu gives 0, which the test below ignores.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&settingsButton),
                        [] (int result)
                        {
                            if (result != 1)
                                return;
                            if (const auto folder = locateOrchestraSfzFolder(); folder.isDirectory())
                                folder.revealToUser();
                            else
                                Virodad::ThemedDialog::showMessage ("Orchestra SFZ folder",
                                                                    "The orchestra SFZ folder could not be located.");
                        });
}

// Returns true if the light changed and needs repainting. Each call keeps 55 percent: 1.0, 0.55,
// 0.30 and so on; after 11 calls it is about 0.0014, and the 12th falls below 0.001 and is set to
// 0. At ten ticks a second a light therefore fades out in about 1.2 seconds.
bool OrchestraPanel::fadeActivity (OrchestraRow& row) noexcept
{
    if (row.activity <= 0.001f)
        return false;
    row.activity *= 0.55f;
    if (row.activity < 0.001f)
        row.activity = 0.0f;
    return true;
}

void OrchestraPanel::onEngineLost()
{
    Virodad::syncMappedKnobsFromProcessor (*this, nullptr);
    bool rowsChanged = false;
    // fadeActivity stands on the left of the "or" so it runs for every row; the other way round,
    // the first changed row would stop the rest from fading.
    for (auto& r : rows)
        rowsChanged = fadeActivity (*r) || rowsChanged;
    if (rowsChanged)
        for (auto& r : rows)
            if (!r->light.isEmpty())
                container.repaint (r->light.expanded (1));
}

void OrchestraPanel::onEngineTick (OrchestraInstrument& engine)
{
    if (openChooser != nullptr)
        followLibraryRescan();
    Virodad::syncMappedKnobsFromProcessor (*this, &engine);
    const auto& palette = ThemePalette::instance();
    bool rowsChanged = false;
    for (int i = 0; i < layers; ++i)
    {
        auto& r = *rows[(size_t)i];
        if (engine.takeActivity (i))
        {
            // A light already at full strength needs no repaint, so a layer that stays busy does
            // not redraw the rows at every tick.
            rowsChanged = rowsChanged || r.activity != 1.0f;
            r.activity = 1.0f;
        }
        else if (fadeActivity (r))
            rowsChanged = true;
        juce::String text;
        juce::Colour colour = juce::Colour (0xff66aaee);
        auto* player = engine.getSlotPlayer (i);
        // No player, or a slot not in use, leaves the status blank. Otherwise a failure wins over
        // progress, and progress over "ready"; the percentage is cut, not rounded, so 0.426 shows
        // as "42%".
        if (player != nullptr && engine.isSlotActive (i))
        {
            // The layer names the set it failed to load, also while an earlier set still plays.
            if (player->getFailedSfzName().isNotEmpty())
                text = "not found", colour = juce::Colour (0xffee6666);
            else if (const float p = player->getLoadProgress(); p < 1.0f)
                text = juce::String ((int)(p * 100.0f)) + "%", colour = palette.text.bright;
            else
                text = "ready", colour = palette.accent.primary;
        }
        // The text is set only when it differs, so a settled row does not lay out its label at
        // each tick.
        if (r.status.getText() != text)
            r.status.setText (text, juce::dontSendNotification);
        r.status.setColour (juce::Label::textColourId, colour);
    }
    if (rowsChanged)
        for (auto& r : rows)
            if (!r->light.isEmpty())
                container.repaint (r->light.expanded (1));

    bool held[128] = {};
    engine.readHeldNotes (selectedRow, held);
    std::array<bool, 128> lit{};
    std::copy (held, held + 128, lit.begin());
    // The key under the mouse is lit by the panel itself, whether or not the engine lists it among
    // the held notes.
    if (keyboard.getMouseNote() >= 0)
        lit[(size_t)keyboard.getMouseNote()] = true;
    keyboard.setLit (lit);

    auto* player = engine.getSlotPlayer (selectedRow);
    const auto path = layerValue (selectedRow, "sfzFile").toString();
    // True only when a sound is installed and the last choice did not fail, so the keyboard keeps
    // its map while a load is under way or has failed.
    const bool found = player != nullptr && player->isSoundInstalled() && player->getFailedSfzName().isEmpty();
    // Catches changes that come without a call to the panel. When a load finishes, found goes from
    // false to true between two ticks, and the key map is read again.
    if (selectedRow != lastSelectedRow || path != lastSelectedPath || found != lastSelectedFound)
    {
        lastSelectedRow = selectedRow;
        lastSelectedPath = path;
        lastSelectedFound = found;
        if (found)
            refreshKeyboardMapping();
    }
}

void OrchestraPanel::resized()
{
    const int w = getWidth(), h = getHeight();
    const int column = juce::jmin (w, 14);
    masterSlider.setBounds (w - column, 0, column, h - juce::jmin (h, 14));
    // Wider than the 14 pixel fader, but centred on it: from w - 19 to w + 5 the middle is w - 7,
    // the middle of the column. The last 5 pixels lie outside the panel and are clipped.
    masterLabel.setBounds (w - column - 5, h - juce::jmin (h, 14), 24, 14);
    contentWidth = juce::jmax (0, w - column - juce::jmin (6, w - column));
    const int header = juce::jmin (h, 18);
    settingsButton.setBounds (
        juce::Rectangle<int> (contentWidth - juce::jmin (contentWidth, 22), 0, juce::jmin (contentWidth, 22), header)
            .reduced (2));
    // f is the row width and g the name width; the fixed columns take the other 214. For w = 400,
    // contentWidth is 380, f is 366 and g is 152, so the status starts at 322 and ends at 366,
    // exactly at f. The header positions repeat the row offsets below and must change with them.
    const int f = juce::jmax (contentWidth - 14, 200), g = juce::jmax (f - 214, 60);
    headerCh.setBounds (16, 0, 32, header);
    headerInstrument.setBounds (52, 0, g, header);
    headerVol.setBounds (g + 86, 0, 26, header);
    headerPan.setBounds (g + 116, 0, 26, header);
    const int keyboardHeight = juce::jmin (h - header, 80);
    keyboard.setBounds (0, h - keyboardHeight, contentWidth, keyboardHeight);
    // The spare pixel between viewport and keyboard is where paint draws its line; a child there
    // would cover it. With h = 600 the viewport covers 18 to 518, the line is at 519 and the
    // keyboard starts at 520.
    viewport.setBounds (0, header, contentWidth, juce::jmax (0, h - header - keyboardHeight - 1));
    container.setSize (f, 488);
    for (int i = 0; i < layers; ++i)
    {
        auto& row = *rows[(size_t)i];
        // r is the top of the row's text, and the other controls are offset from it. Rows repeat
        // every 30 pixels but are 28 high: the first covers y 4 to 31, the second 34 to 61, so the
        // highlights do not touch.
        const int r = 11 + 30 * i;
        row.light = {4, r + 3, 8, 8};
        row.bounds = {0, r - 7, f, 28};
        row.channel.setBounds (16, r, 32, 14);
        row.name.setBounds (52, r, g, 14);
        row.choose.setBounds (g + 56, r - 4, 26, 22);
        row.volume.setBounds (g + 86, r - 6, 26, 26);
        row.pan.setBounds (g + 116, r - 6, 26, 26);
        row.play.setBounds (g + 146, r - 3, 20, 20);
        row.status.setBounds (g + 170, r + 1, 44, 12);
    }
}

void OrchestraPanel::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff556677));
    // Before the first layout contentWidth is still 0, and the full width is used instead.
    const float width = (float)(contentWidth > 0 ? contentWidth : getWidth());
    g.fillRect (0.0f, (float)viewport.getY() - 1.0f, width, 1.0f);
    g.fillRect (0.0f, (float)keyboard.getY() - 1.0f, width, 1.0f);
}

// Runs before the child controls are drawn, so the translucent highlight lies beneath the labels
// and knobs of the selected row.
void OrchestraPanel::RowContainer::paint (juce::Graphics& g)
{
    const auto accent = ThemePalette::instance().accent.primary;
    for (int i = 0; i < layers; ++i)
    {
        const auto& r = *panel.rows[(size_t)i];
        if (i == panel.selectedRow && !r.bounds.isEmpty())
        {
            g.setColour (juce::Colour (0x22aaccff));
            g.fillRect (r.bounds);
            g.setColour (juce::Colour (0x44aaccff));
            g.drawRect (r.bounds, 1);
        }
        if (r.light.isEmpty())
            continue;
        g.setColour (juce::Colour (0xff111a22));
        g.fillRect (r.light);
        auto dim = accent.withMultipliedBrightness (0.16f);
        // Activity is the mix between the dim and the full accent colour: 1.0 gives the full
        // accent, 0.55 a little over halfway, and 0 the dim square that marks an idle layer.
        g.setColour (r.activity > 0.001f ? dim.interpolatedWith (accent, r.activity) : dim);
        g.fillRect (r.light.reduced (1));
        g.setColour (juce::Colour (0xff445566));
        g.drawRect (r.light.toFloat(), 0.5f);
    }
}

// Gets the clicks that no control has taken. The event position and the row bounds are both in
// container coordinates, so scrolling needs no correction; a click in the gap between two rows
// leaves the selection alone.
void OrchestraPanel::RowContainer::mouseDown (const juce::MouseEvent& e)
{
    for (int i = 0; i < layers; ++i)
        if (panel.rows[(size_t)i]->bounds.contains (e.getPosition()))
        {
            panel.selectRow (i);
            return;
        }
}
