# The Windows build, in two forms. With JUCE 7.0.5 from its own CMake install (Visual Studio on
# Windows), JUCE compiles its own codecs (FLAC, PNG, JPEG, zlib) into the module. With Debian's JUCE
# (the mingw-w64 cross build, scripts/windows-build.sh), whose package leaves JUCE's copies of the
# codecs out and includes the system's headers instead, the module links Windows builds of them:
# static libraries found like any other (CMAKE_FIND_ROOT_PATH or CMAKE_PREFIX_PATH). Either way the
# update check goes through JUCE's own web stream (WinINet), and the module links expat, the reader of
# outside XML, from its own CMake install: its config's target carries XML_STATIC for a static
# expat, which CMake's FindEXPAT module does not.
set (MISTREL_PLATFORM_DEFINITIONS "")
set (MISTREL_PLATFORM_LIBRARIES "")
set (MISTREL_JUCE_IMAGE_LIBRARIES "")

find_package (expat CONFIG QUIET)

add_library (MistrelExpat INTERFACE)

if (TARGET expat::expat)
    target_link_libraries (MistrelExpat INTERFACE expat::expat)
else()
    find_package (EXPAT REQUIRED)
    target_link_libraries (MistrelExpat INTERFACE EXPAT::EXPAT)
endif()

if (NOT EXISTS "${JUCE_MODULES_DIR}/juce_audio_formats/codecs/flac")
    # zlib comes as both a DLL and a static library; the module takes the static one.
    set (ZLIB_USE_STATIC_LIBS ON)
    find_package (ZLIB REQUIRED)

    # JUCE's core links zlib by its bare name (-lz), which the linker looks for in the compiler's
    # own folders only; the library found here is linked instead, wherever it lies.
    get_target_property (MISTREL_JUCE_CORE_LINKS juce_core INTERFACE_LINK_LIBRARIES)
    list (TRANSFORM MISTREL_JUCE_CORE_LINKS REPLACE "^z$" "ZLIB::ZLIB")
    set_target_properties (juce_core PROPERTIES INTERFACE_LINK_LIBRARIES "${MISTREL_JUCE_CORE_LINKS}")
    find_package (PNG REQUIRED)
    find_package (JPEG REQUIRED)
    find_path (MISTREL_FLAC_INCLUDE_DIR FLAC/stream_decoder.h REQUIRED)
    find_library (MISTREL_FLAC_LIBRARY NAMES libFLAC.a FLAC REQUIRED)

    # JUCE's graphics module decodes PNG and JPEG images; its audio formats module, FLAC.
    add_library (MistrelImageCodecs INTERFACE)
    target_link_libraries (MistrelImageCodecs INTERFACE PNG::PNG JPEG::JPEG ZLIB::ZLIB)

    # A static libFLAC: its headers must not declare the functions as imported from a DLL. Built
    # with mingw-w64's GCC, it is hardened with GCC's stack protector, whose checks live in GCC's
    # libssp; clang's build does without.
    add_library (MistrelSystemCodecs INTERFACE)
    target_include_directories (MistrelSystemCodecs INTERFACE ${MISTREL_FLAC_INCLUDE_DIR})
    target_compile_definitions (MistrelSystemCodecs INTERFACE FLAC__NO_DLL)
    target_link_libraries (MistrelSystemCodecs INTERFACE ${MISTREL_FLAC_LIBRARY} MistrelImageCodecs)

    if (MINGW AND CMAKE_C_COMPILER_ID STREQUAL "GNU")
        target_link_libraries (MistrelSystemCodecs INTERFACE ssp)
    endif()

    set (MISTREL_PLATFORM_LIBRARIES MistrelSystemCodecs)
    set (MISTREL_JUCE_IMAGE_LIBRARIES MistrelImageCodecs)
endif()

# Windows has no mingw-w64 runtime of its own: every program and module of the mingw build carries
# the C++ runtime, libgcc and the thread library inside it, so that it needs only Windows' own DLLs.
if (MINGW)
    add_link_options (-static)
endif()

# The module's version resource (cmake/VersionInfo.rc.in): the product, company, description and
# version that the plug-in reports to hosts, read from its juce_add_plugin settings. JUCE 7.0.5's
# CMake gives one to apps only. JUCE names a plug-in's VST3 target after its shared-code target.
function (mistrel_add_version_resource target)
    string (REGEX REPLACE "_VST3$" "" plugin "${target}")

    # FILEVERSION and PRODUCTVERSION hold four numbers of 16 bits each.
    get_target_property (version ${plugin} JUCE_VERSION)

    if (NOT version MATCHES "^[0-9]+(\\.[0-9]+)?(\\.[0-9]+)?(\\.[0-9]+)?$")
        message (FATAL_ERROR "A Windows module's version is one to four numbers, not \"${version}\"")
    endif()

    string (REPLACE "." ";" numbers "${version}.0.0.0")
    list (SUBLIST numbers 0 4 numbers)

    foreach (number IN LISTS numbers)
        if (number GREATER 65535)
            message (FATAL_ERROR "Each number of a Windows module's version is at most 65535, not ${number}")
        endif()
    endforeach()

    list (JOIN numbers "," MISTREL_RC_VERSION_NUMBERS)

    get_target_property (product_name ${plugin} JUCE_PRODUCT_NAME)
    get_target_property (company_name ${plugin} JUCE_COMPANY_NAME)
    get_target_property (description ${plugin} JUCE_DESCRIPTION)
    get_target_property (suffix ${target} SUFFIX)
    set (file_name "${product_name}${suffix}")

    # A resource script's strings escape a backslash with a backslash and double a quote.
    foreach (name product_name company_name description version file_name)
        string (REPLACE "\\" "\\\\" value "${${name}}")
        string (REPLACE "\"" "\"\"" value "${value}")
        string (TOUPPER "MISTREL_RC_${name}" variable)
        set (${variable} "${value}")
    endforeach()

    set (resource "${CMAKE_CURRENT_BINARY_DIR}/${target}_VersionInfo.rc")
    configure_file ("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/VersionInfo.rc.in" "${resource}" @ONLY)
    target_sources (${target} PRIVATE "${resource}")
endfunction()

# The architectures a Windows module is built for, each with the folder of the bundle where hosts
# of that architecture look for it.
if (CMAKE_SYSTEM_PROCESSOR MATCHES "^(ARM64|arm64|aarch64)$")
    set (MISTREL_WINDOWS_ARCHITECTURE_FOLDER arm64-win)
elseif (CMAKE_SYSTEM_PROCESSOR MATCHES "^(AMD64|x86_64)$")
    set (MISTREL_WINDOWS_ARCHITECTURE_FOLDER x86_64-win)
else()
    message (FATAL_ERROR "Tonvale Mistrel builds for x86-64 and ARM64 Windows, not for ${CMAKE_SYSTEM_PROCESSOR}")
endif()

# One bundle serves both kinds of Windows machine. The builds of the two architectures share it when
# MISTREL_VST3_BUNDLE_DIR names it, each putting its module in its own folder of the bundle;
# otherwise a build makes a bundle of its own among its artefacts.
set (MISTREL_VST3_BUNDLE_DIR "" CACHE PATH "The \"Tonvale Mistrel.vst3\" folder that the module is built into")
set (MISTREL_WINDOWS_ARCHITECTURES "${MISTREL_WINDOWS_ARCHITECTURE_FOLDER}" CACHE STRING
    "The architecture folders that the bundle holds once every build that fills it is done")

function (mistrel_set_up_vst3_bundle target)
    mistrel_add_version_resource (${target})

    # A release module carries no symbol table or debug sections (the runtime libraries bring
    # some): a third of its size that no host reads.
    if (MINGW)
        target_link_options (${target} PRIVATE $<$<CONFIG:Release>:-s>)
    endif()

    # JUCE 7.0.5 files every 64-bit module under Contents/x86_64-win; hosts on ARM64 Windows look
    # for theirs under Contents/arm64-win.
    get_target_property (bundle ${target} JUCE_PLUGIN_ARTEFACT_FILE)

    if (MISTREL_VST3_BUNDLE_DIR)
        set (bundle "${MISTREL_VST3_BUNDLE_DIR}")
    endif()

    set_target_properties (${target} PROPERTIES
        JUCE_PLUGIN_ARTEFACT_FILE "${bundle}"
        LIBRARY_OUTPUT_DIRECTORY "${bundle}/Contents/${MISTREL_WINDOWS_ARCHITECTURE_FOLDER}")
endfunction()
