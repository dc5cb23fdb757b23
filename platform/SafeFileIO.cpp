#include "platform/SafeFileIO.h"
#include "platform/WindowsHeaders.h"

#include <limits>

namespace
{
// Puts the partial file in the target's place in one step, or fails and leaves both as they were.
// On Windows that is a rename over the target: the system's replace call (behind JUCE's
// replaceFileIn) can fail halfway, with the target renamed away or a stray file left beside it,
// when another program has the target open.
bool moveIntoPlace (const juce::File& partial, const juce::File& target)
{
#if JUCE_WINDOWS
    return MoveFileExW (partial.getFullPathName().toWideCharPointer(), target.getFullPathName().toWideCharPointer(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
           != 0;
#else
    return partial.replaceFileIn (target);
#endif
}
} // namespace

bool replaceFileContents (const juce::File& target, const void* data, size_t numBytes)
{
    if (target == juce::File() || target.isDirectory())
        return false;

    // The partial file never ends in the target's extension, so a folder listing by extension
    // cannot show it; its name is short, so that it fits beside a target whose name is as long as
    // the file system allows.
    const auto partial = target.getSiblingFile (".partial-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()))
                             .getNonexistentSibling (false);
    bool ok = false;

    {
        juce::FileOutputStream out (partial);

        if (out.openedOk())
        {
            ok = numBytes == 0 || out.write (data, numBytes);
            out.flush();
            ok = ok && out.getStatus().wasOk();
        }
    }

    // A short write (a full disk, a file size limit) is not always reported by the stream, so the
    // size on disk is the proof.
    ok = ok && partial.getSize() == (juce::int64) numBytes;
    ok = ok && moveIntoPlace (partial, target);

    if (! ok)
        partial.deleteFile();

    return ok;
}

std::optional<juce::MemoryBlock> readWholeFile (const juce::File& file, juce::int64 maxBytes)
{
    juce::FileInputStream in (file);

    if (! in.openedOk())
        return std::nullopt;

    const auto size = in.getTotalLength();

    if (size < 0 || size > maxBytes || size > (juce::int64) std::numeric_limits<int>::max())
        return std::nullopt;

    juce::MemoryBlock bytes ((size_t) size);

    if (size > 0 && in.read (bytes.getData(), (int) size) != (int) size)
        return std::nullopt;

    return bytes;
}
