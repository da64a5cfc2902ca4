/*
 * Edits one track's surround position and balance with five knobs beside a 3D view. A knob, a
 * mapped controller or the value dialog ends in knobChanged, which copies the knobs into the cur
 * fields, dispatches to the store and reports to onParameterChanged. A 20 Hz timer works the other
 * way: it brings store changes to the knobs and live values to their rings and the view. Knobs are
 * set from the store without notification, so a sync does not dispatch again.
 */
#include "mixer/panel/SurroundPanContext.h"

#include "mixer/presenter/SurroundSpeakerLayout.h"
#include "store/StateStore.h"
#include "theme/ThemePalette.h"
#include "widgets/ThemedDialog.h"

#include <cmath>

namespace Virodad
{
namespace S = VirodadStore;

namespace
{
// The knob and the store can use different units for one parameter. LFE runs 0 to 100 on the knob
// but 0 to 1 in the store, so each has its own range here.
struct ParamRow
{
    const char* label;
    double minimum, maximum, defaultValue;
    const char* suffix;
    const char* mappingKey; // after "track/<index>/"
    const char* targetId;
    float storeMin, storeMax, storeDefault;
    const char* tooltip;
    const char* dialogTitle;
    const char* dialogPrompt;
    int decimals;
    double wheelStep;
};

// A row's position is also its Param value and its index into knobs and mapped. The values array
// in syncFromStore uses the same order, so rows cannot be moved alone.
const std::array<ParamRow, 5> rows{{
    {"AZIMUTH", -180.0, 180.0, 0.0, " deg", "surround/az", "surround:az", -180.0f, 180.0f, 0.0f,
     "Where the track sits around the listener. 0 is straight ahead.", "Set Azimuth",
     "Degrees, -180 (left-behind) .. 0 (front) .. 180:", 0, 1.0},
    {"WIDTH", 0.0, 180.0, 60.0, " deg", "surround/width", "surround:width", 0.0f, 180.0f, 60.0f,
     "How wide the track is spread across the speakers. Narrow places it at one point; wide spreads it over several.",
     "Set Width", "Degrees between the two sources, 0 .. 180:", 0, 1.0},
    {"ELEVATION", 0.0, 90.0, 0.0, " deg", "surround/el", "surround:el", 0.0f, 90.0f, 0.0f,
     "How high above the listener the track sits. Only layouts with height speakers use it.", "Set Elevation",
     "Degrees above ear level, 0 .. 90:", 0, 1.0},
    {"LFE", 0.0, 100.0, 0.0, " %", "surround/lfe", "surround:lfe", 0.0f, 1.0f, 0.0f,
     "How much of the track is sent to the LFE channel.", "Set LFE Send", "Percent of the source sum, 0 .. 100:", 0,
     1.0},
    {"BALANCE", -1.0, 1.0, 0.0, "", "pan", "pan", -1.0f, 1.0f, 0.0f,
     "Balance between the track's own left and right sides before it is positioned.", "Set Balance",
     "L/R source balance, -1 .. 1:", 2, 0.01},
}};

// Searches by the track's own index field, not by its place in the vector, and gives null when no
// track has that index.
const S::TrackState* trackAt (const S::AppState& s, int index)
{
    for (const auto& t : s.tracks)
        if (t.index == index)
            return &t;
    return nullptr;
}

constexpr float degToRad = 0.017453292f;

// Azimuth 0 lies at (0, 1, 0) straight ahead, 90 at (1, 0, 0) to the right, and elevation 90 at
// (0, 0, 1) overhead. Elevation is limited to 0 to 90, so no point falls below the listener.
Spatial3DScene::Point pointAt (float azimuthDeg, float elevationDeg, juce::uint32 colour, bool speaker)
{
    const float a = azimuthDeg * degToRad, e = juce::jlimit (0.0f, 90.0f, elevationDeg) * degToRad;
    return {std::sin (a) * std::cos (e), std::cos (a) * std::cos (e), std::sin (e), colour, speaker};
}
} // namespace

SurroundPanContext::SurroundPanContext (VirodadStore::StateStore& s, int index)
    : UiClockedTimer (this, UiClockedTimer::ownerBound), store (s), trackIndex (index)
{
    const auto& palette = ThemePalette::instance();
    juce::String text = juce::translate ("Surround Position");
    if (const auto* t = trackAt (store.getState(), trackIndex); t != nullptr && t->name.isNotEmpty())
        text << " - " << t->name;
    title.setText (text, juce::dontSendNotification);
    title.setFont (juce::Font (13.0f, juce::Font::bold));
    title.setJustificationType (juce::Justification::centredLeft);
    title.setColour (juce::Label::textColourId, palette.dialog.titleText);
    addAndMakeVisible (title);
    addAndMakeVisible (view);

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows[i];
        auto& knob = knobs[i];
        knob.labelsBeside = true; // the column is narrow: values beside the knobs, never over them
        knob.valueBackground = false;
        knob.applyThemeColours();
        knob.nameLabel.setText (row.label, juce::dontSendNotification);
        // A span above 10 gets whole steps, a smaller one steps of 0.01; of the five rows only the
        // balance is that small.
        knob.slider.setRange (row.minimum, row.maximum, row.maximum - row.minimum > 10.0 ? 1.0 : 0.01);
        knob.slider.setValue (row.defaultValue, juce::dontSendNotification);
        knob.slider.setDoubleClickReturnValue (true, row.defaultValue, juce::ModifierKeys::altModifier);
        knob.slider.setTextValueSuffix (row.suffix);
        knob.slider.resetMenuEnabled = false; // this panel's own menu instead
        knob.ringColour = palette.accent.tertiary;
        // Listening to the slider brings its right clicks to this panel's mouseDown. The
        // destructor takes the listener off again.
        knob.slider.addMouseListener (this, false);
        knob.slider.onValueChange = [this, i] { knobChanged ((Param)i); };
        knob.slider.setTooltip (juce::translate (row.tooltip));
        knob.updateValueText();
        addAndMakeVisible (knob);

        auto& control = mapped[i];
        const auto p = (Param)i;
        // The mapping reads and writes in store units, so setFromMapping has to convert LFE for
        // its knob.
        control.configure (&knob, [this, p] { return readTrack (p); }, [this, p] (float v) { setFromMapping (p, v); },
                           row.storeMin, row.storeMax, row.storeDefault);
        control.setControllerTargetId ("track/" + juce::String (trackIndex) + "/" + row.mappingKey);
    }

    resetButton.setButtonText (juce::translate ("Reset"));
    resetButton.setTooltip (juce::translate ("Return the panner to straight ahead, at the default width."));
    resetButton.setLookAndFeel (&ThemedControls::InstrumentButtonLF::instance());
    resetButton.onClick = [this] { resetPosition(); };
    addAndMakeVisible (resetButton);

    // setSize runs resized, so it comes after the children have been set up and added.
    setSize (560, 448);
    // The forced sync replaces the defaults set above with the track's values; if the track is
    // missing, the knobs keep the defaults.
    syncFromStore (true);
    refreshView();
    startTimerHz (20);
}

SurroundPanContext::~SurroundPanContext()
{
    // The timer stops first, so no tick can reach the knobs while they are being taken down.
    stopTimer();
    resetButton.setLookAndFeel (nullptr);
    for (auto& knob : knobs)
        knob.slider.removeMouseListener (this);
}

// Values come back in store units, so LFE is 0 to 1. A track that no longer exists reads as 0.
float SurroundPanContext::readTrack (Param p) const
{
    const auto* t = trackAt (store.getState(), trackIndex);
    if (t == nullptr)
        return 0.0f;
    switch (p)
    {
        case azimuth: return t->surroundAzimuthDeg;
        case width: return t->surroundWidthDeg;
        case elevation: return t->surroundElevationDeg;
        case lfe: return t->surroundLfeSend;
        case balance: return t->pan;
    }
    return 0.0f;
}

bool SurroundPanContext::layoutHasHeight() const
{
    return Mixer::surroundSpeakerLayout (store.getState().project.masterLayout).hasHeight;
}

// The action carries all four surround values, so the cur fields must be current before this is
// called, even when just one of them changed.
void SurroundPanContext::dispatchSurround (juce::String label)
{
    store.dispatch (S::SetTrackSurroundPanAction{trackIndex, curAzimuth, curElevation, curWidth, curLfe,
                                                 S::makeActionUndoInfo (label, true, true)});
}

void SurroundPanContext::knobChanged (Param p)
{
    // Reads all five knobs, not only the one that moved, because the surround action needs the
    // others too. LFE goes from percent to the store's 0 to 1.
    curAzimuth = (float)knobs[azimuth].slider.getValue();
    curElevation = (float)knobs[elevation].slider.getValue();
    curWidth = (float)knobs[width].slider.getValue();
    curLfe = (float)knobs[lfe].slider.getValue() / 100.0f;
    curPan = (float)knobs[balance].slider.getValue();
    curSet = true;
    knobs[(size_t)p].updateValueText();

    // The listener gets each value as 0 to 1: azimuth 90 becomes 0.75, width 45 becomes 0.25 and
    // balance -0.5 becomes 0.25.
    float normalised = 0.0f;
    if (p == balance)
    {
        store.dispatch (S::SetTrackPanAction{trackIndex, curPan, S::makeActionUndoInfo ("Set track pan", true, true)});
        normalised = (curPan + 1.0f) / 2.0f;
    }
    else
    {
        dispatchSurround ("Set surround position");
        normalised = p == azimuth ? (curAzimuth + 180.0f) / 360.0f
                   : p == width   ? curWidth / 180.0f
                   : p == elevation ? curElevation / 90.0f
                                    : curLfe;
    }
    if (onParameterChanged)
        onParameterChanged (trackIndex, rows[(size_t)p].targetId, normalised);
    refreshView();
}

void SurroundPanContext::setFromMapping (Param p, float v)
{
    // The knob is set without notification and knobChanged is called directly, so a mapped value
    // is dispatched once and not twice. An LFE value of 0.25 puts the knob at 25.
    knobs[(size_t)p].slider.setValue (p == lfe ? v * 100.0f : v, juce::dontSendNotification);
    knobChanged (p);
}

void SurroundPanContext::refreshView()
{
    float az = curAzimuth, el = curElevation, w = curWidth;
    if (getEffectiveValues)
    {
        const auto live = getEffectiveValues (trackIndex);
        // A live value below -999 means there is none for that parameter, and the edited value is
        // shown instead.
        if (live.azimuthDeg >= -999.0f)
            az = live.azimuthDeg;
        if (live.elevationDeg >= -999.0f)
            el = live.elevationDeg;
        if (live.widthDeg >= -999.0f)
            w = live.widthDeg;
    }
    // The timer comes here 20 times a second, so the points are rebuilt only when some value has
    // moved by at least 0.01.
    if (shownSet && std::abs (az - shownAzimuth) < 0.01f && std::abs (el - shownElevation) < 0.01f
        && std::abs (w - shownWidth) < 0.01f)
        return;
    shownAzimuth = az;
    shownElevation = el;
    shownWidth = w;
    shownSet = true;

    std::vector<Spatial3DScene::Point> points;
    for (const auto& speaker : Mixer::surroundSpeakerLayout (store.getState().project.masterLayout).speakers)
        points.push_back (pointAt (speaker.azimuthDeg, speaker.elevationDeg, 0xffaab4cc, true));
    const auto& visualizer = ThemePalette::instance().app.visualizer;
    // The track's two sides lie half the width either side of the centre: azimuth 30 with width 60
    // puts them at 0 and 60.
    const float h = w / 2.0f;
    points.push_back (pointAt (az - h, el, visualizer.waveformLeft.getARGB(), false));
    points.push_back (pointAt (az + h, el, visualizer.waveformRight.getARGB(), false));
    view.setPoints (std::move (points));
}

void SurroundPanContext::syncFromStore (bool forced)
{
    // While any knob is held down the timer leaves all of them alone, so a store value cannot pull
    // a knob away from the user's drag.
    if (!forced)
        for (auto& knob : knobs)
            if (knob.slider.isMouseButtonDown())
                return;
    const auto* t = trackAt (store.getState(), trackIndex);
    if (t == nullptr)
        return;
    // The comparison is exact because the cur fields hold the very values last dispatched or read.
    // Any difference means the store has changed, and the knobs follow it.
    if (!forced && curSet && t->surroundAzimuthDeg == curAzimuth && t->surroundElevationDeg == curElevation
        && t->surroundWidthDeg == curWidth && t->surroundLfeSend == curLfe && t->pan == curPan)
        return;
    curAzimuth = t->surroundAzimuthDeg;
    curElevation = t->surroundElevationDeg;
    curWidth = t->surroundWidthDeg;
    curLfe = t->surroundLfeSend;
    curPan = t->pan;
    curSet = true;
    // Only LFE changes units on the way to its knob, from 0 to 1 to percent.
    const std::array<float, 5> values{curAzimuth, curWidth, curElevation, curLfe * 100.0f, curPan};
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        knobs[i].slider.setValue (values[i], juce::dontSendNotification);
        knobs[i].updateValueText();
    }
}

// Sends the four surround defaults as one action, so there is a single dispatch instead of one per
// knob. The balance is not part of it and stays as it is. The forced sync then moves the knobs to
// what the store holds.
void SurroundPanContext::resetPosition()
{
    curAzimuth = 0.0f;
    curElevation = 0.0f;
    curWidth = 60.0f;
    curLfe = 0.0f;
    dispatchSurround ("Set surround position");
    syncFromStore (true);
    refreshView();
}

void SurroundPanContext::timerCallback()
{
    syncFromStore (false);
    if (getEffectiveValues)
    {
        const auto live = getEffectiveValues (trackIndex);
        // Rings run from 0 to 1, so a live azimuth of 0 stands at 0.5; -1 marks a parameter
        // without a live value.
        knobs[azimuth].ringValue = live.azimuthDeg >= -999.0f ? juce::jlimit (0.0f, 1.0f, (live.azimuthDeg + 180.0f) / 360.0f) : -1.0f;
        knobs[elevation].ringValue = live.elevationDeg >= -999.0f ? juce::jlimit (0.0f, 1.0f, live.elevationDeg / 90.0f) : -1.0f;
        knobs[width].ringValue = live.widthDeg >= -999.0f ? juce::jlimit (0.0f, 1.0f, live.widthDeg / 180.0f) : -1.0f;
        knobs[lfe].ringValue = live.lfeSend >= -999.0f ? juce::jlimit (0.0f, 1.0f, live.lfeSend) : -1.0f;
        // Balance uses a limit of -1.5, which lies below its lowest real value of -1.
        knobs[balance].ringValue = live.pan >= -1.5f ? juce::jlimit (0.0f, 1.0f, (live.pan + 1.0f) / 2.0f) : -1.0f;
        for (auto& knob : knobs)
            knob.repaint();
    }
    refreshView();
}

void SurroundPanContext::showSetValueDialog (Param p)
{
    const auto& row = rows[(size_t)p];
    const auto text = juce::String (knobs[(size_t)p].slider.getValue(), row.decimals);
    juce::Component::SafePointer<SurroundPanContext> safe (this);
    ThemedDialog::showNumericInput (juce::translate (row.dialogTitle), juce::translate (row.dialogPrompt), text,
                                    row.wheelStep, row.decimals,
                                    [safe, p] (const juce::String& entered)
                                    {
                                        // The dialog can outlast this panel, hence the test.
                                        // Unlike the mapping, this call notifies, and the
                                        // notification runs knobChanged, which dispatches the
                                        // value. The number is in knob units, so LFE is entered as
                                        // percent, and the slider limits it to its range.
                                        if (safe != nullptr && entered.isNotEmpty())
                                            safe->knobs[(size_t)p].slider.setValue (entered.getDoubleValue(),
                                                                                   juce::sendNotificationSync);
                                    });
}

void SurroundPanContext::mouseDown (const juce::MouseEvent& e)
{
    if (!e.mods.isRightButtonDown())
        return;
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        // The panel's own clicks arrive here as well, and only one that came from a knob's slider
        // opens a menu.
        if (e.eventComponent != &knobs[i].slider)
            continue;
        juce::PopupMenu menu;
        menu.addItem (1, juce::translate ("Reset"));
        menu.addSeparator();
        menu.addItem (2, juce::translate ("Link to controller..."));
        menu.addSeparator();
        menu.addItem (3, juce::translate ("Set value..."));
        juce::Component::SafePointer<SurroundPanContext> safe (this);
        const auto p = (Param)i;
        menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition(),
                            [safe, p] (int result)
                            {
                                if (safe != nullptr)
                                    safe->runMenuItem (p, result);
                            });
        return;
    }
}

// A menu closed without a choice gives 0, which matches no branch. Reset uses the default in store
// units and goes through the mapped control, so one parameter changes and the others stay.
void SurroundPanContext::runMenuItem (Param p, int item)
{
    auto& control = mapped[(size_t)p];
    if (item == 1 && control.setValue)
        control.setValue (control.defaultValue);
    else if (item == 2)
        control.openControllerLinkDialog();
    else if (item == 3)
        showSetValueDialog (p);
}

void SurroundPanContext::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::instance().dialog.popupBg);
}

void SurroundPanContext::resized()
{
    auto area = getLocalBounds().reduced (8);
    title.setBounds (area.removeFromTop (juce::jmin (area.getHeight(), 20)));
    area.removeFromTop (juce::jmin (area.getHeight(), 4));
    auto column = area.removeFromRight (juce::jmin (area.getWidth(), 140));
    area.removeFromRight (juce::jmin (area.getWidth(), 8));
    view.setBounds (area);

    // Without height speakers the elevation knob is hidden and the other four share its room. Its
    // value is kept and still goes out with each surround action.
    const bool height = layoutHasHeight();
    knobs[elevation].setVisible (height);
    const int n = height ? 5 : 4;
    // The 30 pixels leave room for the gap of 4 and the button of 22. At the size set in the
    // constructor the column is 408 high, so five knobs get 75 each and four reach the limit of
    // 78.
    const int k = juce::jmin ((column.getHeight() - 30) / n, 78);
    for (const auto p : {azimuth, width, elevation, lfe, balance})
        if (p != elevation || height)
            knobs[(size_t)p].setBounds (column.removeFromTop (juce::jmin (column.getHeight(), juce::jmax (0, k))));
    column.removeFromTop (juce::jmin (column.getHeight(), 4));
    // The button takes at most the height that is left, so in a very short column it shrinks
    // instead of running past the edge.
    resetButton.setBounds (column.getX() + 12, column.getY(), juce::jmax (0, column.getWidth() - 24),
                           juce::jmin (column.getHeight(), 22));
}
} // namespace Virodad
