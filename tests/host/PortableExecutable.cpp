/*
 * Reads the link tables of a PE32+ module straight from its file bytes, without loading it.
 * Parsing the headers comes first, because it records where the table directory lies and how
 * sections map to the file. The tables refer to each other by addresses in the loaded image, so
 * each lookup turns such an address into a file offset through the sections before it reads. A
 * table the module lacks leaves its list empty, while one that cannot be followed makes the whole
 * result empty.
 */
#include "tests/host/PortableExecutable.h"

#include <cstdint>
#include <cstring>

namespace
{
// The file's bytes, read little-endian at offsets that are checked before every read.
class FileView
{
public:
    explicit FileView (const juce::MemoryBlock& file)
        : bytes (static_cast<const uint8_t*> (file.getData())),
          size (file.getSize())
    {
    }

    // Subtracting only after offset <= size avoids a sum that could wrap: with 100 bytes, offset
    // 98 and length 4 compare 4 with 2 and fail.
    bool has (uint64_t offset, uint64_t length) const { return offset <= size && length <= size - offset; }

    std::optional<uint32_t> read (uint64_t offset, int width) const
    {
        if (! has (offset, (uint64_t) width))
            return std::nullopt;

        uint32_t value = 0;

        // Goes from the last byte down, so the bytes 4d 5a give 0x5a4d. A width above 4 would push
        // the high bytes out of the result.
        for (int i = width - 1; i >= 0; --i)
            value = (value << 8) | bytes[offset + (uint64_t) i];

        return value;
    }

    std::optional<juce::String> readName (uint64_t offset) const
    {
        // The terminating zero must come within this many bytes, so a name has at most 4095;
        // otherwise there is none.
        constexpr uint64_t longestName = 4096;

        for (uint64_t end = offset; has (end, 1) && end - offset < longestName; ++end)
            if (bytes[end] == 0)
                return juce::String (reinterpret_cast<const char*> (bytes + offset), (size_t) (end - offset));

        return std::nullopt;
    }

private:
    // Borrowed from the block, which must outlive this view and keep its storage.
    const uint8_t* bytes;
    uint64_t size;
};

struct Section
{
    uint32_t virtualAddress = 0;
    uint32_t extent = 0;
    uint32_t fileOffset = 0;
};

// Call parseHeaders once, and go on only if it succeeds: before it the directory count is zero, so
// every table would seem absent rather than unread.
class Image
{
public:
    explicit Image (const juce::MemoryBlock& file)
        : view (file)
    {
    }

    bool parseHeaders()
    {
        constexpr uint32_t pe32Plus = 0x20b;
        const auto headerOffset = view.read (0x3c, 4);

        // An empty optional differs from any number, so a failed read is rejected here too.
        if (view.read (0, 2) != 0x5a4du || ! headerOffset.has_value() || view.read (*headerOffset, 4) != 0x4550u)
            return false;

        const uint64_t coff = *headerOffset + 4;
        const auto machineField = view.read (coff, 2);
        const auto numSections = view.read (coff + 2, 2);
        const auto optionalSize = view.read (coff + 16, 2);
        const uint64_t optional = coff + 20;

        if (! machineField.has_value() || ! numSections.has_value() || ! optionalSize.has_value() || view.read (optional, 2) != pe32Plus)
            return false;

        machine = *machineField;

        const auto numDirectories = view.read (optional + 108, 4);

        if (! numDirectories.has_value())
            return false;

        directoryTable = optional + 112;
        directoryCount = *numDirectories;
        // The optional header states its own size, so the section table is found from that and not
        // from a fixed offset.
        const uint64_t sectionTable = optional + *optionalSize;

        for (uint32_t i = 0; i < *numSections; ++i)
        {
            const uint64_t header = sectionTable + 40u * i;
            const auto virtualSize = view.read (header + 8, 4);
            const auto virtualAddress = view.read (header + 12, 4);
            const auto rawSize = view.read (header + 16, 4);
            const auto rawOffset = view.read (header + 20, 4);

            if (! virtualSize || ! virtualAddress || ! rawSize || ! rawOffset)
                return false;

            // Only the smaller size is backed by meaningful file bytes: memory beyond the raw size
            // is zero-filled on loading, and raw bytes beyond the virtual size are padding.
            sections.add ({ *virtualAddress, juce::jmin (*virtualSize, *rawSize), *rawOffset });
        }

        return true;
    }

    // The directory's address in the loaded image, or none when the module has no such table.
    std::optional<uint32_t> directory (uint32_t index) const
    {
        // Past the count, the bytes belong to whatever follows the directories.
        if (index >= directoryCount)
            return std::nullopt;

        // Each entry is an address and a size, 4 bytes each; only the address is used.
        const auto address = view.read (directoryTable + 8u * index, 4);

        if (! address.has_value() || *address == 0)
            return std::nullopt;

        return address;
    }

    // Where an address of the loaded image lies in the file.
    std::optional<uint64_t> fileOffset (uint32_t address) const
    {
        // With a section at 0x1000, extent 0x200 and file offset 0x400, address 0x1010 gives 0x410
        // and 0x1200 gives none.
        for (const auto& section : sections)
            if (address >= section.virtualAddress && address - section.virtualAddress < section.extent)
                return (uint64_t) section.fileOffset + (address - section.virtualAddress);

        return std::nullopt;
    }

    std::optional<uint32_t> readAt (uint32_t address, uint32_t offset, int width) const
    {
        const auto at = fileOffset (address + offset);
        return at.has_value() ? view.read (*at, width) : std::nullopt;
    }

    std::optional<juce::String> nameAt (uint32_t address) const
    {
        const auto at = fileOffset (address);
        return at.has_value() ? view.readName (*at) : std::nullopt;
    }

    // The names of a table of fixed-size entries that ends with an entry whose name is zero.
    bool readLibraryNames (uint32_t directoryIndex, uint32_t entrySize, uint32_t nameField, juce::StringArray& names) const
    {
        const auto table = directory (directoryIndex);

        // An absent table is a valid answer, so names stays as it was.
        if (! table.has_value())
            return true;

        // Bounds the walk when the closing entry is missing; running out counts as failure.
        constexpr uint32_t mostLibraries = 4096;
        auto entry = *table;

        for (uint32_t n = 0; n < mostLibraries; ++n, entry += entrySize)
        {
            const auto nameAddress = readAt (entry, nameField, 4);

            if (! nameAddress.has_value())
                return false;

            if (*nameAddress == 0)
                return true;

            const auto name = nameAt (*nameAddress);

            if (! name.has_value())
                return false;

            names.add (*name);
        }

        return false;
    }

    bool readExportedNames (juce::StringArray& names) const
    {
        const auto table = directory (0);

        if (! table.has_value())
            return true;

        // The name table holds 4-byte addresses of strings, not the strings. Functions exported by
        // ordinal alone have no entry in it.
        const auto numNames = readAt (*table, 24, 4);
        const auto nameTable = readAt (*table, 32, 4);

        if (! numNames.has_value() || ! nameTable.has_value())
            return false;

        for (uint32_t i = 0; i < *numNames; ++i)
        {
            const auto nameAddress = readAt (*nameTable, 4 * i, 4);
            const auto name = nameAddress.has_value() ? nameAt (*nameAddress) : std::nullopt;

            if (! name.has_value())
                return false;

            names.add (*name);
        }

        return true;
    }

    uint32_t machine = 0;

private:
    FileView view;
    uint64_t directoryTable = 0;
    uint32_t directoryCount = 0;
    juce::Array<Section> sections;
};
} // namespace

std::optional<PortableExecutableLinks> readPortableExecutableLinks (const juce::MemoryBlock& file)
{
    // Positions in the directory table, then each entry's size and the offset of its name address:
    // the second import's name address lies at 20 + 12 = 32 bytes into its table.
    constexpr uint32_t importDirectory = 1, delayImportDirectory = 13;
    constexpr uint32_t importEntrySize = 20, importNameField = 12;
    constexpr uint32_t delayImportEntrySize = 32, delayImportNameField = 4;

    Image image (file);
    PortableExecutableLinks links;

    // Evaluated left to right, so the headers are parsed before any table is read, and lists
    // filled before a failure are dropped.
    if (! image.parseHeaders()
        || ! image.readLibraryNames (importDirectory, importEntrySize, importNameField, links.importedLibraries)
        || ! image.readLibraryNames (delayImportDirectory, delayImportEntrySize, delayImportNameField, links.delayLoadedLibraries)
        || ! image.readExportedNames (links.exportedNames))
        return std::nullopt;

    links.machine = image.machine;
    return links;
}
