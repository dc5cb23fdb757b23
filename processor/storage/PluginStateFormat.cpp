/*
 * Turns a plug-in state record into the binary block a host stores, and back. Writing builds a
 * ValueTree, converts it to XML and wraps that with JUCE's header. Reading checks the header and
 * the text size first, then decodes and parses the text, and passes the attributes through lenient
 * readers and range checks, so one bad value costs a default and not the whole state. Both
 * directions share the identifiers below, which therefore are the stored format: renaming one
 * makes existing blocks lose that value. No state is kept between calls.
 */
#include "processor/storage/PluginStateFormat.h"

#include "processor/storage/NumberLists.h"
#include "processor/storage/UntrustedXml.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// The magic of juce::AudioProcessor::copyXmlToBinary: the bytes "VC2!" read as a little-endian int.
constexpr juce::uint32 stateMagic = 0x21324356;

const juce::Identifier rootTag { "TonvaleMistrelState" };
const juce::Identifier customChordsTag { "CustomChords" };
const juce::Identifier slotTag { "Slot" };
const juce::Identifier overridesTag { "ChordTimingOverrides" };
const juce::Identifier patternTag { "Pattern" };

const juce::Identifier patternIdKey { "patternId" };
const juce::Identifier keyOffsetKey { "keyOffset" };
const juce::Identifier loopBarsKey { "loopBars" };
const juce::Identifier internalSoundKey { "internalSound" };
const juce::Identifier bypassedKey { "bypassed" };
const juce::Identifier spreadVoicingKey { "spreadVoicing" };
const juce::Identifier snapModeKey { "snapMode" };
const juce::Identifier useCustomProgressionKey { "useCustomProgression" };
const juce::Identifier patternRotationKey { "patternRotation" };
const juce::Identifier countKey { "count" };
const juce::Identifier rotationOffsetKey { "rotationOffset" };
const juce::Identifier timingDraggedKey { "timingDragged" };
const juce::Identifier durationsBeatsKey { "durationsBeats" };
const juce::Identifier rememberedKeyScaleKey { "rememberedKeyScale" };
const juce::Identifier rememberedKeyTonicKey { "rememberedKeyTonic" };
const juce::Identifier notesKey { "notes" };
const juce::Identifier rootKey { "root" };
const juce::Identifier idKey { "id" };
const juce::Identifier durationsKey { "durations" };

juce::String writeBeatList (const std::vector<double>& values)
{
    juce::String text;

    for (size_t i = 0; i < values.size(); ++i)
    {
        if (i > 0)
            text << ",";

        // Fixed six decimals, so 1.5 becomes "1.500000". A length that rounds to "0.000000" would
        // be refused by isKeptChordLength on the way back.
        text << juce::String (values[i], 6);
    }

    return text;
}

//==============================================================================
// Reading. Every value goes through the same lenient text readers, then through its range check.
int readInt (const juce::XmlElement& element, const juce::Identifier& key, int fallback)
{
    const auto name = key.toString();
    // The fallback covers a missing attribute only. One that is present without digits reads as 0,
    // which the caller's range check then has to judge.
    return element.hasAttribute (name) ? readIntLikeAtoi (element.getStringAttribute (name)) : fallback;
}

bool readBool (const juce::XmlElement& element, const juce::Identifier& key, bool fallback)
{
    const auto name = key.toString();
    return element.hasAttribute (name) ? readBoolText (element.getStringAttribute (name)) : fallback;
}

int inRangeOr (int value, int lowest, int highest, int fallback)
{
    // Replaces instead of clamping: a key offset of 12 becomes the fallback 0, not 11.
    return value >= lowest && value <= highest ? value : fallback;
}

bool isPitchClass (int value)
{
    return value >= 0 && value <= 11;
}

// Pitch classes in their stored order, without the values outside 0..11 and without repeats.
std::vector<int> readPitchClassList (const juce::String& text)
{
    std::vector<int> pitchClasses;

    // "7,0,7,12,4" gives 7, 0, 4. The result never exceeds twelve values, so the linear search
    // stays cheap even for a long list.
    for (int value : readIntList (text))
        if (isPitchClass (value) && std::find (pitchClasses.begin(), pitchClasses.end(), value) == pitchClasses.end())
            pitchClasses.push_back (value);

    return pitchClasses;
}

bool isKeptChordLength (double beats)
{
    return std::isfinite (beats) && beats >= minSavedChordBeats && beats <= maxSavedChordBeats;
}

// A child element by its exact tag (juce::XmlElement::getChildByName ignores case).
const juce::XmlElement* findChild (const juce::XmlElement& parent, const juce::Identifier& tag)
{
    for (const auto* child : parent.getChildIterator())
        if (! child->isTextElement() && child->getTagName() == tag.toString())
            return child;

    return nullptr;
}

SavedCustomChords readCustomChords (const juce::XmlElement& element)
{
    SavedCustomChords chords;
    // Read first, because the slot loop, the rotation range and the number of lengths depend on
    // it. Clamping to 0..8 also keeps the array indexes below in bounds: a stored 12 becomes 8.
    chords.count = juce::jlimit (0, savedCustomChordSlots, readInt (element, countKey, 0));

    int slot = 0;

    for (const auto* child : element.getChildIterator())
    {
        // Text between the slots must not use up a slot number, or later chords would move along
        // by one.
        if (child->isTextElement())
            continue;

        if (slot >= chords.count)
            break;

        // Slots are matched by position and not by tag. If there are fewer elements than count,
        // the remaining chords keep their defaults: no notes and root -1.
        chords.notes[(size_t) slot] = readPitchClassList (child->getStringAttribute (notesKey.toString()));
        chords.roots[(size_t) slot] = inRangeOr (readInt (*child, rootKey, -1), -1, 11, -1);
        ++slot;
    }

    // With a count of 0 the range is 0..-1, which holds no value, so the offset falls back to 0.
    // With a count of 4, a stored 4 also gives 0.
    chords.rotationOffset = inRangeOr (readInt (element, rotationOffsetKey, 0), 0, chords.count - 1, 0);
    chords.timingDragged = readBool (element, timingDraggedKey, false);

    if (element.hasAttribute (durationsBeatsKey.toString()))
    {
        const auto lengths = readDoubleList (element.getStringAttribute (durationsBeatsKey.toString()));

        // All or nothing: three lengths for four chords, or a single length out of range, discard
        // the whole list. timingDragged is then cleared too, since no dragged lengths are left for
        // it to describe. A missing attribute leaves the flag as read.
        if ((int) lengths.size() == chords.count && std::all_of (lengths.begin(), lengths.end(), isKeptChordLength))
            chords.durationsBeats = lengths;
        else
            chords.timingDragged = false;
    }

    if (element.hasAttribute (rememberedKeyScaleKey.toString()))
    {
        chords.rememberedKeyScale = readPitchClassList (element.getStringAttribute (rememberedKeyScaleKey.toString()));

        // Read only when some scale survived the filter, which keeps the rule that the tonic is -1
        // beside an empty scale.
        if (! chords.rememberedKeyScale.empty())
            chords.rememberedKeyTonic = inRangeOr (readInt (element, rememberedKeyTonicKey, -1), -1, 11, -1);
    }

    return chords;
}

// Lengths in ticks that the model can sum and split without overflowing: every one above 0, and
// their total within int.
bool isKeptOverride (const std::vector<int>& lengths)
{
    // Wider than the lengths it sums: "2147483647,1" must reach 2147483648 to be refused, where an
    // int would overflow.
    juce::int64 total = 0;

    for (int length : lengths)
    {
        if (length <= 0)
            return false;

        total += length;
    }

    return ! lengths.empty() && total <= std::numeric_limits<int>::max();
}

std::map<juce::String, std::vector<int>> readOverrides (const juce::XmlElement& element)
{
    std::map<juce::String, std::vector<int>> overrides;

    for (const auto* child : element.getChildIterator())
    {
        if (child->isTextElement())
            continue;

        const auto lengths = readIntList (child->getStringAttribute (durationsKey.toString()));

        // A refused list leaves no entry for its pattern. If an id comes twice, the last accepted
        // list wins.
        if (isKeptOverride (lengths))
            overrides[child->getStringAttribute (idKey.toString())] = lengths;
    }

    return overrides;
}
} // namespace

void writePluginStateBlock (const SavedPluginState& state, juce::MemoryBlock& destData)
{
    // Properties are written out in the order they are set, so reordering these calls changes the
    // saved bytes. The nullptr arguments mean that no undo manager records the changes.
    juce::ValueTree tree (rootTag);
    tree.setProperty (patternIdKey, state.patternId, nullptr);
    tree.setProperty (keyOffsetKey, state.keyOffset, nullptr);
    tree.setProperty (loopBarsKey, state.loopBars, nullptr);
    tree.setProperty (internalSoundKey, state.internalSound, nullptr);
    tree.setProperty (bypassedKey, state.bypassed, nullptr);
    tree.setProperty (spreadVoicingKey, state.spreadVoicing, nullptr);
    tree.setProperty (snapModeKey, toStoredValue (state.snapMode), nullptr);
    tree.setProperty (useCustomProgressionKey, state.useCustomProgression, nullptr);
    // Added after the others, so that states saved before it keep every other byte.
    tree.setProperty (patternRotationKey, state.patternRotation, nullptr);

    const auto& chords = state.customChords;

    // Without chords the element is left out altogether, including any remembered key, and the
    // reader falls back to a default SavedCustomChords.
    if (chords.count > 0)
    {
        juce::ValueTree custom (customChordsTag);
        custom.setProperty (countKey, chords.count, nullptr);
        custom.setProperty (rotationOffsetKey, chords.rotationOffset, nullptr);
        custom.setProperty (timingDraggedKey, chords.timingDragged, nullptr);

        // A list of another size is left out, because the reader would refuse it and clear
        // timingDragged as well.
        if ((int) chords.durationsBeats.size() == chords.count)
            custom.setProperty (durationsBeatsKey, writeBeatList (chords.durationsBeats), nullptr);

        if (! chords.rememberedKeyScale.empty())
        {
            custom.setProperty (rememberedKeyScaleKey, writeIntList (chords.rememberedKeyScale), nullptr);
            custom.setProperty (rememberedKeyTonicKey, chords.rememberedKeyTonic, nullptr);
        }

        // The bound protects the fixed arrays should count exceed their eight slots.
        for (int i = 0; i < juce::jmin (chords.count, savedCustomChordSlots); ++i)
        {
            juce::ValueTree slot (slotTag);
            slot.setProperty (notesKey, writeIntList (chords.notes[(size_t) i]), nullptr);
            slot.setProperty (rootKey, chords.roots[(size_t) i], nullptr);
            custom.appendChild (slot, nullptr);
        }

        tree.appendChild (custom, nullptr);
    }

    if (! state.chordTimingOverrides.empty())
    {
        juce::ValueTree overrides (overridesTag);

        // The map iterates in id order, so equal states produce the same text.
        for (const auto& [id, lengths] : state.chordTimingOverrides)
        {
            juce::ValueTree pattern (patternTag);
            pattern.setProperty (idKey, id, nullptr);
            pattern.setProperty (durationsKey, writeIntList (lengths), nullptr);
            overrides.appendChild (pattern, nullptr);
        }

        tree.appendChild (overrides, nullptr);
    }

    if (const auto xml = tree.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destData);
}

std::optional<SavedPluginState> readPluginStateBlock (const void* data, int sizeInBytes)
{
    // Four bytes of magic and four of length come before the text, so a usable block has at least
    // nine bytes.
    if (data == nullptr || sizeInBytes <= 8)
        return std::nullopt;

    const auto* bytes = static_cast<const juce::uint8*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != stateMagic)
        return std::nullopt;

    // A stored length above 2147483647 turns negative in the cast and is refused by the next
    // check.
    const auto textLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (textLength <= 0)
        return std::nullopt;

    // The text ends at its first zero byte, if one comes before the length field's end.
    const auto* text = bytes + 8;
    // The length field is not taken at its word: a 108-byte block claiming 500 bytes of text
    // offers 100.
    const auto available = (size_t) juce::jmin (sizeInBytes - 8, textLength);
    // Searching one byte past the limit is enough: a zero at offset 1048576 still allows a text of
    // exactly the maximum size, and with no zero found, available itself is compared. Bytes after
    // the zero do not count towards the limit.
    const auto* zero = static_cast<const juce::uint8*> (std::memchr (text, 0, juce::jmin (available, maxStateXmlBytes + 1)));

    if ((zero != nullptr ? (size_t) (zero - text) : available) > maxStateXmlBytes)
        return std::nullopt;

    // available may reach past the zero byte, but decodeUtf8Bytes stops there as well, so the text
    // parsed is the text measured above.
    const auto xml = parseUntrustedXml (decodeUtf8Bytes (text, available));

    if (xml == nullptr)
        return std::nullopt;

    SavedPluginState state;
    state.patternId = xml->getStringAttribute (patternIdKey.toString());
    state.keyOffset = inRangeOr (readInt (*xml, keyOffsetKey, 0), 0, 11, 0);

    const int loopBars = readInt (*xml, loopBarsKey, 4);
    // Other values are not rounded to a neighbour: 3 and 16 both become 4.
    state.loopBars = loopBars == 1 || loopBars == 2 || loopBars == 4 || loopBars == 8 ? loopBars : 4;

    state.internalSound = readBool (*xml, internalSoundKey, true);
    state.bypassed = readBool (*xml, bypassedKey, false);
    state.spreadVoicing = readBool (*xml, spreadVoicingKey, true);
    state.snapMode = snapModeFromStoredValue (readInt (*xml, snapModeKey, 0));
    state.useCustomProgression = readBool (*xml, useCustomProgressionKey, false);
    state.patternRotation = readInt (*xml, patternRotationKey, 0);

    // Only the first child with this exact tag is read; without one, the record keeps its default
    // of no custom chords.
    if (const auto* custom = findChild (*xml, customChordsTag))
        state.customChords = readCustomChords (*custom);

    if (const auto* overrides = findChild (*xml, overridesTag))
        state.chordTimingOverrides = readOverrides (*overrides);

    return state;
}
