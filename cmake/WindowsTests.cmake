# The Windows test programs run under Wine, each test in a process of its own as on Linux: CTest runs
# them through CMAKE_CROSSCOMPILING_EMULATOR (wine), which scripts/windows-build.sh sets.

# Tests that cannot run on Windows, each with its reason. Everything else runs there too.
set (MISTREL_WINDOWS_EXCLUDED_TESTS
    # They stand in for a full disk with a limit on the size of the files a process writes, which
    # Windows does not have (tests/FileSizeLimit.h); a file held open stands in there instead
    # (SafeFileIO.AFileHeldOpenByAnotherProgramStaysWhole).
    ChordSetFiles.AFailedSaveLeavesTheOldFileWhole
    Favorites.AFailedWriteLeavesTheOldFileWhole
    # It runs the catalogue generator with the build machine's python3, which a Windows program
    # cannot start; the embedded data is the same bytes in both builds.
    CatalogueData.EmbeddedResourcesAreWhatTheGeneratorWrites)

function (mistrel_add_windows_tests target)
    string (REPLACE ";" ":" excluded "${MISTREL_WINDOWS_EXCLUDED_TESTS}")

    # The keyboard tests give their window the input focus, which one window holds at a time.
    gtest_discover_tests (${target} DISCOVERY_TIMEOUT 120 DISCOVERY_MODE PRE_TEST
        TEST_FILTER "-KeyboardUse.*:${excluded}" PROPERTIES TIMEOUT 600 LABELS windows)

    if (target STREQUAL "MistrelTests")
        gtest_discover_tests (${target} DISCOVERY_TIMEOUT 120 DISCOVERY_MODE PRE_TEST TEST_FILTER "KeyboardUse.*"
            TEST_LIST MistrelKeyboardTests PROPERTIES RESOURCE_LOCK inputFocus TIMEOUT 600 LABELS windows)
    endif()
endfunction()
