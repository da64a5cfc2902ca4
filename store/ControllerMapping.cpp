/*
 * Compares controller mappings and their links by value, which AppState equality uses for its
 * controllerMappings list. That list is compared position by position, so reordering mappings
 * counts as a change.
 */
#include "store/ControllerMapping.h"

#include "store/StateCompare.h"

namespace VirodadStore
{
bool operator== (const ControllerLink& a, const ControllerLink& b)
{
    // Ranges, strength and the sidechain amounts and times go through nearlyEqual, while step must
    // match exactly.
    return a.linkType == b.linkType && a.inputDevice == b.inputDevice && a.midiChannel == b.midiChannel &&
           a.ccNumber == b.ccNumber && a.formula == b.formula && nearlyEqual (a.inputMin, b.inputMin) &&
           nearlyEqual (a.inputMax, b.inputMax) && nearlyEqual (a.outputMin, b.outputMin) &&
           nearlyEqual (a.outputMax, b.outputMax) && a.learnEnabled == b.learnEnabled &&
           nearlyEqual (a.strength, b.strength) && a.sidechainTrackIndex == b.sidechainTrackIndex &&
           a.sidechainPreFader == b.sidechainPreFader && nearlyEqual (a.sidechainSensitivity, b.sidechainSensitivity) &&
           nearlyEqual (a.sidechainAttackMs, b.sidechainAttackMs) &&
           nearlyEqual (a.sidechainReleaseMs, b.sidechainReleaseMs) && a.name == b.name && a.shortcut == b.shortcut &&
           a.formulaCode == b.formulaCode && a.takeover == b.takeover && a.step == b.step &&
           a.stepIsPercent == b.stepIsPercent && a.sidechainTrackName == b.sidechainTrackName;
}

bool operator== (const ControllerMapping& a, const ControllerMapping& b)
{
    // Comparing links applies the ControllerLink operator above, so one changed link setting makes
    // the whole mapping differ.
    return a.targetControlId == b.targetControlId && a.links == b.links;
}
} // namespace VirodadStore
