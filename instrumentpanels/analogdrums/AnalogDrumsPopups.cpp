// The drum panel's pop-ups: master and voice EQ call-outs, the voice output
// menu and the modulation-matrix call-out. Each callback holds a weak
// reference to the panel and the engine it was opened for, and does nothing
// once the panel is gone or bound to anything else.

#include "instrumentpanels/analogdrums/AnalogDrumsPanel.h"

#include "widgets/InstrumentEQPopup.h"

#include <algorithm>

namespace
{
// Kinds other than high-pass and low-pass are peaks, both ways.
int popupKind (int type) { return type == 0 || type == 2 ? type : 1; }

// The pop-up's band count drives the loop, so the settings must hold at least that many bands.
InstrumentEQPopup::Bands bandsOf (const InstrumentEqSettings& settings)
{
    InstrumentEQPopup::Bands bands;
    for (size_t i = 0; i < bands.size(); ++i)
        bands[i] = {popupKind (settings.bands[i].type), settings.bands[i].frequency, settings.bands[i].gain,
                    settings.bands[i].q};
    return bands;
}

// The way back from bandsOf. Settings bands past the pop-up's count, if there are any, keep their
// default values.
InstrumentEqSettings settingsOf (const InstrumentEQPopup::Bands& bands)
{
    InstrumentEqSettings settings;
    for (size_t i = 0; i < bands.size(); ++i)
        settings.bands[i] = {popupKind (bands[i].kind), bands[i].frequency, bands[i].gain, bands[i].q};
    return settings;
}

// Guards the engine's per-voice calls and the panel's strips array, which has the same length.
bool validVoice (int voice) { return voice >= 0 && voice < AnalogDrumsEngine::strips; }
} // namespace

// Both null checks matter: a panel without an engine and a reference whose engine has died would
// otherwise compare equal as two nulls.
bool AnalogDrumsPanel::stillEditing (const juce::WeakReference<AnalogDrumsPanel>& panel,
                                     const InstrumentEngineRef<AnalogDrumsEngine>& engine)
{
    auto* p = panel.get();
    auto* e = engine.get();
    return p != nullptr && e != nullptr && p->liveEngine() == e;
}

// Drops entries whose box has already been deleted, so the list does not grow with each pop-up
// opened. The engine recorded is the one bound now, so this has to be called right after
// launching, before any rebinding.
void AnalogDrumsPanel::trackCallOut (juce::CallOutBox& box)
{
    openCallOuts.erase (std::remove_if (openCallOuts.begin(), openCallOuts.end(),
                                        [] (const TrackedCallOut& t) { return t.box == nullptr; }),
                        openCallOuts.end());
    openCallOuts.push_back ({&box, makeInstrumentEngineRef (liveEngine())});
}

// With null every open box is dismissed. An entry whose engine has died yields null, never matches
// keepFor, and is dismissed too. JUCE deletes a dismissed box later, from the message loop, so its
// content can still call back for a moment; stillEditing is what turns those calls away.
void AnalogDrumsPanel::closeCallOuts (const AnalogDrumsEngine* keepFor)
{
    std::vector<TrackedCallOut> kept;
    for (auto& t : openCallOuts)
    {
        if (t.box == nullptr)
            continue;
        if (keepFor != nullptr && t.engine.get() == keepFor)
            kept.push_back (t);
        else
            t.box->dismiss();
    }
    openCallOuts = std::move (kept);
}

// Has to run while the panel is still bound to the editor's engine. Afterwards the editor's
// canEdit check fails, and its pending change would be dropped without a report.
void AnalogDrumsPanel::finishEditorDrag()
{
    if (auto* editor = performanceEditor.get())
        editor->finishDrag();
}

void AnalogDrumsPanel::showMasterEqPopup()
{
    auto* e = liveEngine();
    if (e == nullptr)
        return;
    InstrumentEqSettings settings;
    // Gives each band a defined flat peak before the engine is asked to fill the settings in. If
    // getMasterEq returns false, no pop-up opens.
    for (auto& band : settings.bands)
        band = {1, 1000.0f, 0.0f, 0.707f};
    if (!e->getMasterEq (settings))
        return;
    auto popup = std::make_unique<InstrumentEQPopup>();
    popup->setBands (bandsOf (settings));
    // The pop-up owns this callback, so it holds itself weakly. The weak reference must be taken
    // before popup is moved into the call-out below, because popup is null from then on.
    popup->onChange = [self = juce::WeakReference<AnalogDrumsPanel> (this), engineRef = makeInstrumentEngineRef (e),
                       weak = juce::WeakReference<InstrumentEQPopup> (popup.get())]
    {
        if (weak == nullptr || !stillEditing (self, engineRef))
            return;
        // All bands are written on each change, not just the one that moved.
        engineRef.get()->setMasterEq (settingsOf (weak->getBands()));
        self->notifyParametersChanged();
    };
    // The call-out box takes ownership of the pop-up and deletes itself when closed; the panel
    // keeps no more than a safe pointer to it.
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (popup), masterEqButton.getScreenBounds(), nullptr);
    box.setLookAndFeel (&InstrumentEQPopup::getCallOutLookAndFeel());
    trackCallOut (box);
}

// The anchor is passed on as the call-out's target area with no parent component, so it must be in
// screen coordinates.
void AnalogDrumsPanel::showVoiceEqPopup (int voice, juce::Rectangle<int> anchor)
{
    auto* e = liveEngine();
    if (e == nullptr || !validVoice (voice))
        return;
    auto popup = std::make_unique<InstrumentEQPopup>();
    popup->setBands (bandsOf (eqSettingsOf (e->getVoiceEq (voice))));
    popup->onChange = [self = juce::WeakReference<AnalogDrumsPanel> (this), engineRef = makeInstrumentEngineRef (e),
                       weak = juce::WeakReference<InstrumentEQPopup> (popup.get()), voice]
    {
        if (weak == nullptr || !stillEditing (self, engineRef))
            return;
        auto* engine = engineRef.get();
        // Starts from the engine's present values rather than those seen on opening, so whatever
        // setEqFrom leaves alone keeps its latest setting.
        auto mix = engine->getVoiceEq (voice);
        setEqFrom (mix, settingsOf (weak->getBands()));
        engine->setVoiceEq (voice, mix);
        self->notifyParametersChanged();
    };
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (popup), anchor, nullptr);
    box.setLookAndFeel (&InstrumentEQPopup::getCallOutLookAndFeel());
    trackCallOut (box);
}

void AnalogDrumsPanel::showPerformanceEditor()
{
    auto* e = liveEngine();
    if (e == nullptr)
        return;
    juce::WeakReference<AnalogDrumsPanel> self (this);
    auto engineRef = makeInstrumentEngineRef (e);
    // The first callback ties editing to this very engine. The second needs the panel alone, since
    // the editor runs the first check before it reports.
    auto editor = std::make_unique<AnalogDrumsPerformanceEditor> (
        e, [self, engineRef] { return stillEditing (self, engineRef); },
        [self] {
            if (auto* panel = self.get())
                panel->notifyParametersChanged();
        });
    // Must come before the move below, which empties editor. The reference is weak, so it turns
    // null when the call-out deletes the editor.
    performanceEditor = editor.get();
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (editor), modMatrixButton.getScreenBounds(), nullptr);
    box.setLookAndFeel (&InstrumentEQPopup::getCallOutLookAndFeel());
    trackCallOut (box);
}

// Target -1 stands for the instrument's own output and 0 for the master, as in
// targetForMenuResult. With no engine or a bad voice the answer is false, so the menu shows no
// ticks.
bool AnalogDrumsPanel::isVoiceRoutedTo (int voice, juce::int64 target) const
{
    auto* e = liveEngine();
    if (e == nullptr || !validVoice (voice))
        return false;
    const auto targets = e->getVoiceOutputTargets (voice);
    return std::find (targets.begin(), targets.end(), target) != targets.end();
}

void AnalogDrumsPanel::toggleVoiceOutputTarget (int voice, juce::int64 target)
{
    auto* e = liveEngine();
    if (e == nullptr || !validVoice (voice))
        return;
    // A voice can have several targets at once. From {-1}, toggling 5 gives {-1, 5}, and toggling
    // -1 after that leaves {5}.
    auto targets = e->getVoiceOutputTargets (voice);
    if (const auto it = std::find (targets.begin(), targets.end(), target); it != targets.end())
        targets.erase (it);
    else
        targets.push_back (target);
    // An emptied list comes back as the instrument's own output: a voice always sounds somewhere.
    e->setVoiceOutputTargets (voice, targets);
    notifyParametersChanged();
}

// Item ids encode list positions: the third bus track is 200 + 2 = 202 and the first audio output
// is 400. targetForMenuResult undoes this, so both must use the same bases and the same list
// order. Ticks show the routing at the moment the menu is built.
juce::PopupMenu AnalogDrumsPanel::makeVoiceOutputMenu (int voice) const
{
    juce::PopupMenu menu;
    menu.addItem (instrumentOutputItem, "Instrument Output", true, isVoiceRoutedTo (voice, -1));
    menu.addItem (masterItem, "Master", true, isVoiceRoutedTo (voice, 0));
    const std::tuple<const std::vector<OutputTargetChoice>*, const char*, int> blocks[] = {
        {&busTrackTargets, "Send to Bus Track", busTrackItemBase},
        {&audioInterfaceTargets, "Send to Audio Interface", audioInterfaceItemBase}};
    for (auto [list, header, base] : blocks)
    {
        // An empty list adds neither a separator nor a header.
        if (list->empty())
            continue;
        menu.addSeparator();
        menu.addSectionHeader (header);
        for (size_t i = 0; i < list->size(); ++i)
            menu.addItem (base + (int) i, (*list)[i].name, true, isVoiceRoutedTo (voice, (*list)[i].id));
    }
    return menu;
}

// Turns an item id back into a target. With two bus tracks, 201 gives the id of the second, while
// 203 is past the end and gives no target. Ids from 102 to 199 belong to no block and give none
// either.
std::optional<juce::int64> AnalogDrumsPanel::targetForMenuResult (int result, const std::vector<OutputTargetChoice>& busTracks,
                                                                  const std::vector<OutputTargetChoice>& audioOutputs)
{
    if (result == instrumentOutputItem)
        return -1;
    if (result == masterItem)
        return 0;
    auto pick = [result] (const std::vector<OutputTargetChoice>& list, int base) -> std::optional<juce::int64> {
        const int index = result - base;
        if (index < 0 || index >= (int) list.size())
            return std::nullopt;
        return list[(size_t) index].id;
    };
    if (result >= busTrackItemBase && result < audioInterfaceItemBase)
        return pick (busTracks, busTrackItemBase);
    if (result >= audioInterfaceItemBase)
        return pick (audioOutputs, audioInterfaceItemBase);
    return std::nullopt;
}

// The two lists are copied, so the context stays valid without the panel. With no live engine the
// stored reference is empty, and applyOutputMenuResult then does nothing.
AnalogDrumsPanel::OutputMenuContext AnalogDrumsPanel::makeOutputMenuContext (int voice)
{
    return {this, makeInstrumentEngineRef (liveEngine()), voice, busTrackTargets, audioInterfaceTargets};
}

// JUCE passes 0 when the menu is closed without a choice. The function is static and reaches the
// panel through the weak reference, because the menu may outlive the panel.
void AnalogDrumsPanel::applyOutputMenuResult (const OutputMenuContext& context, int result)
{
    if (result == 0 || !stillEditing (context.panel, context.engine))
        return;
    if (const auto target = targetForMenuResult (result, context.busTracks, context.audioOutputs))
        context.panel->toggleVoiceOutputTarget (context.voice, *target);
}

void AnalogDrumsPanel::showVoiceOutputMenu (int voice)
{
    // Checked here as well as in the toggle, because the voice indexes strips below.
    if (!validVoice (voice))
        return;
    // The lists travel with the menu: a bus track added while it is open does not shift its ids.
    makeVoiceOutputMenu (voice).showMenuAsync (
        juce::PopupMenu::Options().withTargetComponent (&strips[(size_t) voice].nameLabel),
        [context = makeOutputMenuContext (voice)] (int result) { applyOutputMenuResult (context, result); });
}
