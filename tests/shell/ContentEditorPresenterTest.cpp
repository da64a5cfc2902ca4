/*
 * Runs a ContentEditorPresenter against recording callbacks and checks which clip each editor
 * holds, which editor the container has in front and what was called. Rig owns the editors,
 * container and clips, and its callbacks append short words to one list; tests compare the joined
 * list, so order and number of calls matter as well as kind. stateWith builds project states,
 * handed to the presenter directly or put in a StateStore. Tests about picking or deselecting
 * clips build a second presenter on the rig's container and editors, with a store and just the
 * callbacks they watch, and leave the rig's own presenter idle.
 */
#include "editors/ContentEditorBase.h"
#include "engine/TrackContent.h"
#include "shell/ContentEditorContainer.h"
#include "shell/ContentEditorPresenter.h"
#include "store/AppState.h"
#include "store/StateStore.h"

#include <gtest/gtest.h>

// The presenter between the clip selection and the three bottom editors, with
// stand-in editors that keep what they are given.
namespace
{
using Virodad::ContentEditorPresenter;
using Type = VirodadStore::ContentState::Type;

// Keeps the clip id in a plain field, so a test can read what an editor was left with. Title,
// track colour and the active flag are not overridden here, so the tests see the base class's own
// handling of them.
class FakeEditor : public Virodad::ContentEditorBase
{
public:
    // The id also decides which kind the fake accepts, so "pianoroll" and "sampleeditor" must be
    // spelled exactly as handlesKind compares them.
    explicit FakeEditor (const char* id) : editorId (id) {}
    juce::String getEditorId() const override { return editorId; }
    // As the real editors: 1 notes, 2 audio, 3 beats.
    bool handlesKind (int kind) const override
    {
        // Every id other than the two compared ends at 3. These codes are not the values of
        // TrackContent::type: the first test expects a clip of type 2 to reach no editor, while
        // code 2 here belongs to the sample editor.
        return kind == (editorId == "pianoroll" ? 1 : editorId == "sampleeditor" ? 2 : 3);
    }
    void setContent (juce::int64 id) override { content = id; }
    juce::int64 getContent() const override { return content; }
    void clearLoopRange() override {}
    // An end below the start stands for no range, in step with hasLoopRange returning false.
    std::pair<double, double> getLoopRange() const override { return {0.0, -1.0}; }
    void setLoopRange (double, double) override {}
    bool hasLoopRange() const override { return false; }
    // The same answer from all three fakes; handlesKind is what tells them apart.
    int getKindCode() const override { return 1; }
    void contentRemoved (juce::int64) override {}

    juce::String editorId;
    juce::int64 content = 0;
};

// The callbacks capture this and the presenter gets pointers to the members, so a Rig has to stay
// where it was constructed.
struct Rig
{
    // Neither a store nor findContent is set, so tests with this presenter hand it clips and
    // states themselves.
    Rig()
    {
        for (auto* e : {&roll, &sample, &beats})
            container.registerEditor (e);
        ContentEditorPresenter::Dependencies d;
        d.container = &container;
        d.pianoRoll = &roll;
        d.sampleEditor = &sample;
        d.beatsEditor = &beats;
        // One fixed colour whatever the clip, so a bound editor can be checked against a known
        // value.
        d.trackColourForContent = [] (TrackContent*) { return juce::Colour (0xff123456); };
        d.reloadSampleContent = [this] { calls.add ("reload"); };
        // A null clip is logged as id 0, so "beats 0" means that the beats editor was told to let
        // go of its clip.
        d.bindBeatsContent = [this] (TrackContent* c, BeatsEngine*) { calls.add ("beats " + juce::String (c != nullptr ? c->uniqueId : 0)); };
        // Kept as a value and not logged, so locking does not show up in the call strings the
        // tests compare.
        d.setNotesInteractionLocked = [this] (bool b) { locked = b; };
        d.setSampleContentChanged = [this] (bool) { calls.add ("sample changed"); };
        // The flag becomes two different words, which lets a test tell a move to another clip from
        // a new state with the same clip.
        d.revealContentTab = [this] (bool changed) { calls.add (changed ? "reveal changed" : "reveal"); };
        d.hideContentTab = [this] { calls.add ("hide"); };
        // The dependencies are moved in, so every callback has to be set before this line.
        presenter = std::make_unique<ContentEditorPresenter> (std::move (d));
    }

    // The rig owns the clip through a unique_ptr, so the returned reference stays valid when later
    // clips make the vector grow; tests hold several at once.
    TrackContent& clip (juce::int64 id, int kind, const char* name)
    {
        auto& c = *clips.emplace_back (std::make_unique<TrackContent>());
        c.uniqueId = id;
        c.type = kind;
        c.name = name;
        return c;
    }

    // Declared before the container and the presenter, and so destroyed after both: neither
    // outlives the editors it points to.
    FakeEditor roll{"pianoroll"}, sample{"sampleeditor"}, beats{"beatseditor"};
    Virodad::ContentEditorContainer container;
    std::unique_ptr<ContentEditorPresenter> presenter;
    std::vector<std::unique_ptr<TrackContent>> clips;
    juce::StringArray calls;
    bool locked = false;
};

// A state holding clips of the given types under ids 41, 42, ...; `selected` in that order.
VirodadStore::AppState stateWith (std::vector<Type> types, std::vector<juce::int64> selected)
{
    VirodadStore::AppState s;
    juce::int64 id = 41;
    for (const auto t : types)
    {
        VirodadStore::ContentState c;
        c.id = id;
        c.type = t;
        // The key and c.id are the same number, since id is raised only for the next clip: {Notes,
        // Sample} gives notes clip 41 and audio clip 42.
        s.contents.insert_or_assign (id++, c);
    }
    // The ids are not checked against the clips, so a test can select one that does not exist,
    // such as 999.
    s.editorView.selectedContentIds = std::move (selected);
    return s;
}
} // namespace

TEST (ContentEditorPresenter, AClipIsBoundToTheEditorOfItsKindAndTheOthersAreEmptied)
{
    // One row per kind: the id each editor should end with, 0 for empty, and the word the beats
    // callback should log.
    const struct
    {
        const char* name;
        int kind; // -1: no clip
        juce::int64 roll, sample, beats;
        const char* beatsCall;
    } rows[] = {
        {"notes", TrackContent::notesKind, 7, 0, 0, "beats 0"},
        {"audio", TrackContent::sampleKind, 0, 7, 0, "beats 0"},
        {"pattern", TrackContent::beatsKind, 0, 0, 7, "beats 7"},
        {"no editor for the kind", 2, 0, 0, 0, "beats 0"},
        {"no clip", -1, 0, 0, 0, "beats 0"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // A fresh rig for each row, so no binding or logged call carries over from the row before.
        Rig rig;
        for (auto* e : {&rig.roll, &rig.sample, &rig.beats})
        {
            e->setContent (99); // an old clip everywhere
            // All three start active, so an editor that gets no clip has to be switched off, not
            // just left alone.
            e->setActive (true);
        }
        auto* clip = row.kind < 0 ? nullptr : &rig.clip (7, row.kind, "Verse");
        rig.presenter->showContentInEditors (clip);
        EXPECT_EQ (rig.roll.content, row.roll);
        EXPECT_EQ (rig.sample.content, row.sample);
        // Tested for membership and not as the whole list, because replacing clip 99 may log calls
        // for the sample editor too.
        EXPECT_TRUE (rig.calls.contains (row.beatsCall)) << rig.calls.joinIntoString ("|");
        for (auto* e : {&rig.roll, &rig.sample, &rig.beats})
        {
            // The beats clip goes out through bindBeatsContent, which in this rig only logs, so
            // the fake's content field need not become 7. In the pattern row the beats editor
            // therefore counts as bound by the row alone.
            const bool bound = e->content == 7 || (e == &rig.beats && row.beats == 7);
            EXPECT_EQ (e->isActive(), bound) << e->editorId;
            if (bound)
            {
                EXPECT_EQ (e->getTitle(), "Verse");
                EXPECT_EQ (e->getTrackColour(), juce::Colour (0xff123456));
            }
        }
    }
}

// Binding the same audio clip again must make the editor read it afresh, since the clip may have
// changed under an unchanged id; a real switch is reported through the other callback instead.
TEST (ContentEditorPresenter, TheSampleEditorReadsItsOwnClipAgainAndReportsOnlyASwitch)
{
    Rig rig;
    auto& a = rig.clip (5, TrackContent::sampleKind, "A");
    auto& b = rig.clip (6, TrackContent::sampleKind, "B");
    rig.presenter->showContentInEditors (&a);
    rig.presenter->showContentInEditors (&a);
    // The first binding, from an empty editor, logs just "beats 0"; the second adds "reload|beats
    // 0".
    EXPECT_EQ (rig.calls.joinIntoString ("|"), "beats 0|reload|beats 0") << "the second binding reloads";
    rig.calls.clear();
    rig.presenter->showContentInEditors (&b);
    // A switch from 5 to 6 does not also log a reload.
    EXPECT_EQ (rig.calls.joinIntoString ("|"), "sample changed|beats 0");
    EXPECT_EQ (rig.sample.content, 6);
}

TEST (ContentEditorPresenter, ANotesClipBeingRecordedLocksTheRollUntilItsFlagClears)
{
    Rig rig;
    auto& take = rig.clip (8, TrackContent::notesKind, "Recording");
    take.isRecording = true;
    rig.presenter->showContentInEditors (&take);
    EXPECT_TRUE (rig.locked);
    // Clearing the flag does not call the presenter by itself, so the clip is shown again to have
    // the lock worked out anew.
    take.isRecording = false;
    rig.presenter->showContentInEditors (&take);
    EXPECT_FALSE (rig.locked);
    // The notes clip counts as recording again but is not the one shown next: the lock follows the
    // clip on show, not any clip that records.
    take.isRecording = true;
    rig.presenter->showContentInEditors (&rig.clip (9, TrackContent::sampleKind, "Vox"));
    EXPECT_FALSE (rig.locked) << "an audio clip leaves the roll unlocked";
}

// The tab comes forward when the selection moves to another clip, not on every
// change of the project (a fader moved in the mixer tab leaves the mixer in front).
TEST (ContentEditorPresenter, TheTabComesForwardOnlyWhenTheSelectionMovesToAnotherClip)
{
    Rig rig;
    // Feeds one state and returns just the calls it caused. None of the expected strings holds a
    // "beats" word: following a state picks the editor and the tab but binds no clip.
    const auto follow = [&rig] (const VirodadStore::AppState& s)
    {
        rig.calls.clear();
        rig.presenter->showBeatsContent (s);
        return rig.calls.joinIntoString ("|");
    };
    const auto active = [&rig]
    {
        auto* e = rig.container.getActiveEditor();
        return e != nullptr ? e->getEditorId() : juce::String ("none");
    };
    // With stateWith's numbering these are 41 notes, 42 audio, 43 automation and 44 beats.
    const auto types = std::vector<Type>{Type::Notes, Type::Sample, Type::Automation, Type::Beats};

    EXPECT_EQ (follow (stateWith (types, {41})), "reveal changed");
    EXPECT_EQ (active(), "pianoroll");
    EXPECT_EQ (follow (stateWith (types, {41})), "reveal");
    // 999 has no clip and is passed over; 42 then wins over 41 because the order of the selection
    // counts, not the order of the ids.
    EXPECT_EQ (follow (stateWith (types, {999, 42, 41})), "reveal changed") << "the first clip that exists";
    EXPECT_EQ (active(), "sampleeditor");
    EXPECT_EQ (follow (stateWith (types, {44})), "reveal changed");
    EXPECT_EQ (active(), "beatseditor");
    EXPECT_EQ (follow (stateWith (types, {43})), "hide") << "an automation clip has no editor";
    EXPECT_EQ (active(), "none");
    // Clip 41 was followed before, but the automation clip in between ended that, so it counts as
    // a move again.
    EXPECT_EQ (follow (stateWith (types, {41})), "reveal changed");
    EXPECT_EQ (follow (stateWith (types, {})), "hide");
    EXPECT_EQ (active(), "none");
    EXPECT_EQ (follow (stateWith (types, {})), "") << "put aside once: the user may open the empty tab";
    EXPECT_EQ (follow (stateWith (types, {41})), "reveal changed") << "after no selection the same clip is new again";
}

TEST (ContentEditorPresenter, AClipThatRecordingCreatesDoesNotPullTheTabForward)
{
    Rig rig;
    const auto types = std::vector<Type>{Type::Notes, Type::Notes};
    // Announced before any state selects the clip; otherwise the first state would already bring
    // the tab forward.
    rig.presenter->setPendingContent (42);
    rig.presenter->showBeatsContent (stateWith (types, {42}));
    // The same state twice, because a take brings many state changes: the first one must not use
    // up the wait.
    rig.presenter->showBeatsContent (stateWith (types, {42}));
    EXPECT_TRUE (rig.calls.isEmpty()) << rig.calls.joinIntoString ("|");
    EXPECT_EQ (rig.container.getActiveEditor(), &rig.roll) << "the take still shows in its editor";
    EXPECT_EQ (rig.presenter->getPendingContent(), 42);

    rig.presenter->showBeatsContent (stateWith (types, {41}));
    EXPECT_EQ (rig.calls.joinIntoString ("|"), "reveal changed");
    EXPECT_EQ (rig.presenter->getPendingContent(), 0) << "another clip's selection ends the wait";
}

TEST (ContentEditorPresenter, DeselectAllEmptiesTheEditorsAndHidesTheTabWithoutAnUndoEntry)
{
    Rig r;
    VirodadStore::StateStore store;
    store.replaceState (stateWith ({Type::Notes}, {41}), true);
    // Starts at a value the presenter is not expected to send, so the 0 checked below proves that
    // the callback ran.
    juce::int64 arrangementActive = -1;
    int selectedCleared = 0;
    ContentEditorPresenter::Dependencies d;
    d.store = &store;
    d.container = &r.container;
    d.pianoRoll = &r.roll;
    // Counts only calls that pass null, so selecting some clip would leave the count at 0.
    d.setSelectedContent = [&] (TrackContent* c) { selectedCleared += c == nullptr ? 1 : 0; };
    d.setArrangementActiveContent = [&] (juce::int64 id) { arrangementActive = id; };
    d.hideContentTab = [&r] { r.calls.add ("hide"); };
    ContentEditorPresenter presenter (std::move (d));
    r.container.setActiveEditor (&r.roll);
    // Read after the state is put in, so whatever that did to the history is not counted.
    const auto undoBefore = store.getUndoHistory().size();

    presenter.handleIntent (Virodad::ContentEditor::DeselectAllContentIntent{});

    EXPECT_TRUE (store.getState().editorView.selectedContentIds.empty());
    EXPECT_EQ (store.getUndoHistory().size(), undoBefore) << "deselecting makes no undo entry";
    EXPECT_EQ (selectedCleared, 1);
    EXPECT_EQ (arrangementActive, 0);
    EXPECT_EQ (r.container.getActiveEditor(), nullptr);
    // The whole list is compared, so the tab is hidden exactly once.
    EXPECT_EQ (r.calls, juce::StringArray ("hide"));
}

// A picked notes clip is shown and scrolled to at once, a picked audio clip
// bound at once; every pick updates the side panels with the new selection;
// an audio clip bound again mirrors the project's loop range, a switch to
// another clip does not.
TEST (ContentEditorPresenter, APickedNotesClipShowsAtOnceAndTheSidePanelsFollowEveryPick)
{
    Rig r;
    auto state = stateWith ({Type::Notes, Type::Sample, Type::Sample}, {});
    state.project.loopStartBeat = 4.0;
    state.project.loopEndBeat = 8.0;
    VirodadStore::StateStore store;
    store.replaceState (state, true);
    // The store's clips and these TrackContent objects are separate and meet only through the id,
    // so 41 to 43 must match the numbers stateWith gives out.
    auto& notes = r.clip (41, TrackContent::notesKind, "Keys");
    auto& vox = r.clip (42, TrackContent::sampleKind, "Vox");
    auto& gtr = r.clip (43, TrackContent::sampleKind, "Gtr");
    ContentEditorPresenter::Dependencies d;
    d.store = &store;
    d.container = &r.container;
    d.pianoRoll = &r.roll;
    d.sampleEditor = &r.sample;
    d.findContent = [&] (juce::int64 id) -> TrackContent*
    { return id == 41 ? &notes : id == 42 ? &vox : id == 43 ? &gtr : nullptr; };
    d.showNotesContent = [&r] (TrackContent* c) { r.calls.add ("notes " + juce::String (c->uniqueId)); };
    d.updateSidePanels = [&r] (const VirodadStore::AppState& s)
    {
        // Logs the selection in the state that is passed, which shows whether the panels get the
        // new selection or the one before the pick.
        const auto& ids = s.editorView.selectedContentIds;
        r.calls.add ("panels " + juce::String (ids.empty() ? 0 : ids.front()));
    };
    d.syncSampleLoopRange = [&r] (const VirodadStore::AppState& s, TrackContent* c)
    { r.calls.add ("loop " + juce::String (c->uniqueId) + " " + juce::String (s.project.loopEndBeat)); };
    ContentEditorPresenter presenter (std::move (d));
    const auto run = [&r] (auto&& f)
    {
        r.calls.clear();
        f();
        return r.calls.joinIntoString ("|");
    };

    // The clip is shown first and the side panels follow.
    EXPECT_EQ (run ([&] { presenter.selectContent (0, 41); }), "notes 41|panels 41");
    EXPECT_EQ (run ([&] { presenter.selectContent (0, 42); }), "loop 42 8|panels 42")
        << "a picked audio clip is bound at once and mirrors the project's loop";
    EXPECT_EQ (r.sample.getContent(), 42);
    EXPECT_TRUE (r.sample.isActive());
    EXPECT_EQ (r.sample.getTitle(), "Vox");
    // findContent returns null for 999, so the stored selection stays at 42, yet the panels are
    // still updated.
    EXPECT_EQ (run ([&] { presenter.selectContent (0, 999); }), "panels 42") << "a clip that is gone selects nothing";

    EXPECT_EQ (run ([&] { presenter.showContentInEditors (&vox); }), "loop 42 8");
    EXPECT_EQ (run ([&] { presenter.showContentInEditors (&vox); }), "loop 42 8");
    // The editor goes from 42 to 43, so no loop is mirrored; the switch itself leaves no word
    // because this presenter has no setSampleContentChanged.
    EXPECT_EQ (run ([&] { presenter.showContentInEditors (&gtr); }), "") << "another clip: the editor reads its own range";
    auto noLoop = store.getState();
    noLoop.project.loopStartBeat = 0.0;
    noLoop.project.loopEndBeat = -1.0;
    store.replaceState (noLoop, false);
    // Clip 43 is already bound, so this is a repeat that would mirror the loop as it did for 42;
    // the range 0 to -1 is what keeps the list empty.
    EXPECT_EQ (run ([&] { presenter.showContentInEditors (&gtr); }), "");
}

// Picking a clip that has gone meanwhile selects no clip but still picks its
// track and leaves the empty piano roll in front.
TEST (ContentEditorPresenter, AGoneClipLeavesTheEmptyRollInFront)
{
    Rig r;
    VirodadStore::StateStore store;
    store.replaceState (stateWith ({Type::Sample}, {}), true);
    auto& vox = r.clip (41, TrackContent::sampleKind, "Vox");
    int pickedTrack = -1, tabs = 0;
    ContentEditorPresenter::Dependencies d;
    d.store = &store;
    d.container = &r.container;
    d.pianoRoll = &r.roll;
    d.sampleEditor = &r.sample;
    d.beatsEditor = &r.beats;
    d.findContent = [&] (juce::int64 id) -> TrackContent* { return id == 41 ? &vox : nullptr; };
    d.selectTrackByIndex = [&] (int t) { pickedTrack = t; };
    d.ensureContentTab = [&] { ++tabs; };
    ContentEditorPresenter presenter (std::move (d));

    // An old title and an inactive roll, with the sample editor in front, so each check below
    // needs the pick to have changed something.
    r.roll.setTitle ("Keys");
    r.roll.setActive (false);
    r.container.showSampleEditor();
    const auto undoBefore = store.getUndoCount();
    // Track 3 is picked although the clip is not found: the two parts of a pick do not depend on
    // each other.
    presenter.selectContent (3, 999);
    EXPECT_EQ (pickedTrack, 3);
    EXPECT_EQ (tabs, 1);
    EXPECT_TRUE (r.roll.isActive());
    EXPECT_EQ (r.roll.getTitle(), juce::String());
    EXPECT_TRUE (r.container.isPianoRollActive());
    EXPECT_TRUE (store.getState().editorView.selectedContentIds.empty()) << "no clip is selected";
    EXPECT_EQ (store.getUndoCount(), undoBefore);
}

// A picked drum pattern is bound to the beats editor at once, which then
// comes to the front with the clip's name.
TEST (ContentEditorPresenter, APickedPatternIsBoundToTheBeatsEditorAtOnce)
{
    Rig r;
    VirodadStore::StateStore store;
    store.replaceState (stateWith ({Type::Beats}, {}), true);
    auto& groove = r.clip (41, TrackContent::beatsKind, "Groove");
    ContentEditorPresenter::Dependencies d;
    d.store = &store;
    d.container = &r.container;
    d.pianoRoll = &r.roll;
    d.sampleEditor = &r.sample;
    d.beatsEditor = &r.beats;
    d.findContent = [&] (juce::int64 id) -> TrackContent* { return id == 41 ? &groove : nullptr; };
    d.bindBeatsContent = [&r] (TrackContent* c, BeatsEngine*) { r.calls.add ("beats " + juce::String (c != nullptr ? c->uniqueId : 0)); };
    d.refreshBeatsTrackChoices = [&r] { r.calls.add ("choices"); };
    ContentEditorPresenter presenter (std::move (d));

    presenter.selectContent (0, 41);
    // The clip is bound before the track choices are refreshed. The fake's content is not checked,
    // as the binding goes through the callback.
    EXPECT_EQ (r.calls.joinIntoString ("|"), "beats 41|choices");
    EXPECT_TRUE (r.beats.isActive());
    EXPECT_EQ (r.beats.getTitle(), "Groove");
    EXPECT_EQ (r.container.getActiveEditor(), &r.beats);
}
