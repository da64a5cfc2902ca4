// The stem choice dialog and the model-cache probe, with fake interpreters:
// one printing the marker, one that never finishes.

#include "shell/stems/DemucsStemSelectionDialog.h"
#include "shell/stems/ModelCacheProbe.h"

#include <gtest/gtest.h>

namespace
{
juce::File fakeInterpreter (const juce::String& name, const juce::String& body)
{
    auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("virodad-" + name + "-" + juce::String (juce::Random::getSystemRandom().nextInt64()));
    file.replaceWithText ("#!/bin/sh\n" + body + "\n", false, false, "\n");
    file.setExecutePermission (true);
    return file;
}

TEST (ModelCacheProbe, ReadsTheMarkerLine)
{
    struct Case
    {
        const char* output;
        Virodad::ModelCacheFlags flags;
    };
    const Case cases[] = {
        {"VIRODAD_MODEL_CACHE 1 0\n", {1, 0}},
        {"warning: something\nVIRODAD_MODEL_CACHE  0   1\nVIRODAD_MODEL_CACHE 1 1", {0, 1}},
        {"VIRODAD_MODEL_CACHE 1", {0, 0}},
        {"VIRODAD_MODEL_CACHE 7 yes", {0, 0}},
        {"", {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ (Virodad::parseModelCacheOutput (c.output), c.flags) << c.output;
}

TEST (ModelCacheProbe, RunsTheInterpreterAndKillsOneThatHangs)
{
    const auto marker = fakeInterpreter ("marker", "echo loading; echo 'VIRODAD_MODEL_CACHE 1 0'");
    EXPECT_EQ (Virodad::probeModelCache (marker, 5000), (Virodad::ModelCacheFlags{1, 0}));

    const auto hangs = fakeInterpreter ("hang", "exec sleep 30");
    const auto started = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (Virodad::probeModelCache (hangs, 300), (Virodad::ModelCacheFlags{0, 0}));
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 3000.0);

    EXPECT_EQ (Virodad::probeModelCache (juce::File ("/nonexistent/python3"), 300), (Virodad::ModelCacheFlags{0, 0}));

    // A check that goes before its probe ends kills it, joins, and reports nothing.
    bool reported = false;
    const auto before = juce::Time::getMillisecondCounterHiRes();
    {
        Virodad::ModelCacheCheck check (hangs, [&reported] (Virodad::ModelCacheFlags) { reported = true; }, 15000);
        juce::Thread::sleep (100);
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_FALSE (reported);
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - before, 3000.0);
    marker.deleteFile();
    hangs.deleteFile();
}

TEST (DemucsStemSelectionDialog, TheNoteFollowsTheChosenModelAndNoStemKeepsItOpen)
{
    DemucsStemSelectionDialog dialog;
    EXPECT_EQ (dialog.getInformationText(), "Checking whether the model is already downloaded...");
    dialog.setModelCacheFlags (1, 0);
    EXPECT_EQ (dialog.getInformationText(), "Model already downloaded - no extra download needed.");
    dialog.quality.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (dialog.getInformationText(), "First use downloads the model (~300 MB, one time).");

    // It opens with all four stems and the fast model.
    const auto opened = dialog.currentSelection();
    EXPECT_TRUE (opened.vocals && opened.drums && opened.bass && opened.instruments);
    int confirmed = 0;
    DemucsStemSelectionDialog::Selection chosen;
    dialog.onConfirm = [&] (const DemucsStemSelectionDialog::Selection& s) { ++confirmed; chosen = s; };
    for (auto* t : {&dialog.vocals, &dialog.drums, &dialog.bass, &dialog.instruments})
        t->setToggleState (false, juce::dontSendNotification);
    dialog.confirm();
    EXPECT_EQ (confirmed, 0);
    EXPECT_TRUE (dialog.extractButton.isEnabled());
    dialog.bass.setToggleState (true, juce::dontSendNotification);
    dialog.confirm();
    EXPECT_EQ (confirmed, 1);
    EXPECT_TRUE (chosen.bass && chosen.highQuality && ! chosen.vocals);
    EXPECT_FALSE (dialog.extractButton.isEnabled());

    // A picture to look at.
    DemucsStemSelectionDialog shown;
    shown.setModelCacheFlags (0, 1);
    const auto image = shown.createComponentSnapshot (shown.getLocalBounds());
    juce::PNGImageFormat png;
    juce::FileOutputStream out (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("stemDialog.png"));
    if (out.openedOk())
    {
        out.setPosition (0);
        out.truncate();
        png.writeImageToStream (image, out);
    }
    EXPECT_EQ (image.getWidth(), 440);
}
} // namespace
