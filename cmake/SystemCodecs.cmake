# Debian's JUCE decodes FLAC, PNG and JPEG and draws text with the system's libFLAC, libpng,
# libjpeg, zlib and FreeType (its package leaves out JUCE's own copies of them), and its CMake
# targets link most of them as shared libraries, FLAC not at all. Every JUCE build here links the
# static archives instead, so that the bundle loads on a Linux desktop that has none of the build's
# development packages, needing only the C and C++ runtime (tests/host/BundleDependenciesTest.cpp
# checks the bundle's list). The plug-in reads no Ogg files: JUCE's Ogg Vorbis codec is switched
# off (JUCE_USE_OGGVORBIS=0) rather than linked.
#
# Debian compiles its static archives for position-independent executables. That code works in a
# shared object too once the archives' symbols stay inside it (mistrel_keep_codecs_private), with
# one exception: the default message printers of libpng and libjpeg address the C library's
# `stderr` directly, which only an executable can. Copies of those two archives, made here, address
# a stand-in of the bundle's own instead that holds the same stream (platform/CodecStderr.c).
find_package (PkgConfig REQUIRED)

set (MISTREL_CODEC_ARCHIVE_NAMES "")

function (mistrel_add_codec_archive target archiveName)
    find_library (MISTREL_${target}_ARCHIVE NAMES ${archiveName} REQUIRED)
    add_library (${target} STATIC IMPORTED GLOBAL)
    set_target_properties (${target} PROPERTIES IMPORTED_LOCATION "${MISTREL_${target}_ARCHIVE}" INTERFACE_LINK_LIBRARIES "${ARGN}")
    set (MISTREL_CODEC_ARCHIVE_NAMES ${MISTREL_CODEC_ARCHIVE_NAMES} ${archiveName} PARENT_SCOPE)
endfunction()

# An archive whose references to `stderr` are turned to the stand-in.
function (mistrel_add_codec_archive_with_own_stderr target archiveName)
    find_library (MISTREL_${target}_SYSTEM_ARCHIVE NAMES ${archiveName} REQUIRED)
    get_filename_component (stem ${archiveName} NAME_WE)
    set (copy "${CMAKE_BINARY_DIR}/codecs/${stem}-own-stderr.a")
    file (MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/codecs")
    execute_process (COMMAND "${CMAKE_OBJCOPY}" --redefine-sym stderr=mistrel_codec_stderr "${MISTREL_${target}_SYSTEM_ARCHIVE}" "${copy}"
                     RESULT_VARIABLE failed)

    if (failed)
        message (FATAL_ERROR "objcopy could not copy ${MISTREL_${target}_SYSTEM_ARCHIVE}")
    endif()

    add_library (${target} STATIC IMPORTED GLOBAL)
    set_target_properties (${target} PROPERTIES IMPORTED_LOCATION "${copy}" INTERFACE_LINK_LIBRARIES "MistrelCodecStderr;${ARGN}")
    set (MISTREL_CODEC_ARCHIVE_NAMES ${MISTREL_CODEC_ARCHIVE_NAMES} ${stem}-own-stderr.a PARENT_SCOPE)
endfunction()

add_library (MistrelCodecStderr STATIC ${PROJECT_SOURCE_DIR}/platform/CodecStderr.c)
list (APPEND MISTREL_CODEC_ARCHIVE_NAMES libMistrelCodecStderr.a)

# Each archive names the ones it needs, so that the linker meets them in order.
mistrel_add_codec_archive (MistrelZlibArchive libz.a)
mistrel_add_codec_archive (MistrelOggArchive libogg.a)
mistrel_add_codec_archive (MistrelFlacArchive libFLAC.a MistrelOggArchive m)
mistrel_add_codec_archive_with_own_stderr (MistrelPngArchive libpng16.a MistrelZlibArchive m)
mistrel_add_codec_archive_with_own_stderr (MistrelJpegArchive libjpeg.a)
mistrel_add_codec_archive (MistrelBrotliCommonArchive libbrotlicommon.a)
mistrel_add_codec_archive (MistrelBrotliDecoderArchive libbrotlidec.a MistrelBrotliCommonArchive)
mistrel_add_codec_archive (MistrelFreetypeArchive libfreetype.a MistrelPngArchive MistrelZlibArchive MistrelBrotliDecoderArchive m)

# JUCE's own link requests: zlib from juce_core, FreeType from juce_graphics, libpng and libjpeg
# from every JUCE target. They keep their include folders and link the archives.
get_target_property (MISTREL_JUCE_CORE_LINKS juce_core INTERFACE_LINK_LIBRARIES)
list (TRANSFORM MISTREL_JUCE_CORE_LINKS REPLACE "^z$" "MistrelZlibArchive")
set_target_properties (juce_core PROPERTIES INTERFACE_LINK_LIBRARIES "${MISTREL_JUCE_CORE_LINKS}")
set_target_properties (pkgconfig_juce_graphics_LINUX_DEPS PROPERTIES INTERFACE_LINK_LIBRARIES MistrelFreetypeArchive)
set_target_properties (pkgconfig_JUCE_IMG_LINUX_DEPS PROPERTIES INTERFACE_LINK_LIBRARIES "MistrelPngArchive;MistrelJpegArchive")

# FLAC, which JUCE's targets leave out; its headers come with the archive's development package.
add_library (MistrelSystemCodecs INTERFACE)
target_link_libraries (MistrelSystemCodecs INTERFACE MistrelFlacArchive)

# A shared object built with the archives keeps their symbols to itself: none of them is exported,
# so nothing else in the host process (another plug-in's copy of the same library) is bound in
# their place, and their position-dependent references resolve inside the bundle. Libraries it
# does not use are not recorded as needed.
function (mistrel_keep_codecs_private target)
    string (REPLACE ";" ":" archives "${MISTREL_CODEC_ARCHIVE_NAMES}")
    target_link_options (${target} PRIVATE -Wl,--as-needed "-Wl,--exclude-libs,${archives}")
endfunction()

# HTTPS on Linux goes through the system's libcurl, loaded only when a request runs (the update
# check's own client, and JUCE's with JUCE_LOAD_CURL_SYMBOLS_LAZILY), so the bundle does not link it
# and loads where it is missing: only its headers are needed here.
pkg_check_modules (MISTREL_CURL REQUIRED libcurl)

add_library (MistrelCurl INTERFACE)
target_include_directories (MistrelCurl INTERFACE ${MISTREL_CURL_INCLUDE_DIRS})
target_link_libraries (MistrelCurl INTERFACE ${CMAKE_DL_LIBS})
