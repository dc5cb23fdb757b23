/*
 * Writes a chord set as XML, one child element per slot, and reads such text back into at most
 * chordSetSlots chords of sorted, distinct pitch classes. The stored count decides how many chords
 * come back; the name is written but not returned.
 */
#include "processor/storage/CustomChordSetFormat.h"

#include "processor/storage/NumberLists.h"
#include "processor/storage/UntrustedXml.h"

#include <algorithm>

namespace
{
const juce::String rootTag { "TonvaleMistrelCustomChords" };
const juce::String slotTag { "Slot" };
const juce::String nameKey { "name" };
const juce::String chordCountKey { "chordCount" };
const juce::String notesKey { "notes" };

std::vector<int> readChordNotes (const juce::String& text)
{
    auto values = readIntList (text);

    // The rest of the system indexes with pitch classes, so a hand-edited 12 or -1 is not kept.
    values.erase (std::remove_if (values.begin(), values.end(), [] (int value) { return value < 0 || value > 11; }),
                  values.end());
    // Sorted first because unique drops only neighbouring repeats: 7, 4, 0, 4 becomes 0, 4, 7.
    std::sort (values.begin(), values.end());
    values.erase (std::unique (values.begin(), values.end()), values.end());
    return values;
}
} // namespace

juce::MemoryBlock writeCustomChordSetFile (const juce::String& name,
                                           const std::array<std::vector<int>, chordSetSlots>& notes,
                                           int count)
{
    juce::XmlElement root (rootTag);
    root.setAttribute (nameKey, name);
    root.setAttribute (chordCountKey, count);

    for (int i = 0; i < juce::jlimit (0, chordSetSlots, count); ++i)
        root.createNewChildElement (slotTag)->setAttribute (notesKey, writeIntList (notes[(size_t) i]));

    juce::MemoryOutputStream out;
    root.writeTo (out, juce::XmlElement::TextFormat());
    return out.getMemoryBlock();
}

std::optional<std::vector<std::vector<int>>> readCustomChordSetText (const juce::String& text)
{
    const auto root = parseUntrustedXml (text);

    // Text that can't be parsed gives nullopt, whereas a parsed file without chords gives an empty
    // list.
    if (root == nullptr)
        return std::nullopt;

    std::vector<std::vector<int>> chords;

    for (const auto* child : root->getChildIterator())
    {
        if (chords.size() >= (size_t) chordSetSlots)
            break;

        // Any child that isn't text takes a slot, whatever its tag, and one without notes still
        // holds its place.
        if (! child->isTextElement())
            chords.push_back (readChordNotes (child->getStringAttribute (notesKey)));
    }

    // The count trims or pads: three slots with a count of 2 lose the last, and a count of 4 adds
    // an empty chord, within chordSetSlots.
    if (root->hasAttribute (chordCountKey))
    {
        const int count = readIntLikeAtoi (root->getStringAttribute (chordCountKey));

        // A negative count would turn into a huge size in the cast below.
        if (count < 0)
            chords.clear();
        else
            chords.resize ((size_t) juce::jmin (count, chordSetSlots));
    }
    else
    {
        // Without a count, empty slots are removed and later chords move up, so positions may
        // differ from the file's.
        chords.erase (std::remove_if (chords.begin(), chords.end(), [] (const auto& chord) { return chord.empty(); }),
                      chords.end());
    }

    return chords;
}
