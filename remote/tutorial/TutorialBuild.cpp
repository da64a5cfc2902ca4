/*
 * Turns a parsed lesson script into a flat list of timed steps and slows the timings it sets to
 * 1.3 times their nominal length. buildSteps walks scenes and actions through one Builder, whose
 * methods append to a shared vector, so the order of calls is the order of playback. Each command
 * is wrapped in a closure that reaches the caller's callback only when its step runs.
 * scaleTutorialStepTiming works apart from this, on one command's parameters, to fit them to a
 * playback speed.
 */
#include "remote/tutorial/TutorialBuild.h"

#include "remote/tutorial/TutorialLessons.h"

#include <cmath>
#include <cstdio>

namespace Virodad
{
namespace TutorialBuild
{
int paced (double ms) { return (int) std::lround (ms * 1.3); }
} // namespace TutorialBuild

namespace
{
using TutorialBuild::paced;

juce::var object (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    // The returned var holds a counted reference, so the object is freed with the last var that
    // refers to it.
    auto* o = new juce::DynamicObject();
    for (const auto& [name, value] : properties)
        o->setProperty (name, value);
    return juce::var (o);
}

// Missing values, strings and booleans give the fallback. Numbers are held to one billion either
// way before the cast, so they still fit an int after paced has made them 1.3 billion.
int integerOr (const juce::var& v, int fallback)
{
    return v.isInt() || v.isInt64() || v.isDouble() ? (int) juce::jlimit (-1.0e9, 1.0e9, (double) v) : fallback;
}

double numberOr (const juce::var& v, double fallback)
{
    return v.isInt() || v.isInt64() || v.isDouble() ? (double) v : fallback;
}

// Six significant digits, no trailing zeros: 0, 2.5, 1.9.
juce::String shortNumber (double value)
{
    char text[64];
    std::snprintf (text, sizeof (text), "%g", value);
    return text;
}

// Reading time is 55 ms a character with a floor of 1300 ms: 23 characters (1265) still get the
// floor and wait 1690 ms, 40 characters give 2200 and wait 2860 ms.
int captionPause (const juce::String& caption) { return paced (juce::jmax (1300, 55 * caption.length())); }

// The prefix of the start target picks the command. A target without a known prefix, the empty one
// included, goes to ui.gesture, and Builder::gesture then takes click as the default kind.
juce::String gestureMethodFor (const juce::String& from)
{
    if (from.startsWith ("routing/"))
        return "routing.gesture";
    if (from.startsWith ("pianoroll/"))
        return "pianoroll.gesture";
    if (from.startsWith ("beats/"))
        return "beats.gesture";
    if (from.startsWith ("lanes/"))
        return "lanes.gesture";
    if (from.startsWith ("clip/") || from.startsWith ("timeline/"))
        return "arrangement.gesture";
    return "ui.gesture";
}

struct Builder
{
    TutorialBuild::Invoke invoke;
    std::vector<TutorialStep> steps;

    void add (const juce::String& method, const juce::var& params, int delayMs, bool sceneStart = false)
    {
        TutorialStep step;
        step.delayMs = delayMs;
        step.sceneStart = sceneStart;
        // Captured by value, since the steps outlive the Builder. With an empty callback the step
        // still takes its time but does nothing.
        step.action = [call = invoke, method, params] {
            if (call)
                call (method, params);
        };
        steps.push_back (std::move (step));
    }

    void pause (int delayMs)
    {
        TutorialStep step;
        step.delayMs = delayMs;
        steps.push_back (std::move (step));
    }

    void highlight (const juce::var& target) { add ("tutorial.highlight", object ({{"target", target}}), 0); }

    void click (const juce::String& target, int count, int delayMs)
    {
        add ("tutorial.click", object ({{"target", target}, {"count", count}, {"durationMs", paced (900)}}), delayMs);
    }

    void gesture (const juce::var& g)
    {
        const auto from = g["from"];
        add ("tutorial.highlight", object ({{"target", from}, {"durationMs", paced (450) + paced (1000)}}), 0);
        const auto method = gestureMethodFor (from.toString());
        auto kind = g["kind"].toString();
        if (kind.isEmpty())
            kind = method == "ui.gesture" ? "click" : "drag";
        const int approach = paced (1000), hold = paced (450), settle = paced (350);
        // Kinds other than these three have no travel time, so their duration is 0 whatever the
        // script says.
        const int duration = kind == "drag" || kind == "wheel" || kind == "type" ? paced (integerOr (g["durationMs"], 1400)) : 0;
        // Cloned so that the timings are not written into the script's own object.
        auto params = g.clone();
        if (auto* o = params.getDynamicObject())
        {
            o->setProperty ("approachMs", approach);
            o->setProperty ("holdMs", hold);
            o->setProperty ("durationMs", duration);
            o->setProperty ("settleMs", settle);
        }
        const bool keyed = g["key"].toString().isNotEmpty();
        // The wait covers all phases of the gesture: a default drag takes 1820 + 585 + 455 + 1300
        // + 130 = 4290 ms. With a key the hold counts twice, which makes 4875 ms.
        add (method, params, duration + hold * (keyed ? 2 : 1) + settle + approach + paced (100));
    }

    void placeNotes (const juce::var& notes)
    {
        const auto* list = notes.getArray();
        if (list == nullptr)
            return;
        juce::Array<juce::var> placed;
        for (const auto& note : *list)
        {
            // Note 60 at beat 2.5 with length 1 becomes "pianoroll/note/60/beat/2.5/len/1".
            const auto target = "pianoroll/note/" + juce::String (integerOr (note["note"], 60)) + "/beat/"
                                + shortNumber (numberOr (note["start"], 0.0)) + "/len/"
                                + shortNumber (numberOr (note["duration"], 1.0));
            highlight (target);
            click (target, 1, paced (1100));
            placed.add (note);
            // Each command carries all the notes placed so far, not just the new one. juce::var
            // copies the array, so earlier steps keep their shorter lists while placed grows.
            add ("content.notes.set", object ({{"notes", juce::var (placed)}}), paced (150));
        }
    }

    // Appends caption, browser steps, one pointer move, highlight, command and closing pause, in
    // that order. Of the pointer keys only the first one present counts: gesture, drag,
    // doubleClick, click, pointTo.
    void action (const juce::var& a)
    {
        const auto caption = a["caption"].toString();
        const auto folder = a["openFolder"].toString();
        const auto item = a["selectItem"].toString();
        if (caption.isNotEmpty())
            add ("tutorial.caption", object ({{"text", caption}}), 0);
        if (folder.isNotEmpty())
        {
            highlight ("browser/item/" + folder);
            click ("browser/item/" + folder, 1, paced (1100));
            add ("tutorial.selectItem", object ({{"name", folder}}), paced (400));
        }
        if (item.isNotEmpty())
        {
            add ("tutorial.selectItem", object ({{"name", item}}), paced (350));
            highlight ("browser/item/" + item);
        }
        const auto doubleClick = a["doubleClick"].toString(), single = a["click"].toString(),
                   pointTo = a["pointTo"].toString();
        if (a["gesture"].isObject())
            gesture (a["gesture"]);
        else if (const auto drag = a["drag"]; drag.isObject())
        {
            if (const auto to = drag["to"].toString(); to.isNotEmpty())
                highlight (to);
            const int d = integerOr (drag["durationMs"], 1800);
            // With the default of 1800 the drag lasts 2340 ms and the step 2795 ms, which leaves
            // 455 ms before the next step.
            add ("tutorial.drag",
                 object ({{"from", drag["from"]}, {"to", drag["to"]}, {"label", drag["label"].toString()}, {"durationMs", paced (d)}}),
                 paced (d + 350));
        }
        else if (doubleClick.isNotEmpty())
        {
            highlight (doubleClick);
            click (doubleClick, 2, paced (1350));
        }
        else if (single.isNotEmpty())
        {
            highlight (single);
            click (single, 1, paced (1200));
        }
        else if (pointTo.isNotEmpty())
        {
            highlight (pointTo);
            add ("tutorial.pointTo", object ({{"target", pointTo}, {"durationMs", paced (1000)}}), paced (1150));
        }
        if (const auto target = a["highlight"].toString(); target.isNotEmpty())
            highlight (target);
        auto method = a["method"].toString();
        if (method.isNotEmpty() && method != "noop")
        {
            if ((bool) a["placeNotes"] && method == "content.notes.set")
                placeNotes (a["params"]["notes"]);
            else
                add (method, a["params"], 0);
        }
        // The caption step has no delay of its own, so the pointer starts moving at once and the
        // reading time is added here, after the action's other steps.
        pause (caption.isNotEmpty() ? captionPause (caption) : paced (300));
    }
};
} // namespace

std::vector<TutorialStep> TutorialBuild::buildSteps (const juce::var& script, Invoke invoke)
{
    Builder b{std::move (invoke), {}};
    b.add ("tutorial.clear", object ({{"all", true}}), paced (250));
    if (! (bool) script["keepDefaultTracks"])
        b.add ("track.deleteAll", {}, 0);
    // The layout covers the needs of all scenes together, so it is sent once, ahead of the first
    // scene.
    b.add ("tutorial.prepareLayout", parseTutorialLessonScenes (script).toVar(), paced (150));
    if (const auto* scenes = script["scenes"].getArray())
        for (const auto& scene : *scenes)
        {
            b.add ("tutorial.clear", {}, paced (150), true);
            if (const auto caption = scene["camera"]["caption"].toString(); caption.isNotEmpty())
                b.add ("tutorial.caption", object ({{"text", caption}}), captionPause (caption));
            if (const auto* actions = scene["actions"].getArray())
                for (const auto& action : *actions)
                    b.action (action);
        }
    // A member of a local is not moved implicitly on return; without std::move the whole list
    // would be copied.
    return std::move (b.steps);
}

juce::var scaleTutorialStepTiming (const juce::var& params, const juce::String& method, double speed)
{
    // The negated comparison also turns away NaN, so the division below always has a positive
    // divisor.
    if (speed == 1.0 || ! (speed > 0.0) || ! params.isObject()
        || ! (method.startsWith ("tutorial.") || method.endsWith (".gesture")))
        return params;
    auto scaled = params.clone();
    auto* o = scaled.getDynamicObject();
    // At speed 2 a durationMs of 1300 becomes 650. TutorialPlayer divides the waits between steps
    // by itself, so commands and waits shrink alike. Names that are absent are not added.
    for (const char* name : {"durationMs", "approachMs", "holdMs", "settleMs"})
        if (o->hasProperty (name))
            o->setProperty (name, (int) std::lround (juce::jlimit (-1.0e9, 1.0e9, (double) o->getProperty (name) / speed)));
    return scaled;
}
} // namespace Virodad
