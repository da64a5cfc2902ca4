/*
 * Drives the impulse-response panel through its public calls and child controls and compares the
 * result with the state it holds or reports. Most tests build a Tree of small response files on
 * disk and hand its root to the panel, which fills its response boxes from it. Edits made at a
 * control are expected to reach onStateChanged, while state pushed in with setState is not. Some
 * tests change process-wide things such as the palette, the default look or the remembered folder,
 * so they set or restore these themselves and do not depend on test order.
 */
#include "Common/AudioFormats.h"
#include "effecteditors/EffectEditorFactories.h"
#include "effecteditors/IRInternalEffect.h"
#include "effects/framework/InternalEffectRegistry.h"
#include "support/GoldenImages.h"
#include "support/MessagePump.h"
#include "support/TemporaryHome.h"
#include "widgets/PresetBar.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/ThemePalette.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

namespace
{
// Holds one file for each case of the scan: nested folders, folders the catalogue leaves out (Big
// Hall, Plates), the separate "selected" folder, a file at the root and a text file that is no
// response.
struct Tree
{
    // TemporaryFile only picks an unused path and creates nothing; the folder appears with the
    // first write().
    juce::TemporaryFile dir;
    juce::File root() const { return dir.getFile(); }
    Tree()
    {
        for (const char* path : {"Amp A/4x12 Close.wav", "Amp A/Sub Mic/Room.flac", "Big Hall/Long.wav",
                                 "Plates/Bright.wav", "selected/Fizz.wav", "Direct.aiff", "notes.txt"})
            write (root().getChildFile (path));
    }
    // Runs before the member's own destructor, which could not delete a folder that still has
    // files in it.
    ~Tree() { root().deleteRecursively(); }
    static void write (const juce::File& f)
    {
        // The output stream creates the file but not its folders, so nested ones such as "Amp
        // A/Sub Mic" have to exist first.
        f.getParentDirectory().createDirectory();
        // hasFileExtension takes a list separated by semicolons; notes.txt fails it and becomes a
        // one-character text file, there to be refused.
        if (!f.hasFileExtension ("wav;flac;aiff"))
        {
            f.replaceWithText ("x");
            return;
        }
        // 441 samples at 44100 Hz are 10 ms. The sign alternates and the level falls by a factor
        // of e every 40 samples, to about e^-11 at the end.
        juce::AudioBuffer<float> b (1, 441);
        for (int i = 0; i < 441; ++i)
            b.setSample (0, i, std::exp (-i / 40.0f) * (i % 2 == 0 ? 0.8f : -0.6f));
        juce::AudioFormatManager m;
        Virodad::registerAudioFormats (m);
        auto* format = m.findFormatForFileExtension (f.getFileExtension());
        // The writer takes over the stream, and its destruction at the end of the function
        // completes the header and closes the file before anything scans it.
        std::unique_ptr<juce::AudioFormatWriter> w (format->createWriterFor (new juce::FileOutputStream (f), 44100, 1, 16, {}, 0));
        w->writeFromAudioSampleBuffer (b, 0, 441);
    }
};
} // namespace

TEST (IREditor, CatalogueFromATree)
{
    Tree tree;
    const auto cat = IRInternalEffect::scanBuiltInIRs (tree.root());
    auto names = cat.builtInNames;
    // Directory scans promise no order, so the names are sorted before they are compared as one
    // string.
    names.sort (false);
    EXPECT_EQ (names.joinIntoString ("|"), "Amp A/4x12 Close|Amp A/Sub Mic/Room|Direct");
    ASSERT_EQ (cat.selectedFiles.size(), 1);
    EXPECT_EQ (cat.selectedFiles[0].getFileName(), "Fizz.wav");
    EXPECT_EQ (irDisplayName ("Amp A/Sub Mic/Room"), "Amp A / Sub Mic / Room");

    IRInternalEffect panel (tree.root());
    auto& box = panel.getSlot (0).response;
    // indexOfItemId gives -1 for an unknown id, so this proves that the first selected file has
    // its own entry at selectedBase before its text is read.
    EXPECT_GE (box.indexOfItemId (IRInternalEffect::selectedBase), 0);
    EXPECT_EQ (box.getItemText (box.indexOfItemId (IRInternalEffect::selectedBase)), "Synth: Fizz");
}

TEST (IREditor, DroppedFilesLoadTheFirstIntoTheRowUnderThePointer)
{
    Tree tree;
    IRInternalEffect panel (tree.root());
    panel.setBounds (0, 0, 500, 320);
    int published = 0;
    panel.onStateChanged = [&published] (const juce::var&) { ++published; };
    const auto row = panel.getSlotRowArea (1);
    // The order counts: both audio files could be loaded, but only the first may land in the row.
    // The text file shows that a mixed drag is still accepted.
    const juce::StringArray files{tree.root().getChildFile ("Direct.aiff").getFullPathName(),
                                  tree.root().getChildFile ("Amp A/4x12 Close.wav").getFullPathName(),
                                  tree.root().getChildFile ("notes.txt").getFullPathName()};
    EXPECT_TRUE (panel.isInterestedInFileDrag (files));
    panel.fileDragEnter (files, 10, row.getCentreY());
    EXPECT_EQ (panel.getDropTargetSlot(), 1);
    panel.filesDropped (files, 10, row.getCentreY());
    // -1 means that no row is the target; the drop has to clear the mark that the drag set.
    EXPECT_EQ (panel.getDropTargetSlot(), -1);
    const auto& slot = panel.getIRState().slots[1];
    EXPECT_TRUE (slot.enabled);
    EXPECT_EQ (slot.presetName, "Direct");
    EXPECT_EQ (slot.irFilePath, files[0]);
    EXPECT_EQ (panel.getSlot (1).response.getText(), "Custom: Direct");
    // One drop changes the slot's switch, name and path but is reported as a single edit.
    EXPECT_EQ (published, 1);
    EXPECT_EQ (panel.getStatusText(), "2 IRs active"); // the default state's slot 1 and this one
    EXPECT_FALSE (panel.isInterestedInFileDrag ({tree.root().getChildFile ("notes.txt").getFullPathName()}));
}

// The folder of a picked file is where the next file chooser opens; a file
// that is not taken leaves the remembered folder as it was.
TEST (IREditor, APickedFilesFolderIsRememberedForTheNextChooser)
{
    Tree tree;
    // The folder is a static shared by all panels in the process, so it is cleared here and again
    // at the end to keep the tests independent of each other.
    IRInternalEffect::lastImpulseFolder = {};
    IRInternalEffect panel (tree.root());
    panel.setBounds (0, 0, 500, 320);
    const auto row = panel.getSlotRowArea (0);
    panel.filesDropped ({tree.root().getChildFile ("notes.txt").getFullPathName()}, 10, row.getCentreY());
    EXPECT_TRUE (IRInternalEffect::lastImpulseFolder.isEmpty());
    const auto picked = tree.root().getChildFile ("Amp A/Sub Mic/Room.flac");
    panel.filesDropped ({picked.getFullPathName()}, 10, row.getCentreY());
    EXPECT_EQ (IRInternalEffect::lastImpulseFolder, picked.getParentDirectory().getFullPathName());
    IRInternalEffect::lastImpulseFolder = {};
}

TEST (IREditor, LevelKnobAtMinusFortyStoresOneHundredth)
{
    IRInternalEffect panel;
    // The knob works in decibels and the state in linear gain: 10^(-40 / 20) = 0.01.
    panel.getSlot (0).level.setValue (-40.0, juce::sendNotificationSync);
    EXPECT_NEAR (panel.getIRState().slots[0].level, 0.01f, 1e-6);
    auto s = IRState();
    // No response of this name can be found, yet the box keeps showing the name, marked as
    // missing, instead of falling back to another entry.
    s.slots[2].presetName = "Gone/Cab";
    panel.setState (s.toVar());
    EXPECT_EQ (panel.getSlot (2).response.getText(), "Missing: Gone/Cab");
}

TEST (IREditor, TheRackMakesItAndItsDefaultLooksRight)
{
    registerBuiltInEffectEditors();
    const auto* entry = InternalEffectRegistry::instance().findByTypeId ("ir");
    ASSERT_NE (entry, nullptr);
    ASSERT_TRUE ((bool) entry->editorFactory);
    EXPECT_EQ (entry->editorFactory()->getEffectTypeId(), "ir");

    ThemePalette::resetToDefaultsForTesting();
    // The panel wears the effect's own theme colour, not the general accent.
    EXPECT_EQ (entry->editorFactory()->getAccentColour(), ThemePalette::instance().internalEffects.ir);
    CustomLookAndFeel look;
    // The default look is a bare pointer to a local. The panel lives in the inner block so that it
    // is gone before the pointer is reset, and the reset comes before the look itself is
    // destroyed.
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    {
        VirodadTest::TemporaryHome home; // no presets of the user's in the bar
        Tree tree;
        IRInternalEffect panel (tree.root());
        panel.setBounds (0, 0, 500, 320);
        juce::Image image (juce::Image::ARGB, 500, 320, true);
        {
            // The inner braces end the Graphics before the image is saved or compared;
            // paintEntireComponent draws the child controls too, which paint alone would not.
            juce::Graphics g (image);
            panel.paintEntireComponent (g, false);
        }
        // The picture is saved only when the variable names a folder; the golden comparison below
        // runs either way.
        if (auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOTS", {}); dir.isNotEmpty())
        {
            juce::FileOutputStream out (juce::File (dir).getChildFile ("ir_editor.png"));
            // A FileOutputStream opens an existing file at its end, so without the rewind and
            // truncate a second run would append to the old picture.
            out.setPosition (0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (image, out);
        }
        // The default state: slot 1 plays the built-in "Default", missing from this tree.
        EXPECT_EQ (panel.getStatusText(), "1 IR active");
        EXPECT_EQ (panel.getSlot (0).response.getText(), "Missing: Default");
        EXPECT_TRUE (VirodadTest::matchesGolden (
            image, juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/effecteditors/golden/ir_editor_default.png")));
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

TEST (IREditor, OutputFaderShowsAndStoresTheLevel)
{
    VirodadTest::TemporaryHome home;
    Tree tree;
    IRInternalEffect panel (tree.root());
    juce::var last;
    int reports = 0;
    panel.onStateChanged = [&] (const juce::var& s) { last = s; ++reports; };
    auto& fader = panel.getOutputFader().getSlider();
    EXPECT_NEAR (fader.getValue(), 0.0, 1.0e-9) << "a new panel's fader sits at 0 dB";
    EXPECT_EQ (fader.parameterId, "level");
    struct Case
    {
        float level;
        double shownDb;
    };
    // Linear levels against the decibels shown: 2.0 is 6.02 dB, which the tolerance accepts as
    // 6.0, and 0.0 has no finite value in decibels and shows as the bottom, -60.
    for (const auto& c : std::initializer_list<Case>{{2.0f, 6.0}, {0.0f, -60.0}, {1.0f, 0.0}, {0.5f, 20.0 * std::log10 (0.5)}})
    {
        // Starts from the panel's own state so that only the level differs from one case to the
        // next.
        auto s = IRState::fromVar (panel.getState());
        s.level = c.level;
        panel.setState (s.toVar());
        EXPECT_NEAR (fader.getValue(), c.shownDb, 0.06) << c.level; // the fader's step
    }
    EXPECT_EQ (reports, 0) << "state from outside is not reported";
    fader.setValue (-12.0, juce::sendNotificationSync);
    EXPECT_EQ (reports, 1);
    EXPECT_NEAR (IRState::fromVar (last).level, std::pow (10.0f, -12.0f / 20.0f), 1.0e-4f);
    // The mapping is not symmetric at the bottom: a stored 0 shows as -60 dB, but moving the fader
    // there stores 10^(-60 / 20) = 0.001.
    fader.setValue (-60.0, juce::sendNotificationSync);
    EXPECT_NEAR (IRState::fromVar (last).level, 0.001f, 1.0e-5f) << "the bottom of the fader is quiet, not silent";
}

TEST (IREditor, ThePresetBarFilesCabinetPresetsAndLoadsThem)
{
    VirodadTest::TemporaryHome home;
    Tree tree;
    IRInternalEffect panel (tree.root());
    ASSERT_NE (panel.getPresetBar(), nullptr);
    EXPECT_EQ (panel.getPresetBar()->getManager().typeId, "cabinet");
    juce::var last;
    panel.onStateChanged = [&] (const juce::var& s) { last = s; };
    IRState preset;
    preset.mix = 0.4f;
    preset.slots[2].enabled = true;
    preset.slots[2].presetName = "Direct";
    // Unlike setState, applying a preset through the bar counts as an edit: the panel takes the
    // state and also reports it, which is how last gets its value.
    ASSERT_TRUE (panel.getPresetBar()->applyPresetState (preset.toVar()));
    EXPECT_NEAR (panel.getIRState().mix, 0.4f, 1.0e-6f);
    EXPECT_EQ (panel.getSlot (2).response.getText(), "Direct");
    EXPECT_NEAR (IRState::fromVar (last).mix, 0.4f, 1.0e-6f);
    // Compared as JSON text because two vars that hold objects are equal only when they hold the
    // same object, not the same contents.
    EXPECT_EQ (juce::JSON::toString (panel.getPresetBar()->getCurrentState()), juce::JSON::toString (panel.getState()));
}

TEST (IREditor, EqBandsMapBothWays)
{
    IREqSettings eq;
    eq.hpFreq = 80.0f, eq.hpQ = 0.9f;
    eq.b1Freq = 300.0f, eq.b1Gain = -3.0f, eq.b1Q = 1.5f;
    eq.b2Freq = 1200.0f, eq.b2Gain = 2.0f, eq.b2Q = 0.8f;
    eq.b3Freq = 5000.0f, eq.b3Gain = 4.5f, eq.b3Q = 2.0f;
    eq.lpFreq = 12000.0f, eq.lpQ = 0.6f;
    // The five bands run high-pass, three peaks, low-pass, with kinds 0, 1 and 2 in that order.
    // The cuts have no gain setting, so theirs reads 0.
    auto bands = IRInternalEffect::bandsOf (eq);
    EXPECT_EQ (bands[0].kind, 0);
    EXPECT_EQ (bands[2].kind, 1);
    EXPECT_EQ (bands[4].kind, 2);
    EXPECT_EQ (bands[0].gain, 0.0f);
    EXPECT_EQ (bands[3].gain, 4.5f);
    IREqSettings back;
    bands[0].gain = 9.0f; // the cut's gain is not the setting's
    IRInternalEffect::copyBands (bands, back);
    EXPECT_TRUE (back == eq);
}

TEST (IREditor, SlotEqCallOutEditsItsSlotAndOutlivesThePanelSafely)
{
    VirodadTest::TemporaryHome home;
    Tree tree;
    // Held by pointer so that the test can destroy the panel while the call-out box is still open.
    auto panel = std::make_unique<IRInternalEffect> (tree.root());
    panel->setSize (500, 320);
    panel->addToDesktop (0);
    panel->setVisible (true);
    int reports = 0;
    juce::var last;
    panel->onStateChanged = [&] (const juce::var& s) { last = s; ++reports; };
    // The box is a desktop window of its own and not a child of the panel, so the search goes
    // through the desktop's windows. It returns null until the box has opened.
    auto findPopup = []() -> InstrumentEQPopup*
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
                for (auto* child : box->getChildren())
                    if (auto* popup = dynamic_cast<InstrumentEQPopup*> (child))
                        return popup;
        return nullptr;
    };
    // triggerClick only posts a message, so the click happens once the message loop runs; hence
    // the wait below.
    panel->getSlot (1).eq.triggerClick();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return findPopup() != nullptr; }));
    auto* popup = findPopup();
    auto bands = popup->getBands();
    EXPECT_EQ (bands[1].frequency, 200.0f) << "the slot's EQ, at its defaults";
    bands[1].gain = -5.0f;
    bands[4].frequency = 9000.0f;
    popup->setBands (bands);
    // The test fires the callback by hand in place of a mouse edit; setBands and this call
    // together must give exactly one report.
    popup->onChange();
    EXPECT_EQ (reports, 1);
    const auto stored = IRState::fromVar (last);
    EXPECT_EQ (stored.slots[1].eq.b1Gain, -5.0f);
    EXPECT_EQ (stored.slots[1].eq.lpFreq, 9000.0f);
    // The edit must stay in slot index 1: neither its neighbour nor the panel-wide EQ may move.
    EXPECT_EQ (stored.slots[0].eq.b1Gain, 0.0f);
    EXPECT_EQ (stored.eq.lpFreq, 20000.0f);

    // A SafePointer turns null when its component is deleted, so it can tell both that the popup
    // survived the panel and, later, that it has closed.
    juce::Component::SafePointer<InstrumentEQPopup> open (popup);
    panel.reset();
    ASSERT_NE (open.getComponent(), nullptr) << "the box outlives the panel";
    open->onChange(); // copies nowhere
    EXPECT_EQ (reports, 1);
    // dismiss is carried out by a later message, so messages are pumped until the popup is gone
    // and no window is left for the next test.
    if (auto* box = open->findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
    VirodadTest::pumpMessagesUntil ([&] { return open.getComponent() == nullptr; });
}

// Only the row a file is dragged over is marked: the primary accent at 0.18
// over it and a 2-px outline at 0.85; the other rows get no fill of their own.
TEST (IREditor, OnlyTheDropRowIsMarked)
{
    ThemePalette::resetToDefaultsForTesting();
    Tree tree;
    IRInternalEffect panel (tree.root());
    panel.setBounds (0, 0, 500, 320);
    const auto paintPanel = [&panel]
    {
        juce::Image image (juce::Image::ARGB, 500, 320, true);
        juce::Graphics g (image);
        // Calls paint alone, without the child controls, which would otherwise cover the row's
        // fill at the points sampled.
        panel.paint (g);
        return image;
    };
    const auto plain = paintPanel();
    const auto row = panel.getSlotRowArea (1), other = panel.getSlotRowArea (2);
    ASSERT_GT (row.getHeight(), 0);
    const juce::StringArray files{tree.root().getChildFile ("Direct.aiff").getFullPathName()};
    panel.fileDragEnter (files, 10, row.getCentreY());
    ASSERT_EQ (panel.getDropTargetSlot(), 1);
    const auto marked = paintPanel();

    const auto accent = ThemePalette::instance().accent.primary;
    // Allows 2 steps per channel for rounding when 8-bit colours are blended; alpha is not
    // compared.
    const auto near = [] (juce::Colour a, juce::Colour b)
    {
        return std::abs ((int) a.getRed() - (int) b.getRed()) <= 2 && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= 2
               && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= 2;
    };
    const auto inside = juce::Point<int> (row.getCentreX(), row.getCentreY());
    EXPECT_TRUE (near (marked.getPixelAt (inside.x, inside.y),
                       plain.getPixelAt (inside.x, inside.y).overlaidWith (accent.withAlpha (0.18f))));
    // The outline's 2 px lie inside the row, over the fill.
    const auto distance = [accent] (juce::Colour c)
    {
        return std::abs ((int) c.getRed() - (int) accent.getRed()) + std::abs ((int) c.getGreen() - (int) accent.getGreen())
               + std::abs ((int) c.getBlue() - (int) accent.getBlue());
    };
    // One pixel in from the left edge is still within the 2-px outline, where the accent at 0.85
    // must show more strongly than at the row's centre.
    EXPECT_LT (distance (marked.getPixelAt (row.getX() + 1, inside.y)), distance (marked.getPixelAt (inside.x, inside.y)));
    EXPECT_EQ (marked.getPixelAt (other.getCentreX(), other.getCentreY()),
               plain.getPixelAt (other.getCentreX(), other.getCentreY()));
}

// Muted, the panel takes no edits and its view draws dimmed; unmuted, all
// comes back, the enable boxes only where the slot holds a response.
TEST (IREditor, MutingDisablesTheEditsAndDimsTheView)
{
    Tree tree;
    IRInternalEffect panel (tree.root());
    panel.setMuted (true);
    for (int s = 0; s < 4; ++s)
    {
        auto& c = panel.getSlot (s);
        for (juce::Component* comp : std::initializer_list<juce::Component*>{&c.response, &c.load, &c.level, &c.pan,
                                                                             &c.delay, &c.polarity, &c.eq, &c.enable})
            EXPECT_FALSE (comp->isEnabled()) << "slot " << s;
    }
    EXPECT_TRUE (panel.getWaveform().isDimmed());
    panel.setMuted (false);
    EXPECT_TRUE (panel.getSlot (1).load.isEnabled());
    EXPECT_TRUE (panel.getSlot (0).enable.isEnabled()); // slot 1 holds "Default"
    // An empty slot can load a response but has nothing to switch on yet.
    EXPECT_FALSE (panel.getSlot (1).enable.isEnabled());
    EXPECT_FALSE (panel.getWaveform().isDimmed());
}

// A panel with its own modulator strip lays its content out to the right of it.
TEST (IREditor, TheContentStartsRightOfThePanelsModulatorStrip)
{
    struct Strip : ModulatorStripContract
    {
        int getModulatorAreaWidth (int) const override { return 100; }
    } strip;
    // The strip is declared before the panels and so outlives them; the panel is given its
    // address.
    IRInternalEffect plain, withStrip;
    // Set before setSize so that the first layout already leaves room for the strip.
    withStrip.modulatorPanel = &strip;
    for (auto* panel : {&plain, &withStrip})
        panel->setSize (700, 320);
    // The left edge moves by the strip's 100 px while the right edge stays, so the content gets
    // narrower and is not pushed out of the panel.
    EXPECT_EQ (withStrip.getSlot (0).enable.getX(), plain.getSlot (0).enable.getX() + 100);
    EXPECT_EQ (withStrip.getSlot (0).response.getRight(), plain.getSlot (0).response.getRight());
}
