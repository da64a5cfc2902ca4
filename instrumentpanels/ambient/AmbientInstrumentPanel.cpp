/*
 * Ties a column of controls, a fader and a 3D view to one ambient engine. A change in a control
 * calls pushControlsToEngine, which writes the whole set of values rather than the one that moved;
 * refreshFromProcessor carries them the other way and raises `updating` so that no push can run
 * halfway through. A slider's position in the array is the link between the spec table, both of
 * these methods and the layout. The 3D view is made when an engine is first bound, so the layout
 * and mute code test `dots` for null.
 */
#include "instrumentpanels/ambient/AmbientInstrumentPanel.h"

#include "instrumentpanels/common/PanelControls.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"
#include "widgets/MappedKnobSync.h"

#include <cmath>

namespace
{
struct SliderSpec
{
    const char* caption;
    double minimum, maximum, step, defaultValue;
    const char* controllerId;
    const char* modulationId;
    const char* tooltip;
};

// Row order is fixed: pushControlsToEngine and refreshFromProcessor reach the sliders by index,
// and resized() uses the ninth as the bottom row. The ranges are repeated as limits in
// pushControlsToEngine, so a changed range has to be changed there as well.
const SliderSpec sliderSpecs[AmbientInstrumentPanel::sliderCount] = {
    {"Objects", 1, 24, 1, 10, "instrument.ambient.objects", "",
     "How many sound objects drift around the listener. More objects sound denser and cost more CPU."},
    {"Rotation Speed", 0, 3, 0.01, 0.15, "instrument.ambient.motionSpeed", "speed", "How fast the objects orbit. At zero they hold still."},
    {"Radius", 2, 18, 0.1, 8, "instrument.ambient.radius", "radius",
     "How far the objects orbit from the listener - the size of the space."},
    {"Height", 1, 12, 0.1, 4, "instrument.ambient.height", "height", "How far above and below the listener the objects may travel."},
    {"Height Speed", 0, 3, 0.01, 0.15, "instrument.ambient.heightSpeed", "heightSpeed", "How fast the objects rise and fall."},
    {"Fade Speed", 0.05, 3, 0.01, 1, "instrument.ambient.fadeSpeed", "fadeSpeed",
     "How quickly each object fades in and out as it comes and goes."},
    {"Silence (s)", 0, 10, 0.1, 2, "instrument.ambient.silenceBetween", "silenceBetween",
     "How long the gaps of silence between sounds can last."},
    {"Reverb", 0, 1, 0.01, 0.45, "instrument.ambient.reverb", "reverb", "How much room is added around the scene."},
    {"Occlusion", 0, 1, 0.01, 0.25, "instrument.ambient.occlusion", "occlusion",
     "How muffled the scene sounds. Mod wheel (CC1) adds occlusion on top of this setting."}};
} // namespace

AmbientInstrumentPanel::AmbientInstrumentPanel()
{
    const auto& palette = ThemePalette::instance();
    themeCaption.setText ("Theme", juce::dontSendNotification);
    for (int i = 0; i < 5; ++i)
        theme.addItem (AmbientInstrumentEngine::themeDisplayNames[i], i + 1);
    // Item ids are the theme index plus one, because a combo box uses id 0 for no selection.
    theme.setSelectedId (1, juce::dontSendNotification);
    theme.defaultItemId = 1; // the controller menu's reset goes to the first theme
    theme.setTooltip ("The overall character of the pad - each theme is a different set of textures.");
    theme.setControllerTargetId ("instrument.ambient.theme");
    theme.onChange = [this] { pushControlsToEngine(); };
    for (auto* c : std::initializer_list<juce::Label*> {&themeCaption})
    {
        c->setFont (juce::Font (11.0f));
        c->setJustificationType (juce::Justification::centredLeft);
    }
    addAndMakeVisible (themeCaption);
    addAndMakeVisible (theme);

    for (size_t i = 0; i < sliders.size(); ++i)
    {
        const auto& s = sliderSpecs[i];
        auto& slider = sliders[i];
        auto& caption = captions[i];
        caption.setText (s.caption, juce::dontSendNotification);
        caption.setFont (juce::Font (11.0f));
        caption.setJustificationType (juce::Justification::centredLeft);
        slider.setName (s.caption);
        slider.setTooltip (s.tooltip);
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 54, 16);
        // The range goes in before the value, because a slider holds its value to the range it has
        // at that moment.
        slider.setRange (s.minimum, s.maximum, s.step);
        slider.setValue (s.defaultValue, juce::dontSendNotification);
        slider.setDoubleClickReturnValue (true, s.defaultValue);
        slider.setColour (juce::Slider::textBoxTextColourId, palette.text.label);
        slider.setColour (juce::Slider::textBoxBackgroundColourId, palette.background.gradientStart.withAlpha (0.3f));
        slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
        slider.parameterId = s.modulationId;
        slider.setControllerTargetId (s.controllerId);
        slider.onValueChange = [this] { pushControlsToEngine(); };
        // The object count is no modulation target: a modulator cannot be connected to it.
        slider.notModulatable = i == 0;
        addAndMakeVisible (caption);
        addAndMakeVisible (slider);
    }

    gainCaption.setText ("Gain", juce::dontSendNotification);
    gainCaption.setFont (juce::Font (11.0f));
    gainCaption.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (gainCaption);
    PanelControls::setupOutputFader (gain, -3.0982, "Output level of the instrument.");
    gain.getSlider().parameterId = "gain";
    gain.getSlider().setControllerTargetId ("instrument.ambient.gain");
    gain.onValueChange = [this] (float) { pushControlsToEngine(); };
    addAndMakeVisible (gain);

    alwaysPlay.setTooltip ("Keep the ambient soundscape playing without holding a note. Notes still brighten the bed "
                           "and can push it louder.");
    alwaysPlay.onClick = [this] { pushControlsToEngine(); };
    addAndMakeVisible (alwaysPlay);

    status.setJustificationType (juce::Justification::topLeft);
    status.setFont (juce::Font (11.0f));
    status.setColour (juce::Label::textColourId, juce::Colour (255, 180, 138));
    status.setVisible (false);
    addChildComponent (status);
    // Setting the size runs resized(), so it comes after the children are set up; the 3D view does
    // not exist yet and is skipped there.
    setSize (panelWidth, 300);
}

AmbientInstrumentPanel::~AmbientInstrumentPanel()
{
    stopTimer();
}

// Does nothing without an engine or while a refresh is filling the controls. With no theme
// selected the index is -1, and the limit turns that into theme 0.
void AmbientInstrumentPanel::pushControlsToEngine()
{
    auto* e = liveEngine();
    if (updating || e == nullptr)
        return;
    // setTheme starts a load only for a theme that differs from the engine's.
    e->setTheme (juce::jlimit (0, 4, theme.getSelectedItemIndex()));
    e->objectCount.store (juce::jlimit (1, 24, (int) std::lround (sliders[0].getValue())), std::memory_order_relaxed);
    auto& p = e->base;
    // The values are separate atomics stored without ordering, so a reader on another thread can
    // briefly see new values beside old ones. Nothing may depend on two of them changing together.
    p.motionSpeed.store (juce::jlimit (0.0f, 3.0f, (float) sliders[1].getValue()), std::memory_order_relaxed);
    p.motionRadius.store (juce::jlimit (2.0f, 18.0f, (float) sliders[2].getValue()), std::memory_order_relaxed);
    p.heightRange.store (juce::jlimit (1.0f, 12.0f, (float) sliders[3].getValue()), std::memory_order_relaxed);
    p.heightSpeed.store (juce::jlimit (0.0f, 3.0f, (float) sliders[4].getValue()), std::memory_order_relaxed);
    p.fadeSpeed.store (juce::jlimit (0.05f, 3.0f, (float) sliders[5].getValue()), std::memory_order_relaxed);
    p.silenceBetween.store (juce::jlimit (0.0f, 10.0f, (float) sliders[6].getValue()), std::memory_order_relaxed);
    p.reverb.store (juce::jlimit (0.0f, 1.0f, (float) sliders[7].getValue()), std::memory_order_relaxed);
    p.occlusion.store (juce::jlimit (0.0f, 1.0f, (float) sliders[8].getValue()), std::memory_order_relaxed);
    p.masterGainDb.store (juce::jlimit (-100.0f, 6.0f, (float) gain.getSlider().getValue()), std::memory_order_relaxed);
    e->alwaysPlay.store (alwaysPlay.getToggleState(), std::memory_order_relaxed);
    notifyParametersChanged();
}

void AmbientInstrumentPanel::refreshFromProcessor()
{
    auto* e = liveEngine();
    if (e == nullptr)
        return;
    // While this is set, a control callback returns from pushControlsToEngine at once. Without it,
    // a callback during the refresh could write controls not yet updated over the engine's values.
    updating = true;
    theme.setSelectedId (juce::jlimit (0, 4, e->getTheme()) + 1, juce::dontSendNotification);
    const auto& p = e->base;
    const auto get = [] (const std::atomic<float>& v) { return v.load (std::memory_order_relaxed); };
    const float values[sliderCount] = {(float) e->objectCount.load (std::memory_order_relaxed), get (p.motionSpeed), get (p.motionRadius),
                                       get (p.heightRange), get (p.heightSpeed), get (p.fadeSpeed),
                                       get (p.silenceBetween), get (p.reverb), get (p.occlusion)};
    for (size_t i = 0; i < sliders.size(); ++i)
        PanelControls::showEngineValue (sliders[i], values[i]);
    // Re-installs the fill colour, so a theme change is picked up.
    gain.setFillColourProvider ([] { return ThemePalette::instance().accent.primary; });
    gain.lookAndFeelChanged();
    PanelControls::showFaderDb (gain, get (p.masterGainDb));
    alwaysPlay.setToggleState (e->alwaysPlay.load(), juce::dontSendNotification);
    updating = false;
    updateStatusLabel();
}

void AmbientInstrumentPanel::updateStatusLabel()
{
    juce::String message;
    // The message is read only while the loader reports a failure; otherwise it stays empty and
    // the label is hidden.
    if (auto* e = liveEngine(); e != nullptr && e->getLoader().failed.load())
        message = e->getLoader().getMessage();
    const bool show = message.isNotEmpty();
    // This runs on every tick, so an unchanged label returns before the layout and repaint.
    if (status.isVisible() == show && status.getText() == message)
        return;
    // Visibility is set before resized(), which reads it to decide how much height the 3D view
    // gives up.
    status.setVisible (show);
    status.setText (message, juce::dontSendNotification);
    resized();
    repaint();
}

void AmbientInstrumentPanel::onEngineBound (AmbientInstrumentEngine* engine)
{
    if (engine == nullptr)
    {
        stopTimer();
        return;
    }
    // The view needs an engine to be built, so it waits for the first bind. The constructor's
    // layout and any earlier mute change passed it by, hence the calls to setMutedByPanel and
    // resized() here.
    if (dots == nullptr)
    {
        dots = std::make_unique<AmbientDotsView> (engine);
        addAndMakeVisible (*dots);
        dots->setMutedByPanel (isMuted());
        dots->startTimerHz (30);
        resized();
    }
    refreshFromProcessor();
    startTimerHz (30);
}

void AmbientInstrumentPanel::onEngineTick (AmbientInstrumentEngine& engine)
{
    updateStatusLabel();
    engine.collectRetiredSampleSets();
    Virodad::syncMappedKnobsFromProcessor (*this, &engine);
}

void AmbientInstrumentPanel::onMutedChanged (bool muted)
{
    if (dots != nullptr)
        dots->setMutedByPanel (muted);
}

// At 528 by 300 the area is 508 by 280 from (10, 10): 14 goes to the fader, 8 to a gap, 265 to the
// controls and 8 to a second gap, which leaves the 3D view 213 wide at x = 283. Widths are taken
// with jmin, so a narrow panel runs down to zero rather than below.
void AmbientInstrumentPanel::resized()
{
    auto area = getLocalBounds().reduced (10);
    const int x = area.getX(), y = area.getY();
    int w = juce::jmax (0, area.getWidth()), h = juce::jmax (0, area.getHeight());
    const int f = juce::jmin (w, 14);
    const int faderHeight = h - juce::jmin (h, 14);
    gain.setBounds (x + w - f, y, f, faderHeight);
    // The caption is wider than the fader, and the offset of 9 centres it: -9 + 16 = 7, half of
    // the fader's 14.
    gainCaption.setBounds (gain.getX() - 9, y + faderHeight, 32, 14);
    w -= f;
    w -= juce::jmin (w, 8);
    const int c = juce::jmin (w, 265);
    const int g = juce::jmin (w - c, 8);
    const int m = x + c + g, mw = w - c - g;
    const int box = juce::jmin (h, 22);
    alwaysPlay.setBounds (x, y + h - box, c, box);
    int r = h - box;
    r -= juce::jmin (r, 6);
    if (status.isVisible())
    {
        const int sh = juce::jmin (h, 42);
        status.setBounds (m + 2, y + h - sh, juce::jmax (0, mw - 4), sh);
        h -= sh;
    }
    else
    {
        status.setBounds (m, y + h, mw, 0);
    }
    // Ten rows 22 high have nine steps between them: with r = 252 the step is 230 / 9 = 25.6, and
    // the last row ends at r. Below r = 238 the step stays at 24, so rows keep their gap and run
    // past the space instead of overlapping.
    const double pitch = juce::jmax ((r - 22) / 9.0, 24.0);
    juce::Component* controls[10] = {&theme};
    juce::Label* rowCaptions[10] = {&themeCaption};
    for (int i = 0; i < sliderCount; ++i)
    {
        controls[i + 1] = &sliders[(size_t) i];
        rowCaptions[i + 1] = &captions[(size_t) i];
    }
    const int captionWidth = juce::jmin (84, c);
    for (int i = 0; i < 10; ++i)
    {
        const int top = y + juce::roundToInt (i * pitch);
        rowCaptions[i]->setBounds (x, top, captionWidth, 22);
        controls[i]->setBounds (x + captionWidth, top, c - captionWidth, 22);
    }
    if (dots != nullptr)
    {
        // The sliders have to be placed first, since the view's lower edge follows the last one.
        // At 300 high without a status line that is 262 + 4 = 266.
        const int b = juce::jmin (sliders[8].getBottom() + 4, y + h);
        dots->setBounds (m, y, mw, b > y ? b - y : 0);
    }
}
