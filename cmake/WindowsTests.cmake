# The Windows test programs run under Wine (CMAKE_CROSSCOMPILING_EMULATOR, set by
# scripts/windows-build.sh). For now: the whole program as one test.
function (mistrel_add_windows_tests target)
    add_test (NAME ${target} COMMAND ${target})
endfunction()
