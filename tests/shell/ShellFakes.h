#pragma once

#include "app/settings/SettingsFile.h"
#include "engine/TrackContent.h"
#include "shell/ContentEditorContainer.h"
#include "shell/StateSyncShell.h"
#include "store/AppState.h"
#include "store/StateStore.h"
#include "support/DesktopWindows.h"
#include "theme/Typography.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <initializer_list>
#include <optional>

namespace VirodadTest
{
// Notes as the store holds them: note number, start and duration in beats, velocity 100.
inline juce::var notesJson (std::initializer_list<std::array<double, 3>> notes)
{
    juce::Array<juce::var> list;
    for (const auto& n : notes)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("note", (int)n[0]);
        o->setProperty ("velocity", 100);
        o->setProperty ("start", n[1]);
        o->setProperty ("duration", n[2]);
        list.add (juce::var (o));
    }
    return juce::var (list);
}

// An undoable fader move, as the mixer dispatches it.
inline VirodadStore::SetTrackVolumeAction volumeAction (int track, float value)
{
    VirodadStore::SetTrackVolumeAction a;
    a.trackIndex = track;
    a.volume = value;
    a.undo = VirodadStore::makeActionUndoInfo ("Set track volume", true, false);
    return a;
}

// Points HOME at a folder of the test's own (settings, credentials, recent
// projects, flags) for the fixture's lifetime; a display, when there is one,
// is made ready for windows.
class ShellHomeFixture : public ::testing::Test
{
protected:
    juce::TemporaryFile homeName;
    juce::File home = homeName.getFile();
    juce::String previousHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});

    void SetUp() override
    {
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        unsetenv ("XDG_CONFIG_HOME");
        unsetenv ("VIRODAD_OPENGL");
        Virodad::settingsFile().getParentDirectory().createDirectory();
        // As a fresh program in test mode starts, whatever an earlier test zoomed or chose.
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
        Virodad::setGlobalTypographyPreset ("inherit");
        // Before anything reaches the window system, whose atoms are read once.
        VirodadTest::prepareDesktopForWindows();
    }
    void TearDown() override
    {
        setenv ("HOME", previousHome.toRawUTF8(), 1);
        home.deleteRecursively();
    }
};

// A clip editor that shows one clip id and empties itself when told.
class FakeContentEditor : public juce::Component, public Virodad::IContentEditor
{
public:
    explicit FakeContentEditor (juce::String id) : editorId (std::move (id)) {}

    juce::String getEditorId() const override { return editorId; }
    bool handlesKind (int) const override { return true; }
    void setContent (juce::int64 contentId) override { shown = contentId; }
    juce::int64 getContent() const override { return shown; }
    void setTitle (const juce::String& t) override { title = t; }
    juce::String getTitle() const override { return title; }
    void setActive (bool a) override { active = a; }
    bool isActive() const override { return active; }
    juce::Component* getComponent() override { return this; }
    void setTrackColour (juce::Colour) override {}
    void setPlayheadPosition (double) override {}
    void clearLoopRange() override {}
    std::pair<double, double> getLoopRange() const override { return {0.0, -1.0}; }
    void setLoopRange (double, double) override {}
    bool hasLoopRange() const override { return false; }
    int getKindCode() const override { return 1; }

    void contentRemoved (juce::int64 contentId) override
    {
        told.push_back (contentId);
        if (contentId == shown)
            shown = 0;
    }

    juce::String editorId;
    juce::int64 shown = 0;
    juce::String title;
    bool active = false;
    std::vector<juce::int64> told;
};

// The shell members the state-sync callbacks use, with a log of the UI steps.
class FakeShell : public juce::Component, public Virodad::StateSyncShell
{
public:
    explicit FakeShell (VirodadStore::StateStore& s) : store (s) {}

    juce::Component& getShellComponent() override { return *this; }
    VirodadStore::StateStore& getStore() override { return store; }
    bool isShuttingDown() const override { return shuttingDown; }
    juce::int64 getStateGeneration() const override { return generation; }

    void applyStateWithUiApplier (const VirodadStore::AppState& state) override
    {
        steps.add ("applier:" + juce::String ((int)state.tracks.size()));
    }
    void refreshRunningSamplePreview() override { steps.add ("preview"); }
    void showStateInContentEditorPresenter (const VirodadStore::AppState&) override { steps.add ("presenter"); }
    void setReconcileTimeMs (double ms) override { reconcileMs = ms; }

    Virodad::ContentEditorContainer* getContentEditorContainer() override { return container; }
    void forgetRemovedContent (const TrackContent* identity) override { forgotten.push_back (identity); }
    TrackContent* getActiveContent() const override { return activeContent; }
    void clearActiveContent() override { activeContent = nullptr; }
    std::optional<juce::int64> getArrangementActiveContentId() const override { return arrangementActive; }
    void clearArrangementActiveContent() override { arrangementActive.reset(); }
    std::vector<Virodad::RecordingTakeClip>& getRecordingNoteClips() override { return noteTakes; }
    std::vector<Virodad::RecordingTakeClip>& getRecordingAudioClips() override { return audioTakes; }

    VirodadStore::StateStore& store;
    bool shuttingDown = false;
    juce::int64 generation = 0;
    juce::StringArray steps;
    double reconcileMs = -1.0;
    Virodad::ContentEditorContainer* container = nullptr;
    TrackContent* activeContent = nullptr;
    std::optional<juce::int64> arrangementActive;
    std::vector<Virodad::RecordingTakeClip> noteTakes, audioTakes;
    std::vector<const TrackContent*> forgotten;
};
} // namespace VirodadTest
