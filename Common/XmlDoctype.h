#pragma once

// The DOCTYPE of XML from outside, where JUCE's parser (7.0.5) looks for it:
// after white space, comments and processing instructions, before the root.
// The parser expands the entities a DOCTYPE declares without limit and reads
// the file an outside DTD names, so only a DOCTYPE that declares neither is
// kept; it is blanked out, since the checks of XmlTextGuard.h refuse any
// DOCTYPE they meet. Any thread; linear in the text's prolog.

#include <juce_core/juce_core.h>

namespace Virodad
{
enum class XmlDoctype
{
    none,       // the text has none where the parser reads one
    plain,      // a name and element or attribute declarations only: blanked out of the text
    entities,   // declares entities or refers to parameter entities
    outsideDtd, // names a DTD by SYSTEM or PUBLIC
    unfinished  // its closing '>' is missing
};

// What the DOCTYPE of `text` is; a plain one is replaced by as many spaces in `text`.
XmlDoctype takeOutPlainDoctype (juce::String& text);
} // namespace Virodad
