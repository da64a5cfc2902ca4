#pragma once

#include "sync/LoadIssue.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

// The plug-in entry: the JSON object by which project files and track presets
// name a hosted plug-in and carry its state ("name", "id", "identifier",
// "manufacturer", "format", "state" in Base64).

// Void for a null instance. The description's missing unique id, format and
// manufacturer are taken from the instance.
juce::var pluginEntryToVar (juce::AudioPluginInstance* instance, const juce::PluginDescription& description);

// When only a description and a saved state are at hand (a crashed instance
// is never asked for its state).
juce::var pluginEntryFromDescription (const juce::PluginDescription& description, const juce::String& stateBase64);

// Recreates one hosted instance from its entry: directly from the saved
// description, then by examining the file with every format. Null on failure,
// with at most one issue recorded ("Plugin file not found: ", "No plugin types
// found in file: " or "Failed to load plugin: "). `described` receives the
// description the instance was made from (or the best one found).
//
// Instances are made on the message thread with no engine lock held; a caller
// on another thread waits (see runOnMessageThreadAndWait), giving up when
// `shouldStop` says so.
std::unique_ptr<juce::AudioPluginInstance>
restorePluginFromJson (const juce::var& entry, juce::AudioPluginFormatManager& formats,
                       juce::PluginDescription& described, ProjectPersistence::LoadIssueList* issues,
                       const juce::String& trackText, const juce::String& slotText,
                       const std::function<bool()>& shouldStop = {});
