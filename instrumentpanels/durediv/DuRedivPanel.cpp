/*
 * Connects a panel of controls to an engine that may be absent or change at any time. User actions
 * look up liveEngine(), write to it and call report(), while refreshFromEngine() carries values
 * the other way with isUpdating set, so that control callbacks do not write them back. During
 * drags the engine follows at once but the report waits for the end of the gesture. A 20 Hz timer
 * updates the level bars, expires temporary status texts and closes drags that lost their mouse.
 * ROM folders are read by romLoad, whose result comes back through finishRomLoad().
 */
#include "instrumentpanels/durediv/DuRedivPanel.h"

#include "Common/RememberedPaths.h"
#include "instrumentpanels/common/PanelControls.h"
#include "theme/ThemePalette.h"
#include "widgets/MappedControlLayout.h"
#include "widgets/ThemedDialog.h"

#include <cmath>

namespace Virodad::DURediv
{
namespace
{
// The index order shared by the buttons, gain knobs, level bars and engine calls: 0 and 1 belong
// to the upper tone, 2 and 3 to the lower.
const char* const partialNames[4] = {"Upper P1", "Upper P2", "Lower P1", "Lower P2"};
}

Panel::Panel() : UiClockedTimer (this, UiClockedTimer::ownerBound)
{
    const std::pair<juce::Label*, const char*> labels[] = {{&patchLabel, "Patch"}, {&ringModLabel, "Ring mod"}, {&oscLabel, "Osc"}};
    for (const auto& [label, text] : labels)
    {
        label->setText (juce::translate (text), juce::dontSendNotification);
        ThemedDialog::styleLabel (*label, 0);
        addAndMakeVisible (*label);
    }
    patchBox.setTooltip ("Select an imported D-50/D-550 patch");
    patchBox.onChange = [this] {
        // The engine is looked up on each call instead of being captured, because the binding can
        // change after the panel is built.
        auto* e = liveEngine();
        if (isUpdating || e == nullptr)
            return;
        juce::String error;
        // Item ids are patch index + 1, since a combo box keeps id 0 for "nothing selected".
        if (e->selectPatch (patchBox.getSelectedId() - 1, error))
        {
            // A new patch can change the balances, partials and summary as well, so everything is
            // read back before the change is reported.
            refreshFromEngine();
            report();
            return;
        }
        if (showNotice)
            showNotice ("DU Rediv", error, {});
        else
            ThemedDialog::showMessage ("DU Rediv", error, this);
        // The box already shows the rejected choice; reading back returns it to the patch the
        // engine still has.
        refreshFromEngine();
    };
    ringModBox.setTooltip ("How ring-modulation structures are rendered: Off is a plain mix of the two partials, Clean a "
                           "direct multiply, LA32 adds the chip's operand overflow, and Half blends LA32 at 50%");
    for (int mode = 0; mode < 4; ++mode)
        ringModBox.addItem (ringModModeName (mode), mode + 1);
    ringModBox.onChange = [this] {
        if (auto* e = liveEngine(); e != nullptr && !isUpdating)
        {
            // Item ids are mode + 1 here too. The box already shows the new mode, so no refresh is
            // needed.
            e->ringModMode.store (ringModBox.getSelectedId() - 1);
            report();
        }
    };
    oscBox.setTooltip ("Synth partial generator: Classic is the oscillator-plus-filter model; LA32 builds the waveform "
                       "from cosine segments the way the chip does, with resonance as an added sine");
    for (int generator = 0; generator < 2; ++generator)
        oscBox.addItem (partialGeneratorName (generator), generator + 1);
    oscBox.onChange = [this] {
        if (auto* e = liveEngine(); e != nullptr && !isUpdating)
        {
            e->partialGenerator.store (oscBox.getSelectedId() - 1);
            report();
        }
    };
    for (auto* box : {&patchBox, &ringModBox, &oscBox})
        addAndMakeVisible (*box);
    statusLabel.setJustificationType (juce::Justification::centredLeft);
    ThemedDialog::styleLabel (statusLabel, 1);
    addAndMakeVisible (statusLabel);

    importButton.setButtonText (juce::translate ("Import SysEx..."));
    importButton.setTooltip ("Import a D-50/D-550 single patch or patch bank");
    ThemedDialog::styleSecondaryButton (importButton);
    importButton.onClick = [this] { chooseSysExFile(); };
    loadRomsButton.setButtonText (juce::translate ("Load ROMs..."));
    loadRomsButton.setTooltip ("Load privately owned D-50 ROM files for development comparison");
    ThemedDialog::stylePrimaryButton (loadRomsButton);
    loadRomsButton.onClick = [this] { chooseDevelopmentRomDirectory(); };
    addAndMakeVisible (importButton);
    addAndMakeVisible (loadRomsButton);

    // Moves reach the engine as they happen but are not reported yet. joystickMoved records that a
    // report is owed, in case the gesture is cut off before onGestureEnded arrives.
    joystick.onBalanceChanged = [this] (int tone, int upper, int lower) {
        if (auto* e = liveEngine(); e != nullptr && !isUpdating)
        {
            e->setBalances (tone, upper, lower);
            joystickMoved = true;
        }
    };
    joystick.onGestureEnded = [this] {
        joystickMoved = false;
        if (liveEngine() != nullptr && !isUpdating)
            report();
    };
    addAndMakeVisible (joystick);

    ThemedControls::setupInstrumentToggle (upperPartialButton, "Upper Partial");
    upperPartialButton.setTooltip ("Use the joystick X axis for Upper Tone Partial 1/2 balance");
    ThemedControls::setupInstrumentToggle (lowerPartialButton, "Lower Partial");
    lowerPartialButton.setTooltip ("Use the joystick X axis for Lower Tone Partial 1/2 balance");
    for (auto* b : {&upperPartialButton, &lowerPartialButton})
    {
        // The two buttons choose which tone the joystick's X axis edits. Their handlers set both
        // states silently and change just the joystick: no engine value is written and nothing is
        // reported.
        b->setRadioGroupId (1);
        addAndMakeVisible (*b);
    }
    upperPartialButton.setToggleState (true, juce::dontSendNotification);
    upperPartialButton.onClick = [this] {
        joystick.setUpperToneSelected (true);
        upperPartialButton.setToggleState (true, juce::dontSendNotification);
        lowerPartialButton.setToggleState (false, juce::dontSendNotification);
    };
    lowerPartialButton.onClick = [this] {
        joystick.setUpperToneSelected (false);
        upperPartialButton.setToggleState (false, juce::dontSendNotification);
        lowerPartialButton.setToggleState (true, juce::dontSendNotification);
    };
    const char* partialTips[4] = {"Upper Tone Partial 1 on/off", "Upper Tone Partial 2 on/off", "Lower Tone Partial 1 on/off",
                                  "Lower Tone Partial 2 on/off"};
    for (int i = 0; i < 4; ++i)
    {
        auto& b = partialButtons[(size_t) i];
        ThemedControls::setupInstrumentToggle (b, i % 2 == 0 ? "P1" : "P2");
        b.setTooltip (partialTips[i]);
        b.onClick = [this, i] {
            auto* e = liveEngine();
            if (e == nullptr || isUpdating)
                return;
            // The engine takes all four switches together, so the current set is read, one entry
            // replaced and the whole set written back.
            auto on = e->getPartialsOn();
            on[(size_t) i] = partialButtons[(size_t) i].getToggleState();
            e->setPartialsOn (on[0], on[1], on[2], on[3]);
            // This path does not go through refreshFromEngine(), so the summary has to be rebuilt
            // here.
            rebuildSummary();
            repaint();
            report();
        };
        addAndMakeVisible (b);

        auto& k = gainKnobs[(size_t) i];
        k.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        k.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        k.setRange (-60.0, 30.0, 0.1);
        // Puts 0 dB in the middle of the travel; a linear -60..+30 range would have -15 dB there.
        // It has to follow setRange(), because the skew is worked out from the range's ends.
        k.setSkewFactorFromMidPoint (0.0);
        k.setValue (0.0, juce::dontSendNotification);
        k.setDoubleClickReturnValue (true, 0.0);
        k.setTooltip ("Diagnostic partial gain (dB); double-click resets");
        k.setColour (juce::Slider::rotarySliderFillColourId, ThemePalette::instance().accent.primary);
        k.onValueChange = [this, i] {
            auto* e = liveEngine();
            if (e == nullptr || isUpdating)
                return;
            const float db = (float) gainKnobs[(size_t) i].getValue();
            e->setDiagnosticGainDb (i, db);
            // 30 ticks of the 20 Hz timer keep the reading in the status line for about 1.5
            // seconds.
            showTransient (juce::String (partialNames[i]) + ": " + juce::String (db, 1) + " dB", 30);
            // During a drag the report is left to endDrag(), so one gesture makes one report
            // however many values it passes through. A change outside a drag is reported at once.
            if (!isGainDragging)
                report();
        };
        // One flag serves all four gain knobs.
        k.onDragStart = [this] { isGainDragging = true; };
        k.onDragEnd = [this] { endDrag (isGainDragging); };
        addAndMakeVisible (k);
    }
    resetGainsButton.setButtonText ("R");
    resetGainsButton.setTooltip ("Reset all diagnostic partial gains to 0 dB");
    resetGainsButton.onClick = [this] {
        auto* e = liveEngine();
        if (e == nullptr || isUpdating)
            return;
        for (int i = 0; i < 4; ++i)
        {
            e->setDiagnosticGainDb (i, 0.0f);
            // Set without notification: the engine already has the value, and four callbacks would
            // each report and write to the status line. A single report() covers the whole reset.
            gainKnobs[(size_t) i].setValue (0.0, juce::dontSendNotification);
        }
        report();
    };
    copyDebugButton.setButtonText ("D");
    copyDebugButton.setTooltip ("Copy patch and gain-knob info to the clipboard");
    copyDebugButton.onClick = [this] {
        auto* e = liveEngine();
        if (e == nullptr)
            return;
        // The combo texts are taken as displayed, together with the summary lines from the last
        // rebuildSummary().
        juce::SystemClipboard::copyTextToClipboard (buildDebugReport (e, oscBox.getText(), ringModBox.getText(), summaryLines));
        showTransient (juce::translate ("Debug info copied to clipboard"), 40);
    };
    ThemedControls::setupInstrumentToggle (chorusBypassButton, "C");
    chorusBypassButton.setTooltip ("Bypass both tones' chorus (comparison aid)");
    // This switch and the reverb one below change the engine but do not call report().
    chorusBypassButton.onClick = [this] {
        if (auto* e = liveEngine())
            e->chorusBypassed.store (chorusBypassButton.getToggleState());
    };
    ThemedControls::setupInstrumentToggle (reverbBypassButton, "V");
    reverbBypassButton.setTooltip ("Bypass the reverb (comparison aid)");
    reverbBypassButton.onClick = [this] {
        if (auto* e = liveEngine())
            e->reverbBypassed.store (reverbBypassButton.getToggleState());
    };
    for (juce::Component* c : std::initializer_list<juce::Component*> {&resetGainsButton, &copyDebugButton, &chorusBypassButton, &reverbBypassButton})
        addAndMakeVisible (*c);

    PanelControls::setupOutputFader (masterFader, 0.0, "Output level of the instrument.");
    auto& fader = masterFader.getSlider();
    fader.parameterId = "masterLevel";
    masterFader.onValueChange = [this] (float) {
        auto* e = liveEngine();
        if (e == nullptr || isUpdating)
            return;
        // Reads the slider itself and limits the value to the range given in setupOutputFader();
        // the callback's own argument is not used.
        e->masterLevelDb.store ((float) juce::jlimit (-60.0, 6.0, masterFader.getSlider().getValue()));
        if (!isMasterDragging)
            report();
    };
    // The same scheme as the gain knobs, with its own flag: start holds reports back, end sends
    // one.
    masterFader.onGesture = [this] (bool starting)
    {
        if (starting)
            isMasterDragging = true;
        else
            endDrag (isMasterDragging);
    };
    addAndMakeVisible (masterFader);
    MappedControlHelpers::styleSmallLabel (masterLabel, "Vol", juce::Colours::transparentBlack, 9.0f, false);
    addAndMakeVisible (masterLabel);

    // The order counts: the refresh needs the controls already set up, setSize() leads to
    // resized(), which places them, and the timer starts last so that its first tick finds a
    // complete panel.
    refreshFromEngine();
    setSize (panelWidth, 300);
    startTimerHz (20);
}

Panel::~Panel()
{
    // An owed report goes out first, while the callback and engine reference still exist. The
    // timer is then stopped before the members it uses are destroyed.
    finishCutOffDrags();
    stopTimer();
    // romLoad's destructor drops a late result and waits for its thread.
}

void Panel::report()
{
    // Calls a copy, so the callback can replace or clear onParameterChanged while it is running.
    if (auto callback = onParameterChanged)
        callback();
}

void Panel::endDrag (bool& flag)
{
    // The flag is cleared before reporting, so a second end for the same drag, or one that comes
    // after finishCutOffDrags(), finds false and reports nothing.
    const bool was = flag;
    flag = false;
    if (was && !isUpdating && liveEngine() != nullptr)
        report();
}

void Panel::finishCutOffDrags()
{
    // A gesture whose end will never come: report what the engine already plays, once.
    const bool pending = isMasterDragging || isGainDragging || joystickMoved;
    // Cleared before report(), so that a callback leading back here finds nothing pending.
    isMasterDragging = isGainDragging = joystickMoved = false;
    if (pending && liveEngine() != nullptr)
        report();
}

// Shows a text for the given number of timer ticks. While the count is above zero
// refreshFromEngine() leaves the line alone; at zero timerCallback() puts the engine's own status
// back.
void Panel::showTransient (const juce::String& text, int ticks)
{
    statusLabel.setText (text, juce::dontSendNotification);
    statusHoldTicks = ticks;
}

void Panel::notice (const juce::String& message, const juce::String& details)
{
    if (showNotice)
        showNotice ("DU Rediv", message, details);
    else
        ThemedDialog::showMessageWithDetails ("DU Rediv", message, details, this);
}

void Panel::setEngine (Engine* engine)
{
    // Must come before the reference is replaced: the owed report belongs to the old engine and is
    // sent only if that one is still live. Passing the same engine again does not interrupt a
    // drag.
    if (engineRef.engine != engine)
        finishCutOffDrags();
    engineRef = makeInstrumentEngineRef (engine);
    refreshFromEngine();
    // A restored instrument gets its ROMs back without the user's help.
    if (auto* e = liveEngine(); e != nullptr && !e->hasPcmLibrary() && e->getRomDirectory() != juce::File())
        startRomLoad (e->getRomDirectory());
}

// Rebuilds the patch list and copies the engine's state onto the controls. isUpdating stays set
// until the end, so a callback raised on the way returns without writing or reporting. Without an
// engine the status is emptied, the list stays empty and the main controls are disabled.
void Panel::refreshFromEngine()
{
    isUpdating = true;
    patchBox.clear (juce::dontSendNotification);
    auto* e = liveEngine();
    if (e == nullptr)
        statusLabel.setText ({}, juce::dontSendNotification);
    else
    {
        const auto names = e->getPatchNames();
        // Blank names are left out but the ids keep the patch index: "A", "", "C" become ids 1 and
        // 3, so a selection still maps to the right patch.
        for (int i = 0; i < names.size(); ++i)
            if (names[i].trim().isNotEmpty())
                patchBox.addItem (names[i], i + 1);
        patchBox.setSelectedId (e->getSelectedPatchIndex() + 1, juce::dontSendNotification);
        // A temporary message stays until its ticks run out.
        if (statusHoldTicks == 0)
            statusLabel.setText (e->getStatusText(), juce::dontSendNotification);
        const auto b = e->getBalances();
        joystick.setValues (b[0], b[1], b[2]);
        PanelControls::showFaderDb (masterFader, e->masterLevelDb.load());
        const auto on = e->getPartialsOn();
        for (size_t i = 0; i < 4; ++i)
        {
            partialButtons[i].setToggleState (on[i], juce::dontSendNotification);
            gainKnobs[i].setValue (e->getDiagnosticGainDb ((int) i), juce::dontSendNotification);
        }
        chorusBypassButton.setToggleState (e->chorusBypassed.load(), juce::dontSendNotification);
        reverbBypassButton.setToggleState (e->reverbBypassed.load(), juce::dontSendNotification);
        ringModBox.setSelectedId (e->ringModMode.load() + 1, juce::dontSendNotification);
        oscBox.setSelectedId (e->partialGenerator.load() + 1, juce::dontSendNotification);
    }
    rebuildSummary();
    repaint();
    const bool live = e != nullptr;
    for (juce::Component* c : std::initializer_list<juce::Component*> {&patchBox, &ringModBox, &oscBox, &importButton, &joystick,
                                                                       &upperPartialButton, &lowerPartialButton, &masterFader})
        c->setEnabled (live);
    for (auto& b : partialButtons)
        b.setEnabled (live);
    // A refresh may come while a ROM load is running and must not enable the button again.
    loadRomsButton.setEnabled (live && !romLoad.isRunning());
    isUpdating = false;
}

void Panel::timerCallback()
{
    // A control that lost the mouse never sees its drag end.
    if ((isMasterDragging || isGainDragging) && juce::Desktop::getInstance().getNumDraggingMouseSources() == 0)
        finishCutOffDrags();
    // The decrement happens just while a message is held, and the status is written once, on the
    // tick that reaches zero.
    if (statusHoldTicks > 0 && --statusHoldTicks == 0)
        statusLabel.setText (liveEngine() != nullptr ? liveEngine()->getStatusText() : juce::String(), juce::dontSendNotification);
    std::array<float, 4> levels{};
    auto* e = liveEngine();
    if (e != nullptr)
        levels = e->getPartialLevels();
    // Unbound, any level still shown goes at once; bound, small moves are skipped.
    bool changed = false;
    // The comparison is with the levels last drawn, not those of the previous tick, so slow drift
    // is not lost: a rise of 0.0015 per tick is skipped once and drawn on the second tick.
    for (size_t i = 0; i < 4; ++i)
        changed = changed || (e != nullptr ? std::abs (levels[i] - partialLevels[i]) > 0.002f : partialLevels[i] != 0.0f);
    if (!changed)
        return;
    partialLevels = levels;
    // Repaints just the bars, sparing the rest of the panel a redraw up to 20 times a second.
    for (const auto& r : levelBarBounds)
        if (r.getWidth() > 0 && r.getHeight() > 0)
            repaint (r);
}

void Panel::chooseSysExFile()
{
    juce::File start (getLastSysExFile());
    // A remembered file that has gone still opens its folder; the default location is used when
    // the folder is missing too.
    if (!start.existsAsFile() && !start.getParentDirectory().isDirectory())
        start = juce::File();
    // launchAsync() returns at once, so the callback holds a shared pointer to the chooser to keep
    // it alive until the answer comes. The panel may be deleted in the meantime, which the
    // SafePointer shows as null.
    auto chooser = std::make_shared<juce::FileChooser> ("Import D-50/D-550 SysEx", start, "*.syx", true);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [chooser, safe = juce::Component::SafePointer<Panel> (this)] (const juce::FileChooser& fc) {
                              if (safe != nullptr)
                                  safe->handleSysExFileChosen (fc.getResult());
                          });
}

void Panel::handleSysExFileChosen (const juce::File& file)
{
    // Looked up again now, as the engine may have gone while the chooser was open. An empty file
    // means the user cancelled.
    auto* e = liveEngine();
    if (e == nullptr || file == juce::File())
        return;
    // Remembered before the import, so a failing file is where the chooser opens next.
    setLastSysExFile (file.getFullPathName());
    juce::String error;
    if (e->loadSysExFile (file, error))
    {
        // The import can bring a different patch list, so the box and the other controls are read
        // back before reporting.
        refreshFromEngine();
        report();
        return;
    }
    notice ("Could not load the D-50/D-550 SysEx file.", error);
}

void Panel::chooseDevelopmentRomDirectory()
{
    juce::File start (getLastRomDirectory());
    if (!start.isDirectory())
        start = juce::File();
    auto chooser = std::make_shared<juce::FileChooser> ("Select D-50 development folder", start, juce::String(), true);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                          [chooser, safe = juce::Component::SafePointer<Panel> (this)] (const juce::FileChooser& fc) {
                              // Covers both a panel deleted while the chooser was open and a
                              // cancelled choice. In either case the remembered folder stays as it
                              // was.
                              if (safe == nullptr || fc.getResult() == juce::File())
                                  return;
                              setLastRomDirectory (fc.getResult().getFullPathName());
                              safe->startRomLoad (fc.getResult());
                          });
}

void Panel::startRomLoad (const juce::File& folder)
{
    // One load at a time: a request during a running load is dropped. setEngine() can ask for a
    // load as well as the button, so disabling the button would not be enough.
    if (romLoad.isRunning())
        return;
    loadRomsButton.setEnabled (false);
    statusLabel.setText (juce::translate ("Loading development ROMs..."), juce::dontSendNotification);
    // Capturing this is sound because romLoad is a member of the panel and its destructor drops a
    // late result.
    romLoad.onFinished = [this] (RomLoadJob::Result result) { finishRomLoad (std::move (result)); };
    romLoad.start (folder);
}

// Hands the library to the engine bound now, which need not be the one bound when the load began.
// Each path runs refreshFromEngine(), which replaces the loading text unless a temporary message
// is held and sets the button again according to romLoad.
void Panel::finishRomLoad (RomLoadJob::Result result)
{
    auto* e = liveEngine();
    if (result.library != nullptr && e != nullptr)
    {
        e->setPcmLibrary (std::move (result.library), result.folder);
        refreshFromEngine();
        report();
        return;
    }
    refreshFromEngine();
    // A library for an engine that has gone meanwhile is released without a word.
    if (result.error.isNotEmpty() && e != nullptr)
        notice ("Could not load the development ROMs.", result.error);
}

void Panel::paint (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    const auto input = palette.dialog.inputBg, text = palette.button.text;
    if (!summaryLines.empty() && summaryBounds.getWidth() > 0 && summaryBounds.getHeight() > 0)
    {
        g.setColour (input);
        g.fillRoundedRectangle (summaryBounds.toFloat(), 4.0f);
        const int left = summaryBounds.getX() + 8, width = juce::jmax (summaryBounds.getWidth() - 16, 0);
        int y = summaryBounds.getY() + 5, remaining = juce::jmax (summaryBounds.getHeight() - 10, 0);
        // Shares the height between the lines within 12 to 15 pixels. With 100 pixels, five lines
        // get 15 each; ten get 12, of which eight fit.
        const int lineHeight = juce::jlimit (12, 15, remaining / juce::jmax ((int) summaryLines.size(), 1));
        for (const auto& line : summaryLines)
        {
            // Stops at the first line that no longer fits whole, so no text is cut through.
            if (remaining < lineHeight)
                break;
            // Limiting the indent to the width keeps the text's width from going negative in a
            // narrow panel.
            const int indent = juce::jmin (line.indent * 12, width);
            g.setFont (line.isHeader ? juce::Font (12.0f, juce::Font::bold) : juce::Font (11.0f));
            g.setColour (text.withAlpha (line.isMuted ? 0.38f : line.isHeader ? 0.95f : 0.72f));
            g.drawText (line.text, left + indent, y, width - indent, lineHeight, juce::Justification::centredLeft, true);
            y += lineHeight;
            remaining -= lineHeight;
        }
    }
    for (size_t i = 0; i < 4; ++i)
    {
        const auto& bar = levelBarBounds[i];
        if (bar.getWidth() <= 0 || bar.getHeight() <= 0)
            continue;
        g.setColour (input);
        g.fillRect (bar);
        // The square root gives quiet levels a visible length: 0.01 fills a tenth of the bar and
        // 0.25 fills half.
        const float fill = std::sqrt (juce::jlimit (0.0f, 1.0f, partialLevels[i]));
        if (fill > 0.001f)
        {
            g.setColour (palette.accent.primary);
            g.fillRect (bar.getX(), bar.getY(), juce::jmax (juce::roundToInt ((float) bar.getWidth() * fill), 0), bar.getHeight());
        }
    }
}

// Cuts the area up from its edges: fader strip on the right, selectors on top, joystick on the
// left, then the right-hand column from the bottom up. Several controls take their position from
// ones placed earlier, so the order of the blocks matters.
void Panel::resized()
{
    // Limits each cut to what is left, so a panel that is too small gives empty areas instead of
    // negative sizes.
    auto take = [] (int wanted, int available) { return juce::jmax (0, juce::jmin (wanted, available)); };
    auto area = getLocalBounds().reduced (12);
    auto strip = area.removeFromRight (take (14, area.getWidth()));
    area.removeFromRight (take (6, area.getWidth()));
    // The caption is 24 pixels wide over a 14-pixel strip, so it starts 5 to the left and reaches
    // 5 into the margin on the right.
    masterLabel.setBounds (strip.getX() - 5, strip.getBottom() - 14, 24, 14);
    masterFader.setBounds (strip.withTrimmedBottom (take (14, strip.getHeight())));

    auto top = area.removeFromTop (take (28, area.getHeight()));
    patchLabel.setBounds (top.removeFromLeft (take (58, top.getWidth())));
    oscBox.setBounds (top.removeFromRight (take (78, top.getWidth())));
    oscLabel.setBounds (top.removeFromRight (take (34, top.getWidth())));
    ringModBox.setBounds (top.removeFromRight (take (78, top.getWidth())));
    ringModLabel.setBounds (top.removeFromRight (take (62, top.getWidth())));
    patchBox.setBounds (top);
    area.removeFromTop (take (8, area.getHeight()));

    joystick.setBounds (area.removeFromLeft (take (190, area.getWidth() / 2)));
    area.removeFromLeft (take (10, area.getWidth()));
    auto column = area;
    auto buttons = column.removeFromBottom (take (22, column.getHeight()));
    // Two equal buttons with a 6-pixel gap: a column of 206 gives 100 each.
    const int half = juce::jmax ((column.getWidth() - 6) / 2, 1);
    importButton.setBounds (buttons.removeFromLeft (take (half, buttons.getWidth())));
    buttons.removeFromLeft (take (6, buttons.getWidth()));
    loadRomsButton.setBounds (buttons);
    column.removeFromBottom (take (6, column.getHeight()));

    auto partials = column.removeFromBottom (take (24, column.getHeight()));
    column.removeFromBottom (take (2, column.getHeight()));
    // Each tone's group takes its left edge and width from the button under it, so import and load
    // must have their bounds first. The second number is the tone's first partial index.
    const std::pair<juce::Rectangle<int>, int> halves[] = {
        {partials.withX (importButton.getX()).withWidth (importButton.getWidth()), 0},
        {partials.withX (loadRomsButton.getX()).withWidth (loadRomsButton.getWidth()), 2}};
    for (const auto& [rowArea, first] : halves)
    {
        auto row = rowArea;
        auto p2 = row.removeFromRight (take (30, row.getWidth()));
        row.removeFromRight (take (4, row.getWidth()));
        // P2 and then P1 are cut from the right at 30 pixels each; the tone's own button gets the
        // rest of the row.
        auto p1 = row.removeFromRight (take (30, row.getWidth()));
        row.removeFromRight (take (6, row.getWidth()));
        (first == 0 ? upperPartialButton : lowerPartialButton).setBounds (row);
        const juce::Rectangle<int> cells[] = {p1, p2};
        for (int k = 0; k < 2; ++k)
        {
            auto cell = cells[k];
            const auto index = (size_t) (first + k);
            // A 24-pixel cell splits into a 20-pixel button, a 1-pixel gap and a 3-pixel level
            // bar. The bar is no component: its rectangle is stored for paint() and
            // timerCallback().
            partialButtons[index].setBounds (cell.removeFromTop (take (cell.getHeight() - 4, cell.getHeight())));
            cell.removeFromTop (take (1, cell.getHeight()));
            levelBarBounds[index] = cell.removeFromBottom (take (3, cell.getHeight()));
        }
    }

    auto knobs = column.removeFromBottom (take (24, column.getHeight()));
    const int knobY = knobs.getY();
    resetGainsButton.setBounds (column.getX(), knobY + 3, 22, 18);
    copyDebugButton.setBounds (resetGainsButton.getRight() + 4, knobY + 3, 22, 18);
    chorusBypassButton.setBounds (lowerPartialButton.getX(), knobY + 3, juce::jmin (22, lowerPartialButton.getWidth()), 18);
    reverbBypassButton.setBounds (chorusBypassButton.getRight() + 4, knobY + 3, 22, 18);
    // Each gain knob sits above its partial's button with the same width, which requires the loop
    // above to have run.
    for (size_t i = 0; i < 4; ++i)
        gainKnobs[i].setBounds (partialButtons[i].getX(), knobY, partialButtons[i].getWidth(), 24);

    column.removeFromBottom (take (6, column.getHeight()));
    statusLabel.setBounds (column.removeFromTop (take (18, column.getHeight())));
    column.removeFromTop (take (6, column.getHeight()));
    // The summary gets whatever height remains; paint() skips it when nothing does.
    summaryBounds = column;
}
} // namespace Virodad::DURediv
