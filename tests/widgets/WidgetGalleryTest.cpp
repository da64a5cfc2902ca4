/*
 * Builds one window full of widgets, many of them put by hand into a chosen state, and takes a
 * picture of it. The Gallery constructor sets up the widgets' data and adds them as children, then
 * fixes the window size and places each child at set coordinates. Drawing functions that have no
 * component of their own are wrapped in small components that call them from paint. The test shows
 * the window, lets messages run, takes a snapshot and checks one pixel. If an environment variable
 * names a folder, the picture is also saved there.
 */
#include "widgets/CollabIndicators.h"
#include "widgets/EffectEditorViews.h"
#include "widgets/FreezePill.h"
#include "widgets/MidiEffectPanels.h"
#include "widgets/MidiMonitorMidiEffect.h"
#include "widgets/MusicalSettingsButton.h"
#include "widgets/OutputVisualizer.h"
#include "widgets/RackCompactButton.h"
#include "widgets/SongwritingPartnerPanel.h"
#include "widgets/VelocityCurveEditor.h"
#include "widgets/VisualizerPainters.h"
#include "widgets/ChatMessageList.h"

#include "support/DesktopWindows.h"
#include "support/MessagePump.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace Virodad;

// Paints the chat bubbles the list laid out (the list itself draws nothing yet).
struct ChatPreview : juce::Component
{
    // Kept for its layout: paint uses the rectangles from getLaidOut unshifted, which works
    // because the list stays at this component's origin.
    WhatsAppChat::MessageList list;
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff15151a));
        for (const auto& b : list.getLaidOut())
        {
            g.setColour (b.message.isOwn ? juce::Colour (0xff1f4a5a) : juce::Colour (0xff2a2a30));
            g.fillRoundedRectangle (b.bubble, 8.0f);
            // y is a running cursor: it starts 8 px inside the bubble and moves down past the
            // author's name if there is one. With a bubble top of 100 and a nameHeight of 16, the
            // text starts at 124.
            float y = b.bubble.getY() + 8.0f;
            if (b.showAuthorName)
            {
                g.setColour (juce::Colour (0xff88ccff));
                g.setFont (12.0f);
                g.drawText (b.message.author, (int)b.bubble.getX() + 8, (int)y, 150, 15,
                            juce::Justification::centredLeft);
                y += b.nameHeight;
            }
            b.text.draw (g, {b.bubble.getX() + 8.0f, y, b.bubble.getWidth() - 16.0f, b.text.getHeight()});
            // Row i belongs to attachment i. The index is not checked, so a message must have at
            // least as many attachments as its bubble has rows.
            for (size_t i = 0; i < b.attachmentRows.size(); ++i)
            {
                const auto& a = b.message.attachments[i];
                g.setColour (WhatsAppChat::attachmentKindColour (a.kind).withAlpha (0.25f));
                g.fillRoundedRectangle (b.attachmentRows[i], 6.0f);
                g.setColour (juce::Colours::white);
                g.drawText (WhatsAppChat::attachmentKindLabel (a.kind) + "  " + a.label,
                            b.attachmentRows[i].reduced (8.0f), juce::Justification::centredLeft);
            }
        }
    }
};

// Gives a free paint function a component to live in, so it shows up in the snapshot like any
// widget. body must be set before the first paint, as calling an empty std::function throws.
struct PainterTile : juce::Component
{
    std::function<void (juce::Graphics&, juce::Rectangle<float>)> body;
    void paint (juce::Graphics& g) override
    {
        g.setColour (juce::Colour (0xff101014));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
        // The body gets the tile less 6 px on each side and 8 px more at the bottom: a 200 x 80
        // tile hands over (6, 6, 188, 60).
        body (g, getLocalBounds().toFloat().reduced (6.0f, 6.0f).withTrimmedBottom (8.0f));
    }
};

struct Gallery : juce::Component
{
    std::vector<std::unique_ptr<OutputVisualizer>> visualizers;
    MidiActivityLeds leds;
    CloudStatusBadge badge;
    MusicalSettingsButton musical;
    FreezePill pill;
    MidiMonitorMidiEffect monitor;
    HumanizerMidiEffect humanizer;
    ScaleChordMidiEffect scaleChord;
    VelocityCurveEditor curve;
    ChatPreview chat;
    SongwritingPartnerPanel partner;
    RackCompactButton compact{"M"}, compactOn{"S"};
    PainterTile reverb, reverb2, crusher;
    VirodadCollab::CollabToastStack toasts;
    // A clock moved by hand. It stands at 11000 once the constructor ends, so the time the toasts
    // are given does not depend on how long the test takes.
    juce::uint32 toastClock = 0;

    Gallery()
    {
        // One visualizer per mode, each with the same signal data, so that the modes can be
        // compared side by side.
        for (int mode = 0; mode < OutputVisualizer::modeCount; ++mode)
        {
            auto v = std::make_unique<OutputVisualizer>();
            v->setMode (mode);
            // The left wave is a sine whose envelope restarts every 128 samples, falling from 0.7
            // to about 0.17 (0.7 x exp(-127/90)). The right one keeps a steady 0.5, so the two
            // channels are easy to tell apart.
            for (int i = 0; i < OutputVisualizer::ringSize; ++i)
            {
                v->waveformLeft[(size_t)i] = 0.7f * std::sin ((float)i * 0.09f) * std::exp (-(float)(i % 128) / 90.0f);
                v->waveformRight[(size_t)i] = 0.5f * std::sin ((float)i * 0.05f + 1.0f);
            }
            // A falling slope with a ripple on it: band 0 is 0.75, band 10 is 0.63 + 0.08 x sin 7,
            // about 0.68.
            for (int i = 0; i < OutputVisualizer::bandCount; ++i)
                v->spectrum[(size_t)i] = 0.75f - 0.012f * (float)i + 0.08f * std::sin ((float)i * 0.7f);
            v->levels = {1.0f, 0.6f, 0.5f, 0.3f};
            if (mode == OutputVisualizer::scopeMode)
                for (int i = 0; i < 1800; ++i)
                {
                    // The right channel runs at twice the left's frequency and half its height;
                    // plotted against each other they trace a figure of eight.
                    const float left = 0.6f * std::sin ((float)i * 0.08f), right = 0.3f * std::sin ((float)i * 0.16f);
                    v->pushWaveform (&left, &right, 1);
                }
            // The child is added before the move, because v is null afterwards. The parent does
            // not own it; the vector does, and the component's address stays the same when the
            // vector grows.
            addAndMakeVisible (*v);
            visualizers.push_back (std::move (v));
        }
        // Calls the handler directly, so the first visualizer gets its mouse-enter handling with
        // no real pointer over the window.
        visualizers[0]->mouseEnter ({juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0, 0, 0, 0, 0,
                                     visualizers[0].get(), visualizers[0].get(), juce::Time(), {}, juce::Time(), 1,
                                     false});
        leds.inLevel = 1.0f;
        leds.outLevel = 0.4f;
        badge.setStatus (1);
        musical.setSummary ("C Harmonic Minor", "4/4");
        pill.onRefreeze = [] {};
        pill.onUnfreeze = [] {};
        // Set before getPreferredWidth is read in the layout below, so the width is asked of the
        // pill in the state that is drawn.
        pill.setFreezeState (2);
        monitor.zoom = 4.0f;
        monitor.scrollNote = 48;
        monitor.noteLevels[60] = 1.0f;
        monitor.noteLevels[64] = 0.6f;
        monitor.noteLevels[67] = 0.3f;
        monitor.modulationValues[1] = 0.6f; // the strips show the channel box's channel
        monitor.pitchBendValues[1] = 0.3f;
        curve.pointY = {0.0f, 0.55f, 0.8f, 1.0f};
        // A C minor chord sounding, the key on A (root marks on the A keys).
        scaleChord.setState (juce::JSON::parse (R"({"rootKey": 9, "scale": 1})"));
        // Indexed by MIDI note: 48, 51 and 55 are C, E flat and G. The braces set the other 125
        // levels to zero.
        std::array<float, 128> levels{};
        levels[48] = 1.0f;
        levels[51] = 0.8f;
        levels[55] = 0.5f;
        scaleChord.setNoteLevels (levels.data());

        // The list gets no bounds here, so this is the width it is told to use: 20 px less than
        // the 360 px preview.
        chat.list.contentWidth = 340;
        chat.list.showAvatars = true;
        WhatsAppChat::Message a;
        a.author = "Ana";
        a.text = "# Chorus idea\n- lift the **bass** an octave\n* keep the hats";
        // A copy keeps the author and timestamp, which gives two messages in a row from the same
        // person.
        WhatsAppChat::Message b = a;
        // Holds one closed bold pair and one marker left open, so both cases of the text
        // formatting are in the picture.
        b.text = "and a **bold** tail without a closing **marker";
        WhatsAppChat::Message own;
        own.isOwn = true;
        own.author = "me";
        own.text = "Sounds good, here is the clip";
        own.timestamp = 1;
        WhatsAppChat::Attachment clip;
        clip.kind = 0;
        clip.label = "MIDI clip, 8 beats";
        own.attachments.push_back (clip);
        chat.list.setMessages ({a, b, own});
        chat.addAndMakeVisible (chat.list);
        // The list stays a child but is hidden, so the bubbles in the picture come from
        // ChatPreview::paint alone.
        chat.list.setVisible (false);

        WhatsAppChat::Attachment beat;
        beat.kind = 1;
        beat.label = "Drum loop";
        partner.addPendingAttachment (beat);
        WhatsAppChat::Attachment lyric;
        lyric.kind = 7;
        lyric.label = "Verse 2 lyrics";
        partner.addPendingAttachment (lyric);

        // Its neighbour compact keeps its defaults, so the picture has a plain button beside a
        // toggled one.
        compactOn.toggleable = true;
        compactOn.toggledOn = true;

        // These bodies capture nothing and build their view afresh on each paint; fields not set
        // here keep the defaults of the view type.
        reverb.body = [] (juce::Graphics& g, juce::Rectangle<float> r)
        {
            ReverbModeView v;
            v.mode = 5;
            v.size = 0.5f;
            v.damping = 0.4f;
            v.hold = 0.3f;
            v.decayLabel = "RT60~1.3s";
            paintReverbModeCurves (g, r, v);
        };
        reverb2.body = [] (juce::Graphics& g, juce::Rectangle<float> r)
        {
            Reverb2View v;
            v.time = 3.0f;
            paintReverb2Ribbon (g, r, v);
        };
        crusher.body = [] (juce::Graphics& g, juce::Rectangle<float> r)
        {
            BitcrusherView v;
            v.bits = 3.0f;
            v.rate = 6000.0f;
            v.label = "3 bit / 6 kHz";
            // The third argument is the middle line of the area: in a 200 x 70 tile the body gets
            // (6, 6, 188, 50), so it is 31.
            paintBitcrusherDisplay (g, r, r.getCentreY(), v);
        };
        toastClock = 10000;
        // Put in place before the pushes below, so that no toast is added while the stack still
        // has another clock.
        toasts.nowMs = [this] { return toastClock; };

        // Later children lie in front of earlier ones. The toasts come last because their area,
        // from x = 702, overlaps the partner panel, which reaches x = 740.
        for (juce::Component* c : std::initializer_list<juce::Component*>{
                 &leds, &badge, &musical, &pill, &monitor, &humanizer, &scaleChord, &curve, &chat, &partner, &compact, &compactOn, &reverb,
                 &reverb2, &crusher, &toasts})
            addAndMakeVisible (c);
        toasts.push ("Bo joined the session", juce::Colour (0xff4caf50));
        toasts.push ("Ana holds the lock on Track 2", juce::Colour (0xffe05656));
        toastClock += 1000; // a second later: fully shown

        // Comes before the placing of the children, as the toasts' position is worked out from the
        // window's size. There is no resized(), so a later change of size would move nothing.
        setSize (1000, 640);
        // Steps of 170 px leave 10 px between the 160 px tiles. Five fit: the fifth ends at 850,
        // and a sixth would run from 860 into the LEDs at 870.
        for (size_t i = 0; i < visualizers.size(); ++i)
            visualizers[i]->setBounds (10 + (int)i * 170, 40, 160, 48);
        leds.setBounds (870, 40, 40, 24);
        badge.setBounds (930, 8, 26, 20);
        musical.setBounds (870, 70, 110, 36);
        pill.setBounds (10, 100, pill.getPreferredWidth(), 26);
        monitor.setBounds (10, 140, 320, 150);
        curve.setBounds (340, 140, 240, 150);
        reverb.setBounds (590, 140, 200, 80);
        reverb2.setBounds (800, 140, 190, 80);
        crusher.setBounds (590, 230, 200, 70);
        compact.setBounds (800, 240, 20, 16);
        compactOn.setBounds (826, 240, 20, 16);
        chat.setBounds (10, 300, 360, 330);
        partner.setBounds (380, 300, 360, 80);
        humanizer.setBounds (380, 390, 240, 90);
        scaleChord.setBounds (380, 490, 310, 145);
        toasts.setBounds (getWidth() - 298, getHeight() - 328, 290, 320);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (ThemePalette::instance().app.pluginWindow.background);
    }
};

TEST (WidgetGallery, ScreenshotOfTheNewWidgets)
{
    // Skips before the global look and feel is touched, so there is nothing to undo on this path.
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    ThemePalette::resetToDefaultsForTesting();
    CustomLookAndFeel look;
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    {
        // The inner block destroys the gallery while look is still alive and still the default,
        // since its widgets draw with it.
        Gallery gallery;
        gallery.addToDesktop (0);
        gallery.setVisible (true);
        // Lets queued work such as timers and asynchronous updates run before the snapshot.
        VirodadTest::pumpMessages (200);
        const auto shot = gallery.createComponentSnapshot (gallery.getLocalBounds());
        // The freeze pill in its stale colour, the cloud badge's green dot.
        EXPECT_GT (shot.getPixelAt (20, 113).getAlpha(), 0);
        if (const auto* dir = std::getenv ("VIRODAD_SCREENSHOT_DIR"))
        {
            const auto file = juce::File (dir).getChildFile ("widget_gallery.png");
            // A FileOutputStream opened on an existing file writes at its end, so an old picture
            // has to go first.
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (shot, out);
        }
        gallery.removeFromDesktop();
    }
    // look is a local about to be destroyed, so the global default must stop pointing at it.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
} // namespace
