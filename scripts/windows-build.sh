#!/usr/bin/env bash
# Builds the Windows VST3 module for x86-64 and for ARM64, cross from Debian 12, into one bundle,
# and runs the tests of each under Wine: "Tonvale Mistrel.vst3" lands in build-windows, holding
# Contents/x86_64-win and Contents/arm64-win, the folders where hosts of each architecture look.
#
# x86-64 builds with mingw-w64; ARM64 with Debian's clang and lld and a runtime built from Debian's
# sources (scripts/arm64-toolchain.sh, made once per machine). Debian's JUCE leaves out JUCE's own
# copies of the codecs (FLAC, PNG, JPEG, zlib), so the module links Windows builds of them: zlib from
# Debian's libz-mingw-w64-dev for x86-64 and from Debian's zlib sources for ARM64, and FLAC, libpng,
# libjpeg-turbo and expat built here from Debian's source packages into
# build-windows/dependencies/<architecture> (built once, reused while it is there and its toolchain
# is unchanged). The module and the test programs link the C++ runtime statically, so they need
# nothing beyond Windows' own DLLs. The ARM64 tests run under Debian 13's Wine for ARM64, emulated
# by qemu (scripts/arm64-wine-root.sh makes that installation once per machine).
#
# Usage: scripts/windows-build.sh [--no-tests] [CMake arguments]. MISTREL_WINDOWS_BUILD_DIR selects
# another build folder; MISTREL_WINDOWS_ARCHITECTURES="x86_64 arm64" the architectures built (and
# tested), all of them into the one bundle.
set -euo pipefail
shopt -s inherit_errexit

cd "$(dirname "$0")/.."
root="$(pwd)"
build="${MISTREL_WINDOWS_BUILD_DIR:-build-windows}"
run_tests=1

if [ "${1:-}" = "--no-tests" ]; then
    run_tests=0
    shift
fi

read -r -a architectures <<<"${MISTREL_WINDOWS_ARCHITECTURES:-x86_64 arm64}"

for architecture in "${architectures[@]}"; do
    if [ "$architecture" != x86_64 ] && [ "$architecture" != arm64 ]; then
        echo "MISTREL_WINDOWS_ARCHITECTURES holds x86_64 and arm64, not \"$architecture\"" >&2
        exit 1
    fi
done

mkdir -p "$build"
build="$(realpath "$build")"
bundle="$build/Tonvale Mistrel.vst3"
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

configure_library()
{
    local source_dir="$1"
    shift

    cmake -S "$source_dir" -B "$dependencies/build/$(basename "$source_dir")" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$dependencies" -DCMAKE_FIND_ROOT_PATH="$dependencies" \
        -DCMAKE_C_COMPILER_LAUNCHER=ccache -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
}

build_library()
{
    configure_library "$@"
    cmake --build "$dependencies/build/$(basename "$1")" -j "$jobs" --target install >/dev/null
}

# What an architecture's dependencies are built with: the toolchain and, for ARM64, the runtime it
# was built from. The dependencies are built again when that changes.
dependencies_built_with()
{
    sha256sum < "$toolchain"

    if [ "$architecture" = arm64 ]; then
        cat "$MISTREL_ARM64_TOOLCHAIN/built-from"
    fi
}

build_dependencies()
{
    echo "== Building FLAC, libpng, libjpeg-turbo and expat$([ "$architecture" = arm64 ] && echo " and zlib") for $architecture Windows"
    rm -rf "$dependencies"
    mkdir -p "$dependencies"

    local sources="$dependencies/sources"
    fetch_source flac flac
    fetch_source libpng1.6 libpng
    fetch_source libjpeg-turbo libjpeg-turbo
    fetch_source expat expat

    # mingw-w64 for x86-64 comes with a Windows zlib in Debian (libz-mingw-w64-dev); for ARM64 it is
    # built from Debian's zlib sources: the static library alone (the DLL's resource script is not
    # in Debian's sources), under the name that JUCE links (-lz). It comes first: libpng needs it.
    if [ "$architecture" = arm64 ]; then
        fetch_source zlib zlib
        configure_library "$sources/zlib"
        cmake --build "$dependencies/build/zlib" -j "$jobs" --target zlibstatic >/dev/null
        mkdir -p "$dependencies/include" "$dependencies/lib"
        cp "$dependencies/build/zlib/libzlibstatic.a" "$dependencies/lib/libz.a"
        cp "$sources/zlib/zlib.h" "$dependencies/build/zlib/zconf.h" "$dependencies/include/"
    fi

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

    rm -rf "$dependencies/sources" "$dependencies/build"
    dependencies_built_with > "$dependencies/complete"
}

# Arguments go to CMake: a release build names its update feed and product page (see README.md) and
# builds the module alone, since the tests expect the feed of a test build, a closed port on this
# machine, so that none waits on the network.
cmake_arguments=("$@")

if printf '%s\n' "$@" | grep -q '^-DMISTREL_UPDATE_FEED_HOST='; then
    run_tests=0
else
    cmake_arguments+=(-DMISTREL_UPDATE_FEED_HOST=127.0.0.1:1)
fi

install_tools

# The ARM64 tests' Wine (scripts/arm64-wine-root.sh) is made, when it is not there yet, while the
# modules build: most of it is downloading and unpacking.
wine_root_pid=""

if [[ " ${architectures[*]} " == *" arm64 "* ]]; then
    if [ "$run_tests" = 1 ]; then
        bash scripts/arm64-wine-root.sh >"$build/arm64-wine-root.log" 2>&1 &
        wine_root_pid=$!
    fi

    MISTREL_ARM64_TOOLCHAIN="$(bash scripts/arm64-toolchain.sh | tail -n 1)"
    export MISTREL_ARM64_TOOLCHAIN
fi

# ---------------------------------------------------------------------------------------------
# The module and, in the same build, the test programs, for each architecture, into the one bundle.
juce_config="$(dpkg -L juce-modules-source | grep '/JUCEConfig.cmake$')"
folders="$(printf '%s-win;' "${architectures[@]}")"

# A bundle of an earlier build may hold an architecture that this one leaves out.
for folder in "$bundle"/Contents/*-win; do
    if [ -d "$folder" ] && [[ ";$folders" != *";$(basename "$folder");"* ]]; then
        rm -rf "$folder"
    fi
done

for architecture in "${architectures[@]}"; do
    # Under emulation each test program runs whole (cmake/WindowsTests.cmake).
    if [ "$architecture" = arm64 ]; then
        toolchain="$root/cmake/ClangArm64Toolchain.cmake"
        emulated=ON
        emulator="$root/scripts/arm64-wine.sh"
    else
        toolchain="$root/cmake/MingwW64Toolchain.cmake"
        emulated=OFF
        emulator=wine
    fi

    dependencies="$build/dependencies/$architecture"

    if [ ! -f "$dependencies/complete" ] || [ "$(cat "$dependencies/complete")" != "$(dependencies_built_with)" ]; then
        build_dependencies
    fi

    echo "== Building the $architecture module"
    cmake -S . -B "$build/$architecture" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DJUCE_DIR="$(dirname "$juce_config")" \
        -DCMAKE_FIND_ROOT_PATH="$dependencies" \
        -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
        -DMISTREL_BUILD_TESTS=$([ "$run_tests" = 1 ] && echo ON || echo OFF) \
        -DMISTREL_VST3_BUNDLE_DIR="$bundle" -DMISTREL_WINDOWS_ARCHITECTURES="${folders%;}" \
        -DMISTREL_EMULATED_TESTS=$emulated \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator" \
        "${cmake_arguments[@]}"
    cmake --build "$build/$architecture" -j "$jobs"
done

echo "== The bundle: $bundle"

if [ "$run_tests" = 0 ]; then
    exit 0
fi

if [ -n "$wine_root_pid" ] && ! wait "$wine_root_pid"; then
    cat "$build/arm64-wine-root.log" >&2
    exit 1
fi

for architecture in "${architectures[@]}"; do
    bash scripts/windows-tests.sh "$build/$architecture" "$jobs"
done
