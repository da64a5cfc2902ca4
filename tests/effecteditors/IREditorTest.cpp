#include "Common/AudioFormats.h"
#include "effecteditors/EffectEditorFactories.h"
#include "effecteditors/IRInternalEffect.h"
#include "effects/framework/InternalEffectRegistry.h"
#include "support/GoldenImages.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/ThemePalette.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

namespace
{
struct Tree
{
    juce::TemporaryFile dir;
    juce::File root() const { return dir.getFile(); }
    Tree()
    {
        for (const char* path : {"Amp A/4x12 Close.wav", "Amp A/Sub Mic/Room.flac", "Big Hall/Long.wav",
                                 "Plates/Bright.wav", "selected/Fizz.wav", "Direct.aiff", "notes.txt"})
            write (root().getChildFile (path));
    }
    ~Tree() { root().deleteRecursively(); }
    static void write (const juce::File& f)
    {
        f.getParentDirectory().createDirectory();
        if (!f.hasFileExtension ("wav;flac;aiff"))
        {
            f.replaceWithText ("x");
            return;
        }
        juce::AudioBuffer<float> b (1, 441);
        for (int i = 0; i < 441; ++i)
            b.setSample (0, i, std::exp (-i / 40.0f) * (i % 2 == 0 ? 0.8f : -0.6f));
        juce::AudioFormatManager m;
        Virodad::registerAudioFormats (m);
        auto* format = m.findFormatForFileExtension (f.getFileExtension());
        std::unique_ptr<juce::AudioFormatWriter> w (format->createWriterFor (new juce::FileOutputStream (f), 44100, 1, 16, {}, 0));
        w->writeFromAudioSampleBuffer (b, 0, 441);
    }
};
} // namespace

TEST (IREditor, CatalogueFromATree)
{
    Tree tree;
    const auto cat = IRCatalogue::scan (tree.root());
    auto names = cat.builtInNames;
    names.sort (false);
    EXPECT_EQ (names.joinIntoString ("|"), "Amp A/4x12 Close|Amp A/Sub Mic/Room|Direct");
    ASSERT_EQ (cat.selectedFiles.size(), 1);
    EXPECT_EQ (cat.selectedFiles[0].getFileName(), "Fizz.wav");
    EXPECT_EQ (irDisplayName ("Amp A/Sub Mic/Room"), "Amp A / Sub Mic / Room");

    IRInternalEffect panel (tree.root());
    auto& box = panel.getSlot (0).response;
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
    const juce::StringArray files{tree.root().getChildFile ("Direct.aiff").getFullPathName(),
                                  tree.root().getChildFile ("Amp A/4x12 Close.wav").getFullPathName(),
                                  tree.root().getChildFile ("notes.txt").getFullPathName()};
    EXPECT_TRUE (panel.isInterestedInFileDrag (files));
    panel.fileDragEnter (files, 10, row.getCentreY());
    EXPECT_EQ (panel.getDropTargetSlot(), 1);
    panel.filesDropped (files, 10, row.getCentreY());
    EXPECT_EQ (panel.getDropTargetSlot(), -1);
    const auto& slot = panel.getIRState().slots[1];
    EXPECT_TRUE (slot.enabled);
    EXPECT_EQ (slot.presetName, "Direct");
    EXPECT_EQ (slot.irFilePath, files[0]);
    EXPECT_EQ (panel.getSlot (1).response.getText(), "Custom: Direct");
    EXPECT_EQ (published, 1);
    EXPECT_EQ (panel.getStatusText(), "2 IRs active"); // the default state's slot 1 and this one
    EXPECT_FALSE (panel.isInterestedInFileDrag ({tree.root().getChildFile ("notes.txt").getFullPathName()}));
}

TEST (IREditor, LevelKnobAtMinusFortyStoresOneHundredth)
{
    IRInternalEffect panel;
    panel.getSlot (0).level.setValue (-40.0, juce::sendNotificationSync);
    EXPECT_NEAR (panel.getIRState().slots[0].level, 0.01f, 1e-6);
    auto s = IRState();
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
    CustomLookAndFeel look;
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    {
        Tree tree;
        IRInternalEffect panel (tree.root());
        panel.setBounds (0, 0, 500, 320);
        juce::Image image (juce::Image::ARGB, 500, 320, true);
        {
            juce::Graphics g (image);
            panel.paintEntireComponent (g, false);
        }
        if (auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOTS", {}); dir.isNotEmpty())
        {
            juce::FileOutputStream out (juce::File (dir).getChildFile ("ir_editor.png"));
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
