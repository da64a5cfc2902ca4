/*
 * Shows JUCE's device selector and keeps the crash marker in step with it. The constructor arms
 * the marker before anything here can open a device, then picks a device type if none is current,
 * and only then builds the selector. Each change message from the device manager arms the marker
 * again. The destructor retires or keeps it, judging by whether a device is open and whether safe
 * mode is active at that moment.
 */
#include "dialogs/AudioSettingsDialog.h"

#include "theme/ThemePalette.h"
#include "widgets/ThemedDialog.h"

namespace Virodad
{
namespace
{
// The colours are copied from the palette once, at construction, while the level meter reads the
// palette at each paint.
class AudioSelectorLookAndFeel : public ThemedDialog::LookAndFeel
{
public:
    AudioSelectorLookAndFeel()
    {
        const auto& p = ThemePalette::instance();
        setColour (juce::TextButton::buttonColourId, p.dialog.background.brighter (0.06f));
        setColour (juce::TextButton::textColourOffId, p.dialog.titleText);
        setColour (juce::TextButton::textColourOnId, p.dialog.titleText);
        setColour (juce::ListBox::backgroundColourId, p.dialog.rowEven);
        setColour (juce::ListBox::outlineColourId, p.combo.outline);
        setColour (juce::ListBox::textColourId, p.dialog.titleText);
        setColour (juce::TreeView::backgroundColourId, p.dialog.rowEven);
        setColour (juce::Label::textColourId, p.dialog.titleText);
        setColour (juce::ToggleButton::textColourId, p.dialog.titleText);
    }

    void drawLevelMeter (juce::Graphics& g, int width, int height, float level) override
    {
        const auto& p = ThemePalette::instance();
        g.setColour (p.dialog.inputBg);
        g.fillRoundedRectangle (0.0f, 0.0f, (float)width, (float)height, 3.0f);
        g.setColour (p.combo.outline);
        g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, width - 1.0f), juce::jmax (0.0f, height - 1.0f), 3.0f,
                                1.0f);
        // The bar runs inside a one-pixel border: width 102 at level 0.5 gives 50 pixels. The
        // level is clamped to 0..1, and a bar of half a pixel or less is not drawn.
        const float bar = (width - 2.0f) * juce::jlimit (0.0f, 1.0f, level);
        if (bar > 0.5f)
        {
            g.setGradientFill (juce::ColourGradient (p.accent.primary.darker (0.4f), 1.0f, 0.0f,
                                                     p.accent.primary.brighter (0.2f), bar + 1.0f, 0.0f, false));
            g.fillRoundedRectangle (1.0f, 1.0f, bar, height - 2.0f, 2.0f);
        }
    }

    void drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float h, bool ticked,
                      bool enabled, bool, bool) override
    {
        ThemedDialog::drawThemedTickBox (g, {x, y, w, h}, ticked, enabled);
    }
};
// The type a start-up without a stored setup opens: the first with a device,
// else the first there is.
juce::String typeToShow (juce::AudioDeviceManager& devices)
{
    // getAvailableDeviceTypes scans for devices when needed, which must happen before
    // getDeviceNames is asked. A type counts if it has an output (false) or an input (true).
    const auto& types = devices.getAvailableDeviceTypes();
    for (auto* type : types)
        if (!type->getDeviceNames (false).isEmpty() || !type->getDeviceNames (true).isEmpty())
            return type->getTypeName();
    return types.isEmpty() ? juce::String() : types.getFirst()->getTypeName();
}
} // namespace

AudioSettingsDialogContent::AudioSettingsDialogContent (juce::AudioDeviceManager& d, SafeMode s)
    : devices (d), safe (std::move (s))
{
    // Read before the type is chosen below, because safe mode decides whether that step may open a
    // device.
    safeModeAtOpen = safe.isActive && safe.isActive();
    if (safe.armMarker)
        safe.armMarker();
    devices.addChangeListener (this);
    if (safe.log)
        safe.log ("[Audio Settings] opened - audio safe-mode crash marker armed");
    // With no type current the selector shows a blank type and no device rows.
    // Safe mode leaves it so: choosing a type opens its default device, and
    // after a crash only the user may open one.
    if (devices.getCurrentAudioDeviceType().isEmpty() && !safeModeAtOpen)
        if (const auto type = typeToShow (devices); type.isNotEmpty())
            devices.setCurrentAudioDeviceType (type, false);
    // No channel is required and up to 64 each way are allowed. MIDI choices are hidden, channels
    // are listed as stereo pairs, and the advanced options show without a button.
    selector = std::make_unique<juce::AudioDeviceSelectorComponent> (devices, 0, 64, 0, 64, false, false, true, false);
    look = std::make_unique<AudioSelectorLookAndFeel>();
    selector->setLookAndFeel (look.get());
    addAndMakeVisible (*selector);
    setSize (500, 400);
}

AudioSettingsDialogContent::~AudioSettingsDialogContent()
{
    // Goes first: a change message still queued would otherwise arm the marker again after it is
    // cleared below.
    devices.removeChangeListener (this);
    selector->setLookAndFeel (nullptr);
    const auto say = [this] (const char* line)
    {
        if (safe.log)
            safe.log (line);
    };
    // An open device is taken as proof that audio works, so safe mode ends and the marker goes.
    // With no device the marker goes only outside safe mode; inside it nothing has shown that
    // opening one succeeds.
    if (devices.getCurrentAudioDevice() != nullptr)
    {
        if (safe.endSafeMode)
            safe.endSafeMode();
        if (safe.clearMarker)
            safe.clearMarker();
        say ("[Audio Settings] closed with a working device - crash marker retired, audio safe mode off");
    }
    // Safe mode as it is now: a device that opened meanwhile has ended it.
    else if (!(safe.isActive && safe.isActive()))
    {
        if (safe.clearMarker)
            safe.clearMarker();
        say ("[Audio Settings] closed with no device - crash marker retired");
    }
    else
        say ("[Audio Settings] closed with no device while in audio safe mode - KEEPING the crash marker (next launch "
             "stays in safe mode)");
    selector.reset();
}

void AudioSettingsDialogContent::resized()
{
    // The selector grows no taller than 400: a content height of 600 leaves 200 empty below it,
    // and a height of 300 is filled.
    selector->setBounds (getLocalBounds().withHeight (juce::jmin (400, getHeight())));
}

void AudioSettingsDialogContent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // JUCE may merge several quick changes into one message, so armMarker runs per message and
    // must bear being called while already armed.
    if (source == &devices && safe.armMarker)
        safe.armMarker();
}
} // namespace Virodad
