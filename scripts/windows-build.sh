#!/usr/bin/env bash
# Builds the x86-64 Windows VST3 module, cross from Debian 12 with mingw-w64, and runs its tests under
# Wine: "Tonvale Mistrel.vst3" lands in build-windows/TonvaleMistrel_artefacts/Release/VST3.
#
# Debian's JUCE leaves out JUCE's own copies of the codecs (FLAC, PNG, JPEG, zlib), so the module
# links Windows builds of them: zlib from Debian's libz-mingw-w64-dev, and FLAC, libpng,
# libjpeg-turbo and expat built here from Debian's source packages into build-windows/dependencies
# (built once, reused while it is there). The module and the test programs link the C and C++
# runtime statically, so they need nothing beyond Windows' own DLLs.
#
# Usage: scripts/windows-build.sh [--no-tests] [CMake arguments]. MISTREL_WINDOWS_BUILD_DIR selects
# another build folder.
set -euo pipefail

cd "$(dirname "$0")/.."
root="$(pwd)"
build="${MISTREL_WINDOWS_BUILD_DIR:-build-windows}"
run_tests=1

if [ "${1:-}" = "--no-tests" ]; then
    run_tests=0
    shift
fi

mkdir -p "$build"
build="$(realpath "$build")"
dependencies="$build/dependencies"
toolchain="$root/cmake/MingwW64Toolchain.cmake"
jobs="$(nproc)"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

source scripts/apt.sh

# ---------------------------------------------------------------------------------------------
# What the Linux build needs (scripts/setup.sh: JUCE, the font and the piano recordings), then the
# cross compiler, GoogleTest's sources, Wine to run what it builds, and Debian's source packages of
# the codecs. Skipped when everything is there.
windows_packages=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest dpkg-dev wine wine64 xvfb xauth)
sources_list=/etc/apt/sources.list.d/mistrel-debian-sources.sources

# The Signed-By field of an apt entry, named as apt names it ("file:number": a stanza of a .sources
# file, a line of a one-line .list file), in the form of a .sources file; nothing when it has none.
signed_by_field()
{
    local file="${1%:*}" number="${1##*:}"

    if [[ "$file" == *.sources ]]; then
        # apt counts the stanzas that hold a field; a field goes on over lines that start with a blank.
        awk -v wanted="$number" '
            BEGIN { stanza = 1 }
            /^[ \t]*$/ { if (fields) stanza++; fields = 0; copying = 0; next }
            /^#/ { next }
            { fields = 1 }
            stanza != wanted { next }
            /^[^ \t]/ { copying = tolower ($0) ~ /^signed-by:/ }
            copying { print }' "$file"
    else
        sed -n "${number}s/^[^[]*\[\([^]]*\)\].*/\1/p" "$file" | tr -s '[:blank:]' '\n' | sed -n 's/^signed-by=/Signed-By: /p'
    fi
}

# Debian's source packages come from the archive that serves the machine's own packages (a mirror or
# a local proxy, say), checked with the same keyring: the entry for them is made from the machine's
# entry for bookworm's main component, as apt reads its sources. Prints what this script's entry file
# should hold, or nothing when the machine has an entry for the source packages of its own.
debian_sources_entry()
{
    local entries type site entry deb_site="" deb_entry=""
    # shellcheck disable=SC2016 # apt's placeholders, not the shell's
    entries="$(apt-get indextargets --no-release-info --format '$(TARGET_OF) $(SITE) $(SOURCESENTRY)' \
        'Release: bookworm' 'Component: main')" || return 1

    while read -r type site entry; do
        if [ "$type" = deb-src ] && [ "${entry%:*}" != "$sources_list" ]; then
            return 0
        fi

        if [ "$type" = deb ] && [ -z "$deb_site" ]; then
            deb_site="$site"
            deb_entry="$entry"
        fi
    done <<<"$entries"

    if [ -z "$deb_site" ]; then
        echo "apt has no entry for bookworm's main component (\"deb <archive> bookworm main\"), the archive of Debian's source packages" >&2
        return 1
    fi

    printf '%s\n' "Types: deb-src" "URIs: $deb_site" "Suites: bookworm" "Components: main"
    signed_by_field "$deb_entry"
}

install_tools()
{
    if [ ! -d node_modules ] || ! dpkg -s juce-modules-source >/dev/null 2>&1; then
        bash scripts/setup.sh
    fi

    local entry sources_changed=0
    entry="$(debian_sources_entry)"

    if [ -z "$entry" ]; then
        # The machine's own entry serves them; this script's would repeat it.
        if [ -f "$sources_list" ]; then
            $SUDO rm "$sources_list"
        fi
    elif [ ! -f "$sources_list" ] || [ "$(cat "$sources_list")" != "$entry" ]; then
        printf '%s\n' "$entry" | $SUDO tee "$sources_list" >/dev/null
        sources_changed=1
    fi

    if [ "$sources_changed" = 0 ] && dpkg -s "${windows_packages[@]}" >/dev/null 2>&1; then
        return
    fi

    export DEBIAN_FRONTEND=noninteractive
    apt_get_update
    apt_get_install "${windows_packages[@]}"
}

# ---------------------------------------------------------------------------------------------
# One library: its Debian source package, unpacked with Debian's patches into the dependencies
# folder, then configured with the project's toolchain file and installed into the dependencies
# prefix as a static library.
fetch_source()
{
    local package="$1"
    local folder="$2"
    local sources="$dependencies/sources"

    mkdir -p "$sources/download"
    (cd "$sources/download" && apt-get source -q "$package" >/dev/null)
    mv "$sources/download/$(cd "$sources/download" && ls -d "$package"-*/ | head -n 1)" "$sources/$folder"
    rm -rf "$sources/download"
}

build_library()
{
    local source_dir="$1"
    local folder
    folder="$(basename "$source_dir")"
    shift

    cmake -S "$source_dir" -B "$dependencies/build/$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$dependencies" \
        -DCMAKE_C_COMPILER_LAUNCHER=ccache -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
    cmake --build "$dependencies/build/$folder" -j "$jobs" --target install >/dev/null
}

build_dependencies()
{
    echo "== Building FLAC, libpng, libjpeg-turbo and expat for x86-64 Windows"
    rm -rf "$dependencies"
    mkdir -p "$dependencies"

    local sources="$dependencies/sources"
    fetch_source flac flac
    fetch_source libpng1.6 libpng
    fetch_source libjpeg-turbo libjpeg-turbo
    fetch_source expat expat

    build_library "$sources/flac" -DWITH_OGG=OFF -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF \
        -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DINSTALL_CMAKE_CONFIG_MODULE=OFF

    build_library "$sources/libpng" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF

    # JUCE reads a JPEG only when it is handed one as an image; the plain C code serves that, so the
    # SIMD code (which needs an assembler) is left out.
    build_library "$sources/libjpeg-turbo" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF \
        -DWITH_TURBOJPEG=OFF
    # JUCE's loader reads libjpeg's internal declarations too, as Debian's libjpeg-dev installs them,
    # and it declares the library inside a namespace of its own, after windows.h has defined its
    # own "boolean": the typedef must be made there as well, where jconfig.h skips it for windows.h.
    cp "$sources/libjpeg-turbo/jpegint.h" "$dependencies/include/"
    sed -i 's/^#ifndef __RPCNDR_H__ .*$/#if 1/' "$dependencies/include/jconfig.h"

    # Expat's code tests "XML_DTD == 1", which this version's CMake template defines without a value.
    sed -i 's/^#cmakedefine XML_DTD$/#cmakedefine XML_DTD 1/' "$sources/expat/expat/expat_config.h.cmake"
    build_library "$sources/expat/expat" -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
        -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_PKGCONFIG=OFF

    touch "$dependencies/complete"
}

install_tools

if [ ! -f "$dependencies/complete" ]; then
    build_dependencies
fi

# ---------------------------------------------------------------------------------------------
# The module and, in the same build, the test programs. Arguments go to CMake: a release build
# names its update feed and product page (see README.md) and builds the module alone, since the
# tests expect the feed of a test build, a closed port on this machine, so that none waits on the
# network.
cmake_arguments=("$@")

if printf '%s\n' "$@" | grep -q '^-DMISTREL_UPDATE_FEED_HOST='; then
    run_tests=0
else
    cmake_arguments+=(-DMISTREL_UPDATE_FEED_HOST=127.0.0.1:1)
fi

juce_config="$(dpkg -L juce-modules-source | grep '/JUCEConfig.cmake$')"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DJUCE_DIR="$(dirname "$juce_config")" \
    -DCMAKE_FIND_ROOT_PATH="$dependencies" \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DMISTREL_BUILD_TESTS=$([ "$run_tests" = 1 ] && echo ON || echo OFF) \
    -DCMAKE_CROSSCOMPILING_EMULATOR=wine \
    "${cmake_arguments[@]}"
cmake --build "$build" -j "$jobs"

echo "== The module: $build/TonvaleMistrel_artefacts/Release/VST3/Tonvale Mistrel.vst3"

if [ "$run_tests" = 0 ]; then
    exit 0
fi

bash scripts/windows-tests.sh "$build" "$jobs"
