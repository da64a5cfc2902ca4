/*
 * Offers a track's delay menu and carries the choice through to a new trim. Control runs from
 * showDelayMenu to applyDelayChoice and, for the two value items, on to showDelayTextInput and
 * applyDelayText, which sends the intent. Both the menu and the dialog answer later, so their
 * callbacks hold the panel weakly and the track travels by its id. The trim is kept in whole
 * samples; milliseconds exist in the texts and are converted with the engine's sample rate.
 */
#include "engine/HostAudioProcessor.h"
#include "engine/routing/LatencyPlan.h"
#include "mixer/panel/MixerPanel.h"
#include "store/StateStore.h"
#include "widgets/ThemedDialog.h"

// A track's delay trim: its right-click menu and the numeric input in
// milliseconds or samples.
using namespace Virodad::Mixer;

namespace
{
// Upper limit of the trim whatever the sample rate: 2 s at 48 kHz, 1 s at 96 kHz.
constexpr int maxDelaySamples = 96000;

// 480 samples at 48000 Hz give 10 ms. The rate must not be zero; makeDelayTextInput sees to that.
juce::String millisecondsText (double samples, double rate, int decimals)
{
    return juce::String (samples / rate * 1000.0, decimals);
}
} // namespace

juce::PopupMenu MixerPanel::makeDelayMenu() const
{
    juce::PopupMenu m;
    m.addItem (1, "Reset");
    m.addSeparator();
    m.addItem (2, "Link to controller...");
    m.addSeparator();
    m.addItem (3, "Set value in ms");
    m.addItem (4, "Set value in samples");
    return m;
}

void MixerPanel::applyDelayChoice (juce::int64 trackId, int itemId)
{
    // The id is looked up again because tracks may have been moved or deleted while the menu was
    // open. A deleted track or a dismissed menu (item 0) ends here.
    const int index = store.getState().findTrackIndex (trackId);
    if (index < 0 || itemId <= 0)
        return;
    const auto control = trackLatencyControls.find (index);
    // Reset and linking need a latency control under this index and do nothing without one; the
    // two value items work from the store alone.
    if (itemId == 1 && control != trackLatencyControls.end())
        control->second.resetToDefault();
    else if (itemId == 2 && control != trackLatencyControls.end())
        control->second.openControllerLinkDialog();
    else if (itemId == 3 || itemId == 4)
        showDelayTextInput (index, itemId == 3);
}

void MixerPanel::showDelayMenu (int trackIndex, juce::Point<int> screenPoint)
{
    const auto& tracks = store.getState().tracks;
    if (trackIndex < 0 || trackIndex >= (int)tracks.size())
        return;
    juce::WeakReference<MixerPanel> weak (this);
    // The id is copied into the callback now, while the reference to the tracks is known to hold;
    // the callback itself never touches that reference.
    makeDelayMenu().showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({screenPoint.x, screenPoint.y, 1, 1}),
                                   [weak, id = tracks[(size_t)trackIndex].trackId] (int result) {
                                       if (weak != nullptr)
                                           weak->applyDelayChoice (id, result);
                                   });
}

MixerPanel::DelayTextInput MixerPanel::makeDelayTextInput (int trackIndex, bool milliseconds) const
{
    const auto& tracks = store.getState().tracks;
    // An unknown index still gives a complete input, with a delay of 0 and track id 0.
    const bool known = trackIndex >= 0 && trackIndex < (int)tracks.size();
    const int delay = known ? tracks[(size_t)trackIndex].delayOffsetSamples : 0;
    // The floor of 1 keeps the divisions below finite when the engine reports a rate of 0.
    const double rate = std::max (engine.getEngineSampleRate(), 1.0);
    int reported = 0, compensation = 0;
    // The plan is indexed up to maxTracks, so a track beyond that shows 0 for both figures.
    if (trackIndex >= 0 && trackIndex < Virodad::LatencyPlan::maxTracks)
    {
        const auto plan = engine.getLatencyPlan();
        reported = plan.ownLatency[(size_t)trackIndex];
        compensation = plan.compensationDelay[(size_t)trackIndex];
    }
    DelayTextInput in;
    in.trackIndex = trackIndex;
    in.trackId = known ? tracks[(size_t)trackIndex].trackId : 0;
    in.milliseconds = milliseconds;
    in.title = milliseconds ? "Set Latency Trim (ms)" : "Set Latency Trim (samples)";
    in.prompt = juce::String (milliseconds ? "Enter trim in milliseconds:" : "Enter trim in samples:")
                + "\n\nReported chain latency: " + millisecondsText (reported, rate, 2) + " ms (" + juce::String (reported)
                + " smp)" + "\nAuto PDC applied here: " + millisecondsText (compensation, rate, 2) + " ms ("
                + juce::String (compensation) + " smp) - the trim adds on top.";
    in.initialText = milliseconds ? millisecondsText (delay, rate, 3) : juce::String (delay);
    in.step = milliseconds ? 0.5 : 1.0;
    in.decimals = milliseconds ? 1 : 0;
    // Kept with the input so that the typed milliseconds are converted at the rate the dialog was
    // filled with, even if the engine's rate changes meanwhile.
    in.sampleRate = rate;
    return in;
}

void MixerPanel::applyDelayText (const DelayTextInput& in, const juce::String& text) const
{
    // Blank text leaves the trim as it is, while a typed 0 sets it to 0.
    if (text.trim().isEmpty())
        return;
    const double x = text.getDoubleValue();
    // 12.5 ms at 48000 Hz become 600 samples.
    const double samples = in.milliseconds ? x / 1000.0 * in.sampleRate : x;
    // Rounded to the nearest sample, then clamped: -5 becomes 0 and 100000 becomes 96000.
    sendIntent (SetTrackDelayOffsetIntent{in.trackIndex, juce::jlimit (0, maxDelaySamples, (int)std::lround (samples)),
                                          in.trackId});
}

void MixerPanel::showDelayTextInput (int trackIndex, bool milliseconds)
{
    const auto in = makeDelayTextInput (trackIndex, milliseconds);
    juce::WeakReference<MixerPanel> weak (this);
    Virodad::ThemedDialog::showNumericInput (in.title, in.prompt, in.initialText, in.step, in.decimals,
                                             [weak, in] (const juce::String& text) {
                                                 if (weak != nullptr)
                                                     weak->applyDelayText (in, text);
                                             },
                                             this);
}
