#pragma once

#include "sync/LoadIssue.h"

#include <juce_core/juce_core.h>

// Paths inside a project's folder are stored as "project:" plus the path
// relative to that folder (forward slashes), so a copied project folder
// finds its own files. Every other path is stored as it is.

// Rewrites every path field of a parsed project document in place, relative
// (save) or full (load). On load, a stored path that would resolve outside
// the project folder through ".." is left as stored and listed in `issues`
// (when given): a crafted project must not read other folders silently.
void rewriteProjectPaths (juce::var& document, const juce::File& projectFile, bool makeRelative,
                          ProjectPersistence::LoadIssueList* issues = nullptr);

// One conversion. `escaped`, when given, is set when a load-side conversion
// refused a path that climbs out of the project folder.
juce::String rewriteProjectPath (const juce::String& text, const juce::File& projectFile, bool makeRelative,
                                 bool* escaped = nullptr);

juce::String makeProjectRelativePath (const juce::String& text, const juce::File& projectFile);
bool isUrlOrVirtualPath (const juce::String& text);
bool looksLikeFilePath (const juce::String& text);
