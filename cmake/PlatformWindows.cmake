# The Windows build: JUCE 7.0.5 from its own CMake install, with the codecs it brings (FLAC, PNG,
# JPEG, zlib) compiled into the module and its own web stream (WinINet) for the update check. JUCE's
# defaults serve as they are. Besides JUCE's modules the module links expat, the reader of outside
# XML, from its own CMake install (found through EXPAT_DIR or CMAKE_PREFIX_PATH): its config's target
# carries XML_STATIC for a static expat, which CMake's FindEXPAT module does not.
set (MISTREL_PLATFORM_DEFINITIONS "")
set (MISTREL_PLATFORM_LIBRARIES "")

find_package (expat CONFIG QUIET)

add_library (MistrelExpat INTERFACE)

if (TARGET expat::expat)
    target_link_libraries (MistrelExpat INTERFACE expat::expat)
else()
    find_package (EXPAT REQUIRED)
    target_link_libraries (MistrelExpat INTERFACE EXPAT::EXPAT)
endif()

function (mistrel_set_up_vst3_bundle target)
    # JUCE 7.0.5 files every 64-bit module under Contents/x86_64-win; hosts on ARM64 Windows look
    # for theirs under Contents/arm64-win.
    if (CMAKE_CXX_COMPILER_ARCHITECTURE_ID STREQUAL "ARM64")
        get_target_property (bundle ${target} JUCE_PLUGIN_ARTEFACT_FILE)
        set_target_properties (${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY "${bundle}/Contents/arm64-win")
    endif()
endfunction()
