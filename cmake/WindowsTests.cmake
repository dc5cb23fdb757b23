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
    CatalogueData.EmbeddedResourcesAreWhatTheGeneratorWrites
    # They need a request that a server leaves hanging to end, by a time limit or by a cancel from
    # another thread. The Windows client is WinINet (through JUCE's web stream), which ends a blocked
    # call when another thread closes its handle and honours its receive time-out; Wine's WinINet
    # does neither, so under Wine these would wait for ever. The requests that a server answers or
    # refuses run under Wine: UpdateFeedFetch.AnswersOfALocalServer and the other
    # ProcessorUpdateCheck tests.
    UpdateFeedFetch.ASlowServerRunsIntoTheTimeoutAndGivesNothing
    UpdateFeedFetch.ACancelledRequestEndsWithoutAnAnswer
    HttpGet.TellsHowARequestEnded
    HttpGet.ACancelEndsARequestTheServerLeavesHanging
    UpdateCheckThreads.DestroyingThemEndsEveryCheckAgainstAServerThatSaysNothing
    UpdateCheckThreads.StopAllCancelsAndJoinsARequestThatIsStillWaiting
    ProcessorUpdateCheck.DestroyingAProcessorAbandonsItsCheck)

# Tests that put a window on the desktop, of either test program. Some need the input focus or the
# pointer to themselves: Wine hands a window the pointer's real comings and goings, so another
# test's window appearing under the pointer would move it out of theirs, and the mouse tests move
# the pointer itself. And Wine makes every window that appears the foreground one, which closes
# an open list of another program's. They take turns, beside the other tests.
set (MISTREL_WINDOWS_DESKTOP_TESTS KeyboardUse.* EditorUnderTheMouse.* SavedChordSetsWithTheMouse.* EditorLayout.*
    ScreenReader.* HostedPlugin.EditorReopensAtTheWidthItWasLastResizedTo)

# Under emulation (the ARM64 programs, run by qemu in scripts/windows-tests.sh) every start of a
# Wine process costs seconds and the code runs several times slower, so a test program runs whole
# instead of a process per test: its tests split over a few processes (GoogleTest's shards), its
# desktop tests in one more, each with a time limit. A test that needs a process to itself still
# gets one.
option (MISTREL_EMULATED_TESTS "Run each Windows test program in a few processes instead of one per test" OFF)
set (MISTREL_EMULATED_TEST_SHARDS 2 CACHE STRING "The processes that share a test program's tests under emulation")

# Tests that run for x86-64 under Wine but not under emulation, each with its reason.
set (MISTREL_EMULATED_EXCLUDED_TESTS
    # 1,640 key presses, each a round of the emulated Wine's focus handling and the window's repaint:
    # it passes, in nine minutes (9 to 18 s under Wine 10 on x86-64). The focus traversal it checks
    # is the same code on both architectures, and runs under Wine for x86-64 and on Linux.
    KeyboardUse.TheOpenHelpKeepsTheFocusAndTheKeysToItself
    # The system's pointer, moved and clicked through Wine and the X server, against the list's
    # own timers: under emulation a click on an item of the open list picks nothing in about two
    # runs of three (or the list never opens, or the map never sees the pointer), even alone,
    # after waiting for the screen to show the list. Under Wine 10 on x86-64 it passes alone every
    # time and fails the same ways only while other test programs show windows; the list's mouse
    # handling is JUCE's code, the same on both architectures.
    SavedChordSetsWithTheMouse.APickFromTheListShowsTheSetAndTheWindowKeepsRepainting)

# mistrel_add_windows_tests (target [OWN_PROCESS test...]): OWN_PROCESS names the tests that need a
# process to themselves.
function (mistrel_add_windows_tests target)
    cmake_parse_arguments (PARSE_ARGV 1 arg "" "" "OWN_PROCESS")
    string (REPLACE ";" ":" excluded "${MISTREL_WINDOWS_EXCLUDED_TESTS}")
    string (REPLACE ";" ":" desktop "${MISTREL_WINDOWS_DESKTOP_TESTS}")

    if (MISTREL_EMULATED_TESTS)
        set (leftOut ${MISTREL_WINDOWS_DESKTOP_TESTS} ${MISTREL_WINDOWS_EXCLUDED_TESTS} ${MISTREL_EMULATED_EXCLUDED_TESTS} ${arg_OWN_PROCESS})
        string (REPLACE ";" ":" leftOut "${leftOut}")
        string (REPLACE ";" ":" emulatedExcluded "${MISTREL_EMULATED_EXCLUDED_TESTS}")

        foreach (shard RANGE 1 ${MISTREL_EMULATED_TEST_SHARDS})
            math (EXPR index "${shard} - 1")
            set (name "${target}.part${shard}of${MISTREL_EMULATED_TEST_SHARDS}")
            add_test (NAME ${name} COMMAND ${target} "--gtest_filter=-${leftOut}")
            set_tests_properties (${name} PROPERTIES TIMEOUT 900 LABELS windows
                ENVIRONMENT "GTEST_TOTAL_SHARDS=${MISTREL_EMULATED_TEST_SHARDS};GTEST_SHARD_INDEX=${index}")
        endforeach()

        # The desktop tests run while no other test program runs: under Wine 10 a window that another
        # program shows takes the foreground, which closes an open list (JUCE's menus close when
        # their program is left) and moves the focus, and each of these programs shows windows.
        add_test (NAME ${target}.desktop COMMAND ${target} "--gtest_filter=${desktop}-${emulatedExcluded}")
        set_tests_properties (${target}.desktop PROPERTIES RUN_SERIAL ON TIMEOUT 900 LABELS windows)

        foreach (test IN LISTS arg_OWN_PROCESS)
            add_test (NAME ${target}.${test} COMMAND ${target} "--gtest_filter=${test}")
            set_tests_properties (${target}.${test} PROPERTIES TIMEOUT 900 LABELS windows)
        endforeach()

        return()
    endif()

    gtest_discover_tests (${target} DISCOVERY_TIMEOUT 120 DISCOVERY_MODE PRE_TEST
        TEST_FILTER "-${desktop}:${excluded}" PROPERTIES TIMEOUT 600 LABELS windows)

    gtest_discover_tests (${target} DISCOVERY_TIMEOUT 120 DISCOVERY_MODE PRE_TEST TEST_FILTER "${desktop}"
        TEST_LIST ${target}DesktopTests PROPERTIES RESOURCE_LOCK inputFocus TIMEOUT 600 LABELS windows)
endfunction()
