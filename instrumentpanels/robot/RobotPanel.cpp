/*
 * Connects the robot's controls with a RobotEngine in both directions. User edits run through the
 * row and knob callbacks into the engine at once, then to notify(), which holds the parameter
 * report back until a drag has ended. Engine state returns through refreshFromProcessor() on
 * binding or preset load, and through onEngineTick() for what moves in between; the refreshing
 * flag keeps that return path from being taken for user edits. The pronouncing dictionary is
 * shared by the whole process and filled on a background thread, so the play buttons stay disabled
 * and the syllable line shows plain spelling until its loaded flag is up.
 */
#include "instrumentpanels/robot/RobotPanel.h"

#include "instrumentpanels/robot/RobotPresetState.h"

#include "effects/editors/FactoryPresetInstall.h"
#include "effects/editors/InternalEffectPresetManager.h"
#include "instrumentpanels/common/NoteNames.h"
#include "instrumentpanels/common/PanelControls.h"
#include "instruments/PronouncingDictionary.h"
#include "instruments/SpeechLayout.h"
#include "instruments/SpeechText.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"
#include "widgets/MappedControlLayout.h"
#include "widgets/MappedKnobSync.h"
#include "widgets/ThemedDialogLookAndFeel.h"

#include <cmath>
#include <system_error>
#include <thread>

namespace
{
// Joined when the program ends, before the dictionary it fills goes: the
// dictionary is made before this holder, so static destruction takes it later.
struct DictionaryFillThread
{
    std::thread thread;
    ~DictionaryFillThread()
    {
        if (thread.joinable())
            thread.join();
    }
};

// The one fill of the process-wide dictionary, on a thread of its own that
// touches only the dictionary (no panel): it ends when the fill is done.
void loadDictionaryOnThread()
{
    auto& dictionary = cmuDictionary();
    static DictionaryFillThread fill;
    // Assigning to a std::thread that is still joinable would terminate the program, so the old
    // one is joined first.
    if (fill.thread.joinable())
        fill.thread.join(); // an earlier fill, already over: only one runs at a time
    fill.thread = std::thread ([&dictionary] {
        const std::lock_guard<std::mutex> lock (dictionary.mutex);
        // A panel can read loaded as false and still win the loading flag just after an earlier
        // fill has lowered it. This second test, under the lock, turns such a late run into a
        // no-op instead of a second load.
        if (!dictionary.loaded.load())
            dictionary.loadCmuDict();
        // loaded goes up before loading comes down. In the reverse order there would be a moment
        // with both flags false, in which another panel could start a needless fill.
        dictionary.loaded.store (true);
        dictionary.loading.store (false);
    });
}

// Gives one string per word token, its phonemes joined by spaces. A stress of 0 or more is
// appended as a number, so AH with stress 1 reads "AH1", while a negative stress leaves the bare
// symbol. Text without a word yields one empty string rather than an empty list.
juce::StringArray phonemeWordsForDisplay (const juce::String& text)
{
    juce::StringArray words;
    for (const auto& token : tokenizeSpeechText (normalizeSpeechText (text)))
    {
        if (token.kind != TextToken::Word)
            continue;
        // Phonemes already attached to the token take precedence; the word is looked up only when
        // there are none.
        const auto phonemes = token.phonemes.empty() ? wordToPhonemes (token.text) : token.phonemes;
        juce::StringArray symbols;
        for (const auto& p : phonemes)
            symbols.add (juce::String (p.symbol) + (p.stress >= 0 ? juce::String (p.stress) : juce::String()));
        words.add (symbols.joinIntoString (" "));
    }
    if (words.isEmpty())
        words.add ({});
    return words;
}
} // namespace

// Returns a reference, so assigning through it changes how later panels start the load.
// startPhonemeLoading() has already raised the loading flag when it calls the stored function,
// which therefore has to see to both loaded and loading itself.
std::function<void()>& RobotPanel::phonemeThreadStarter()
{
    static std::function<void()> starter = loadDictionaryOnThread;
    return starter;
}

RobotPanel::RobotPanel()
{
    // The false keeps ownership with the panel; the viewport must not delete the content
    // component.
    list.setViewedComponent (&listContent, false);
    list.setScrollBarsShown (true, false, false, false);
    addAndMakeVisible (list);
    listContent.setSize (300, rowHeight * 8);
    for (int i = 0; i < 8; ++i)
    {
        auto& row = rows[(size_t) i];
        row.index = i;
        row.onSelect = [this, i] {
            if (auto* e = liveEngine())
            {
                e->setSelectedPhrase (i);
                // Choosing a row starts its syllable display again from the first syllable.
                e->phrases().syllableCounter[(size_t) i].store (0);
            }
            highlightPhraseRow (i);
            notify();
        };
        row.onTextChanged = [this, i] (const juce::String& text) {
            if (auto* e = liveEngine())
            {
                // rebuildPhrase() is given just the index, so the new text has to be stored before
                // it is called.
                e->phrases().setPhraseText (i, text);
                e->rebuildPhrase (i);
            }
            updatePlayButtons();
            notify();
        };
        row.onPlay = [this, i] {
            auto* e = liveEngine();
            // A row without text plays nothing and leaves the selection as it was. Otherwise the
            // phrase is selected and refreshed before its preview is requested.
            if (e == nullptr || e->phrases().getPhraseText (i).isEmpty())
                return;
            e->setSelectedPhrase (i);
            e->refreshPhrase (i);
            e->requestPreview (i, true, previewVelocity);
            highlightPhraseRow (i);
        };
        // The engine takes a row's three values together; each slider hands on its row's.
        const auto rowValues = [this] (RobotEngine& e, int r, float)
        {
            const auto& shown = rows[(size_t) r];
            e.setRowValues (r, (float) shown.pitch.getValue(), (float) shown.volume.getValue(), (float) shown.pan.getValue());
        };
        for (auto* s : {&row.pitch, &row.volume, &row.pan})
            bindRowKnob (*s, i, rowValues);
        // The rows start on consecutive notes, 60 for the first to 67 for the eighth, until an
        // engine's state replaces them.
        row.setTriggerNote (juce::jmin (60 + i, 127));
        row.onTriggerNoteChanged = [this, i] (int note) {
            if (auto* e = liveEngine())
                e->setRowNote (i, note);
            notify();
        };
        row.usedNotesProvider = [this, i] { return otherRowTriggerNotes (i); };
        listContent.addAndMakeVisible (row);
    }
    addAndMakeVisible (waveform);
    addAndMakeVisible (syllables);
    addChildComponent (spinner);
    notice.setFont (juce::Font (11.0f));
    notice.setColour (juce::Label::textColourId, juce::Colour (255, 180, 138));
    notice.setJustificationType (juce::Justification::centred);
    addChildComponent (notice);

    // Comes before the spinner's visibility is decided, because a failed start clears
    // phonemeThreadStarted. The loaded flag is read afterwards as well, so a panel opened after
    // the load has its buttons ready without waiting for a tick.
    startPhonemeLoading();
    phonemesReady = cmuDictionary().loaded.load();
    updatePlayButtons();
    spinner.setVisible (!phonemesReady && phonemeThreadStarted);

    setupKnob (pitch, pitchLabel, "Pitch", "Pitch", 40, 300, 80, 120, "pitch", "instrument/robot/pitch");
    setupKnob (formant, formantLabel, "Formant Shift", "Formant", 0.5, 1.6, 1.0, 0, {}, "instrument/robot/formant");
    setupKnob (speed, speedLabel, "Playback Speed", "Speed", 0.25, 4, 1.0, 1.0, {}, "instrument/robot/speed");
    setupKnob (reverb, reverbLabel, "Reverb", "Reverb", 0, 1, 0.3, 0, "reverb", "instrument/robot/reverb");
    setupKnob (delay, delayLabel, "Metallic Delay", "Metallic", 0, 1, 0, 0, "delay", "instrument/robot/delay");
    // Turns a pointer to one VoiceValues field into a setter for bindEngineKnob(). The engine
    // takes the values as a whole, so the setter reads the current set, replaces its own field and
    // writes all of them back; turning Reverb thus leaves pitch and speed as they are.
    const auto voice = [] (float RobotEngine::VoiceValues::* field)
    {
        return [field] (RobotEngine& e, float value)
        {
            auto v = e.getVoiceValues();
            v.*field = value;
            e.setVoiceValues (v);
        };
    };
    bindEngineKnob (pitch, voice (&RobotEngine::VoiceValues::pitch));
    bindEngineKnob (formant, voice (&RobotEngine::VoiceValues::formantShift));
    bindEngineKnob (speed, voice (&RobotEngine::VoiceValues::speed));
    bindEngineKnob (reverb, voice (&RobotEngine::VoiceValues::reverb));
    bindEngineKnob (delay, voice (&RobotEngine::VoiceValues::delay));

    PanelControls::setupOutputFader (output, -3.0980392, juce::translate ("Output level of the instrument."));
    output.getSlider().parameterId = "volume";
    output.getSlider().setControllerTargetId ("instrument/robot/volume");
    // The same read, change and write back as the voice knobs, written out here because the fader
    // has its own callback types and does not go through bindEngineKnob().
    output.onValueChange = [this] (float) {
        if (auto* e = liveEngine(); e != nullptr && !refreshing)
        {
            auto v = e->getVoiceValues();
            v.volumeDb = (float) output.getSlider().getValue();
            e->setVoiceValues (v);
        }
        if (!refreshing)
            notify();
    };
    // The fader reports start and end through one callback; this maps them onto the same two flags
    // that bindDrag() uses for sliders.
    output.onGesture = [this] (bool starting)
    {
        if (starting)
        {
            isDragging = true;
            hasPendingChange = false;
        }
        else
            dragEnded();
    };
    addAndMakeVisible (output);

    // The knobs' own captions are set with their knobs.
    for (auto* l : {&pitchLabel, &formantLabel, &speedLabel, &reverbLabel, &delayLabel})
        styleCaption (*this, *l, l->getText());
    styleCaption (*this, volLabel, juce::translate ("Vol"));
    const std::pair<juce::Label*, const char*> titles[] = {{&voiceTitle, "VOICE"}, {&fxTitle, "FX"}};
    for (const auto& [label, text] : titles)
    {
        label->setText (juce::translate (text), juce::dontSendNotification);
        label->setFont (juce::Font (9.0f, juce::Font::bold));
        label->setColour (juce::Label::textColourId, juce::Colour (0xff555558));
        label->setJustificationType (juce::Justification::centred);
        addAndMakeVisible (*label);
    }
    const std::pair<juce::Label*, const char*> headers[] = {
        {&noteHeader, "NOTE"}, {&pitchHeader, "PIT"}, {&volHeader, "VOL"}, {&panHeader, "PAN"}};
    for (const auto& [label, text] : headers)
    {
        label->setText (juce::translate (text), juce::dontSendNotification);
        label->setFont (juce::Font (9.0f));
        label->setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.5f));
        label->setJustificationType (juce::Justification::centred);
        // As wide as the slider under it: the label's usual inner margins would leave "VOL" no room.
        label->setBorderSize ({});
        label->setMinimumHorizontalScale (0.7f);
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*label);
    }
    // This look-and-feel is shared and not owned by the panel; the destructor detaches it again.
    wholeSentence.setLookAndFeel (&Virodad::ThemedDialog::getLookAndFeel());
    wholeSentence.setButtonText (juce::translate ("Sing whole sentence"));
    wholeSentence.setTooltip (juce::translate ("One MIDI note speaks a whole sentence. Each row's trigger note selects it."));
    wholeSentence.onClick = [this] {
        const bool on = wholeSentence.getToggleState();
        if (auto* e = liveEngine())
            e->setWholeSentence (on);
        applyWholeSentenceMode (on);
        notify();
    };
    addAndMakeVisible (wholeSentence);
    // Matches the button's initial off state, so the note buttons are disabled until an engine's
    // state or a click turns the mode on.
    applyWholeSentenceMode (false);

    presetBar.getCurrentState = [this]
    {
        auto* e = liveEngine();
        return e != nullptr ? RobotPresetState::capturePresetState (e->getState()) : juce::var();
    };
    // Loads a preset by way of the engine: the preset is merged with the engine's current state,
    // the result is set, and the controls are then refreshed from what the engine holds. The
    // refresh itself reports nothing, so the notify() at the end is the report for the whole load.
    presetBar.onLoadState = [this] (const juce::var& preset)
    {
        auto* e = liveEngine();
        if (e == nullptr || !preset.isObject())
            return;
        auto merged = RobotPresetState::merge (e->getState(), preset);
        // The name goes into the state before it is set, because refreshFromProcessor() reads
        // presetName back from the engine to choose the bar's selection.
        if (auto* o = merged.getDynamicObject())
            o->setProperty ("presetName", presetBar.getSelectedPresetName());
        e->setState (merged);
        refreshFromProcessor();
        notify();
    };
    Virodad::installFactoryPresets ("robot", {RobotPresetState::factoryPresets()});
    presetBar.selectInitWhenEmpty = false; // the panel loads "Init" itself, once
    addAndMakeVisible (presetBar);
    // Runs after both preset callbacks are assigned and the factory presets installed, since a
    // load depends on them.
    presetBar.loadSelectedPreset();
    // Setting the size triggers resized(), which lays out the children, so it waits until they
    // have been set up. The clock starts last for the same reason.
    setSize (panelWidth, 300);
    startTimerHz (25);
}

RobotPanel::~RobotPanel()
{
    // An unfinished drag is reported while the controls still exist. The button then lets go of
    // the shared look-and-feel before it is destroyed.
    finishCutOffDrag();
    stopTimer();
    wholeSentence.setLookAndFeel (nullptr);
}

void RobotPanel::startPhonemeLoading()
{
    auto& dictionary = cmuDictionary();
    bool expected = false;
    // The exchange lets one caller through: of two panels opened together, the second finds
    // loading already true and returns. Both then learn of the finished load by polling the loaded
    // flag in onEngineTick().
    if (dictionary.loaded.load() || !dictionary.loading.compare_exchange_strong (expected, true))
        return;
    // std::thread throws std::system_error when the system cannot provide a thread. Lowering
    // loading again is what allows a later panel to retry; left up, it would block further
    // attempts.
    try
    {
        phonemeThreadStarter()();
    }
    catch (const std::system_error&)
    {
        // No thread: the panel stays usable, speaking nothing until a later panel manages to load.
        dictionary.loading.store (false);
        phonemeThreadStarted = false;
        notice.setText (juce::translate ("Phonemes are unavailable: the robot cannot speak."), juce::dontSendNotification);
        notice.setVisible (true);
    }
}

// Must run before styleCaption() in the constructor, which reads the caption text back from the
// label set here.
void RobotPanel::setupKnob (MappedKnob& knob, juce::Label& label, const juce::String& name, const juce::String& caption,
                            double minimum, double maximum, double defaultValue, double midPoint,
                            const juce::String& parameterId, const juce::String& controllerId)
{
    PanelControls::setupRotaryKnob (knob, name, minimum, maximum, defaultValue);
    knob.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0xff333336));
    knob.setPaintingIsUnclipped (true);
    // midPoint is the value at half travel. Pitch runs from 40 to 300 with 120 in the middle,
    // where a linear knob would show 170, so the low range gets finer control. Zero leaves the
    // knob linear.
    if (midPoint > 0.0)
        knob.setSkewFactorFromMidPoint (midPoint);
    knob.parameterId = parameterId;
    knob.setControllerTargetId (controllerId);
    addAndMakeVisible (knob);
    label.setText (juce::translate (caption), juce::dontSendNotification);
}

// Installs the path from a knob to the engine. The engine is looked up on each change rather than
// captured, so the binding survives a change of engine, and with none bound the knob still moves
// and notifies. While refreshing is set, neither the setter nor notify() runs.
void RobotPanel::bindEngineKnob (juce::Slider& knob, std::function<void (RobotEngine&, float)> setter)
{
    knob.onValueChange = [this, &knob, setter = std::move (setter)] {
        if (auto* e = liveEngine(); e != nullptr && !refreshing)
            setter (*e, (float) knob.getValue());
        if (!refreshing)
            notify();
    };
    bindDrag (knob);
}

// Like bindEngineKnob(), but passes the row on, with a range check because setters use it as an
// index into the rows.
void RobotPanel::bindRowKnob (juce::Slider& slider, int row, std::function<void (RobotEngine&, int, float)> setter)
{
    slider.onValueChange = [this, &slider, row, setter = std::move (setter)] {
        if (auto* e = liveEngine(); e != nullptr && !refreshing && row >= 0 && row < 8)
            setter (*e, row, (float) slider.getValue());
        if (!refreshing)
            notify();
    };
    bindDrag (slider);
}

// Clearing hasPendingChange at the start means that pressing and releasing a slider without moving
// it reports nothing.
void RobotPanel::bindDrag (juce::Slider& slider)
{
    slider.onDragStart = [this] {
        isDragging = true;
        hasPendingChange = false;
    };
    slider.onDragEnd = [this] { dragEnded(); };
}

// Merges the reports made during a drag into one. A drag that passes through 30 values writes 30
// times to the engine but ends in a single notifyParametersChanged() from dragEnded().
void RobotPanel::notify()
{
    if (isDragging)
        hasPendingChange = true;
    else
        notifyParametersChanged();
}

// May be called twice for the same drag: the second call finds nothing pending and returns. Both
// flags are lowered before the report goes out, so a notify() that the report sets off is passed
// on directly instead of being held back.
void RobotPanel::dragEnded()
{
    isDragging = false;
    if (!hasPendingChange)
        return;
    hasPendingChange = false;
    notifyParametersChanged();
}

void RobotPanel::finishCutOffDrag()
{
    // The drag's end will never come: report what the engine already plays.
    if (isDragging)
        dragEnded();
}

// Sends a held-back report now, so that a drag begun with one engine is not carried over to the
// next.
void RobotPanel::engineAboutToChange()
{
    finishCutOffDrag();
}

// Called with null when no engine is bound; the rows then lose their note source. With an engine,
// the controls are refreshed first and the preset bar is shown the state's name afterwards, with
// "Init" standing in for an unnamed state.
void RobotPanel::onEngineBound (RobotEngine* engine)
{
    for (int i = 0; i < 8; ++i)
    {
        auto& row = rows[(size_t) i];
        if (engine != nullptr)
            // An open picker may outlive the panel: the source holds the engine's ref, not the panel.
            row.midiNoteSource = [ref = makeInstrumentEngineRef (engine)] (std::function<void (int, float)> callback) {
                // The reference is resolved on each call, so once the engine is gone the source
                // simply delivers nothing.
                auto* e = ref.get();
                if (e == nullptr)
                    return;
                RobotEngine::NoteEvent event;
                // Empties the queue on each call, so several notes played between two polls are
                // all handed on.
                while (e->popNoteEvent (event))
                    callback (event.note, event.velocity);
            };
        else
            row.midiNoteSource = nullptr;
    }
    refreshFromProcessor();
    if (engine != nullptr)
    {
        const auto name = engine->getState().getProperty ("presetName", {}).toString();
        presetBar.showPresetForState (name.isEmpty() ? juce::String ("Init") : name);
    }
}

// Selects "Init" at most once per panel, and leaves a state that already carries a preset name
// alone. Without an engine the flag stays down, so a later call can still do it.
void RobotPanel::loadInitPresetIfUnnamed()
{
    auto* e = liveEngine();
    if (e == nullptr || initPresetApplied || e->getState().getProperty ("presetName", {}).toString().isNotEmpty())
        return;
    // Raised before the selection, so a call made while the preset is loading stops at the test
    // above.
    initPresetApplied = true;
    presetBar.selectPresetByName ("Init");
}

// Copies the engine's state into the controls. Until refreshing is lowered at the end, value
// callbacks neither write to the engine nor notify; without that, showing a state would write it
// back control by control and report it as an edit.
void RobotPanel::refreshFromProcessor()
{
    auto* e = liveEngine();
    if (e == nullptr)
        return;
    refreshing = true;
    const auto v = e->getVoiceValues();
    PanelControls::showEngineValue (pitch, v.pitch);
    PanelControls::showEngineValue (formant, v.formantShift);
    PanelControls::showEngineValue (speed, v.speed);
    PanelControls::showEngineValue (reverb, v.reverb);
    PanelControls::showEngineValue (delay, v.delay);
    PanelControls::showFaderDb (output, v.volumeDb);
    const auto state = e->getState();
    for (int i = 0; i < 8; ++i)
    {
        auto& row = rows[(size_t) i];
        // Row values are stored under numbered keys: row 3 reads phrasePitch3, phraseVol3,
        // phrasePan3 and phraseNote3. A missing key falls back to pitch 0, volume 1, pan 0 and
        // note 60 plus the row, here 63.
        const juce::String n (i);
        row.text = e->phrases().getPhraseText (i);
        row.pitch.setValue ((double) state.getProperty ("phrasePitch" + n, 0.0), juce::dontSendNotification);
        row.volume.setValue ((double) state.getProperty ("phraseVol" + n, 1.0), juce::dontSendNotification);
        row.pan.setValue ((double) state.getProperty ("phrasePan" + n, 0.0), juce::dontSendNotification);
        row.setTriggerNote ((int) state.getProperty ("phraseNote" + n, 60 + i));
        row.repaint();
    }
    const bool whole = (bool) state.getProperty ("wholeSentence", false);
    wholeSentence.setToggleState (whole, juce::dontSendNotification);
    applyWholeSentenceMode (whole);
    // Has to follow the loop above, because the buttons are enabled by each row's text.
    updatePlayButtons();
    const int selected = e->getSelectedPhrase();
    highlightPhraseRow (selected);
    // Scrolls just far enough to show the selected row. If rows were 20 high in a view of 100 at
    // position 0, row 6 would span 120 to 140 and move the view to 40. A view without height has
    // not been laid out yet and is left alone.
    if (selected >= 0 && selected < 8 && list.getViewHeight() > 0)
    {
        const int top = rowHeight * selected, viewTop = list.getViewPositionY();
        if (top < viewTop)
            list.setViewPosition (0, top);
        else if (top + rowHeight > viewTop + list.getViewHeight())
            list.setViewPosition (0, top + rowHeight - list.getViewHeight());
    }
    // Remembered so that the next tick does not take this selection for a new one.
    lastHighlightedRow = selected;
    presetBar.syncSelectionToState (state.getProperty ("presetName", {}).toString());
    refreshing = false;
}

void RobotPanel::onEngineTick (RobotEngine& engine)
{
    // A control that lost the mouse never sees its drag end.
    if (isDragging && juce::Desktop::getInstance().getNumDraggingMouseSources() == 0)
        finishCutOffDrag();
    engine.collectRetired();
    const auto v = engine.getVoiceValues();
    const auto now = juce::Time::getMillisecondCounter();
    // Watches pitch, formant and speed whatever moved them; reverb, delay and volume do not lead
    // to a new render. Each change restarts the wait, so if the last one is seen at 1000 ms, the
    // refresh comes on the first tick at or after 1250 ms, not at every step of a knob.
    if (v.pitch != lastPitch || v.formantShift != lastFormant || v.speed != lastSpeed)
    {
        lastPitch = v.pitch;
        lastFormant = v.formantShift;
        lastSpeed = v.speed;
        lastVoiceChangeMs = now;
        voiceRenderPending = true;
    }
    else if (voiceRenderPending && now - lastVoiceChangeMs >= 250)
    {
        // 250 ms after the voice stopped moving: the selected phrase sounds as it is set.
        voiceRenderPending = false;
        engine.refreshPhrase (engine.getSelectedPhrase());
    }
    const bool loaded = cmuDictionary().loaded.load();
    // Acts only on the change of the flag, which is how the play buttons wake up when the
    // background load finishes.
    if (loaded != phonemesReady)
    {
        phonemesReady = loaded;
        updatePlayButtons();
    }
    spinner.setVisible (!loaded && phonemeThreadStarted);
    if (!isMuted() && !waveform.isDimmed())
    {
        WaveformDisplayRing::Samples copy;
        int position = 0;
        if (engine.readWaveform (copy, position))
        {
            // A moved write position is enough to repaint, and the samples are compared only when
            // it is the same. An unchanged ring therefore costs no repaint.
            bool changed = position != waveform.writePosition;
            for (size_t i = 0; i < waveform.samples.size() && !changed; ++i)
                changed = copy[i] != waveform.samples[i];
            if (changed)
            {
                std::copy (copy.begin(), copy.end(), waveform.samples.begin());
                waveform.writePosition = position;
                waveform.repaint();
            }
        }
    }
    // Follows selections made in the engine itself and not by a click in the list. The row is
    // highlighted, but the list is not scrolled to it.
    if (engine.getSelectedPhrase() != lastHighlightedRow)
    {
        lastHighlightedRow = engine.getSelectedPhrase();
        highlightPhraseRow (lastHighlightedRow);
    }
    updateSyllableDisplay (engine, loaded);
    Virodad::syncMappedKnobsFromProcessor (*this, &engine);
}

// Feeds the syllable line from one of two caches, since this runs on each tick and splitting text
// every time would be wasteful. Before the dictionary is loaded it shows syllables guessed from
// spelling, the first one lit, with "..." as the caption; afterwards it shows the spoken syllables
// and follows the phrase's counter.
void RobotPanel::updateSyllableDisplay (RobotEngine& engine, bool loaded)
{
    const int selected = engine.getSelectedPhrase();
    if (selected < 0 || selected > 7)
        return;
    int pos = engine.phrases().syllableCounter[(size_t) selected].load();
    const auto text = engine.phrases().getPhraseText (selected);
    if (!loaded)
    {
        // The separate flag is needed because an empty phrase would equal the initial empty cache
        // text and never fill the cache.
        if (!plainCacheValid || text != plainCacheText)
        {
            plainSyllables = spellingSyllables (text);
            if (plainSyllables.isEmpty())
                plainSyllables.add (text);
            plainCacheText = text;
            plainCacheValid = true;
        }
        syllables.setSyllables (plainSyllables, 0, "...");
        return;
    }
    // Rebuilt when the selection or its text changes, or when nothing has been cached yet.
    if (selected != cachedPhraseIndex || text != cachedPhraseText || cachedSyllables.isEmpty())
    {
        cachedSyllables.clear();
        if (auto cache = engine.getPhraseCache (selected))
            for (const auto& s : cache->syllableTexts)
                cachedSyllables.add (s);
        // Not rendered yet: the syllables the render will speak, from the same layout.
        if (cachedSyllables.isEmpty())
            for (const auto& s : buildSpeechLayout (text, 1.0f).syllables)
                cachedSyllables.add (s.text);
        // Keeps at least one entry, if need be an empty one for an empty phrase. Otherwise the
        // emptiness test above would rebuild the cache on every tick.
        if (cachedSyllables.isEmpty())
            cachedSyllables.add (text);
        cachedWordPhonemes = phonemeWordsForDisplay (text);
        cachedPhraseIndex = selected;
        cachedPhraseText = text;
    }
    // Wraps the counter in both directions: with 4 syllables, 9 becomes 1 and -1 becomes 3.
    pos = cachedSyllables.isEmpty() ? 0 : ((pos % cachedSyllables.size()) + cachedSyllables.size()) % cachedSyllables.size();
    const auto caption = cachedWordPhonemes.isEmpty() ? juce::String() : cachedWordPhonemes[pos % cachedWordPhonemes.size()];
    syllables.setSyllables (cachedSyllables, pos, caption);
}

// Repaints only rows whose state flips. An index outside 0 to 7 matches no row and so clears the
// highlight.
void RobotPanel::highlightPhraseRow (int index)
{
    for (int k = 0; k < 8; ++k)
    {
        auto& row = rows[(size_t) k];
        if (row.selected != (k == index))
        {
            row.selected = k == index;
            row.repaint();
        }
    }
}

// Trigger notes matter only in whole-sentence mode, so outside it the note buttons are disabled
// and their heading is dimmed.
void RobotPanel::applyWholeSentenceMode (bool on)
{
    for (auto& row : rows)
        row.noteButton.setEnabled (on);
    noteHeader.setAlpha (on ? 1.0f : 0.4f);
}

// A row can be played once the dictionary is loaded and it has text, so this must be called again
// after either one changes.
void RobotPanel::updatePlayButtons()
{
    for (auto& row : rows)
    {
        row.playButton.setEnabled (phonemesReady && row.text.isNotEmpty());
        row.playButton.repaint();
    }
}

// Lists the notes taken by the other rows for the picker of this one; a negative note counts as
// none and is left out. With the starting notes, row 0 gets 61 to 67.
std::vector<int> RobotPanel::otherRowTriggerNotes (int row) const
{
    std::vector<int> notes;
    for (int k = 0; k < 8; ++k)
        if (k != row && rows[(size_t) k].triggerNote >= 0)
            notes.push_back (rows[(size_t) k].triggerNote);
    return notes;
}

void RobotPanel::paint (juce::Graphics& g)
{
    Virodad::fillThemedPanel (g, getLocalBounds().toFloat().reduced (0.5f), 4.0f);
    const int W = getWidth(), H = getHeight();
    g.setColour (ThemePalette::instance().border.divider.withAlpha (0.1f));
    // These lines repeat the arithmetic of resized() and must change with it. The list takes 68
    // percent of the width less 20, and 3 more is the middle of the 6 pixel gap beside it. The 37
    // at the top is the preset bar, gap and header: 22 + 4 + 11.
    const float x = (float) (W - 20) * 68.0f / 100.0f + 3.0f;
    g.drawLine (x, 37.0f, x, (float) H - 55.0f);
    g.drawLine (0.0f, (float) H - 52.0f, (float) W - 20.0f, (float) H - 52.0f);
    // The border between the voice and effect knobs, 156 pixels after the first knob cell begins.
    // At a width of 400 the cells begin at 120, so the line stands at 276, which is 400 - 124.
    const float divide = W < 281 ? 156.0f : (float) W - 124.0f;
    g.drawLine (divide, (float) H - 50.0f, divide, (float) H);
}

// Cuts the panel into slices from the outside in; each removeFrom call shrinks area, so the order
// of the calls decides the layout.
void RobotPanel::resized()
{
    auto area = getLocalBounds();
    presetBar.setBounds (area.removeFromTop (22));
    area.removeFromTop (4);
    auto column = area.removeFromRight (14);
    output.setBounds (column.withHeight (juce::jmax (0, column.getHeight() - 14)));
    // "Vol" is wider than the fader: it ends at the panel's edge.
    volLabel.setBounds (getWidth() - 24, column.getBottom() - 14, 24, 14);
    area.removeFromRight (6);
    const int W = getWidth();
    auto strip = area.removeFromBottom (52);
    area.removeFromBottom (3);
    auto header = area.removeFromTop (11);
    const int listWidth = area.getWidth() * 68 / 100;
    auto listArea = area.removeFromLeft (listWidth);
    list.setBounds (listArea);
    area.removeFromLeft (6);
    const auto wave = area.removeFromTop (area.getHeight() * 65 / 100);
    waveform.setBounds (wave);
    spinner.setBounds (wave);
    notice.setBounds (wave);
    area.removeFromTop (4);
    syllables.setBounds (area);
    // Needs the list's bounds set above, because the visible width depends on them.
    listContent.setSize (juce::jmax (0, list.getMaximumVisibleWidth()), rowHeight * 8);
    for (int i = 0; i < 8; ++i)
        rows[(size_t) i].setBounds (0, rowHeight * i, listContent.getWidth(), rowHeight);
    // The headings take their positions from the first row's controls, so the rows must be laid
    // out before this. Adding the list's x turns row coordinates into panel coordinates.
    const auto& first = rows[0];
    const std::pair<juce::Label*, const juce::Component*> heads[] = {
        {&noteHeader, &first.noteButton}, {&pitchHeader, &first.pitch}, {&volHeader, &first.volume}, {&panHeader, &first.pan}};
    for (const auto& [label, control] : heads)
        label->setBounds (list.getX() + control->getX(), header.getY(), control->getWidth(), header.getHeight());

    const int stripWidth = W - 20;
    // Width left of the knobs for the sentence button. At a panel width of 400 the strip is 380
    // wide and B is 120, which leaves 260 for five knobs of 52. Below 281 the knobs take the whole
    // strip and the button shrinks to nothing.
    const int B = W < 281 ? 0 : juce::jmin (stripWidth, W - 280);
    wholeSentence.setBounds (strip.getX() + 2, strip.getBottom() - 25, juce::jmax (0, B - 10), 16);
    int x = strip.getX() + B;
    int rest = juce::jmax (0, stripWidth - B);
    // The knob cells end at the strip's foot, the titles just above them.
    const int cellY = strip.getBottom() - 42, titleY = cellY - 10;
    // Three cells of 52 belong to the voice title; the FX title spans what remains.
    const int voiceWidth = juce::jmin (rest, 156);
    voiceTitle.setBounds (x, titleY, voiceWidth, 10);
    fxTitle.setBounds (x + voiceWidth, titleY, juce::jmax (0, rest - voiceWidth), 10);
    const std::pair<MappedKnob*, juce::Label*> cells[] = {
        {&pitch, &pitchLabel}, {&formant, &formantLabel}, {&speed, &speedLabel}, {&reverb, &reverbLabel}, {&delay, &delayLabel}};
    for (int i = 0; i < 5; ++i)
    {
        // The first four cells take up to 52 each and the last gets the remainder. In a strip of
        // 200 the widths are 52, 52, 52, 44 and 0, so the cells are cut short rather than running
        // under the fader.
        const int w = i < 4 ? juce::jmin (rest, 52) : rest;
        MappedControlHelpers::layoutLabelledControlCentred ({x, cellY, w, 42}, *cells[i].first, *cells[i].second, 30, 12, 0);
        x += w;
        rest = juce::jmax (0, rest - w);
    }
}
