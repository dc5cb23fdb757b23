#!/usr/bin/env bash
# Compiles every source of the plug-in (theory/, processor/, editor/, platform/) for x86-64 Windows,
# cross from Linux with mingw-w64 against Debian's JUCE, so that a source that does not compile for
# Windows fails here. It compiles and no more: Debian has no Windows builds of the codecs that JUCE's
# own modules need (its JUCE package leaves out JUCE's copies of them), so JUCE's modules are not
# compiled and nothing is linked or run. MISTREL_WINDOWS_BUILD_DIR selects another build folder.
set -euo pipefail

cd "$(dirname "$0")/.."
build="${MISTREL_WINDOWS_BUILD_DIR:-build-windows}"
juce_config="$(dpkg -L juce-modules-source | grep '/JUCEConfig.cmake$')"

# Expat's two headers are the same on every system; Debian's stand in for a Windows install of it,
# whose library is never needed since nothing links.
expat_headers="$build/expat-include"
mkdir -p "$expat_headers"
cp /usr/include/expat.h /usr/include/expat_external.h "$expat_headers/"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE=cmake/MingwW64Toolchain.cmake -DJUCE_DIR="$(dirname "$juce_config")" \
    -DEXPAT_INCLUDE_DIR="$(realpath "$expat_headers")" -DEXPAT_LIBRARY=not-linked \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache

# Ninja can build each object file on its own; the plug-in's own are those of its four folders.
mapfile -t objects < <(ninja -C "$build" -t targets all \
    | sed -n 's#^\(CMakeFiles/TonvaleMistrel\.dir/\(theory\|processor\|editor\|platform\)/[^:]*\.obj\):.*#\1#p')

if [ "${#objects[@]}" -eq 0 ]; then
    echo "$build names no object file of the plug-in's sources" >&2
    exit 1
fi

echo "== Compiling ${#objects[@]} sources for x86-64 Windows"
# -k 0: every source that fails is reported, not just the first.
ninja -C "$build" -k 0 "${objects[@]}"
