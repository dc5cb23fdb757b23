#!/usr/bin/env bash
# Makes the toolchain that builds for ARM64 Windows: Debian 12's clang and lld, which can target
# aarch64-w64-mingw32 but come without that target's runtime, plus the runtime built here from
# Debian's source packages: mingw-w64's headers and C runtime (on the UCRT, the C runtime that
# Windows 10 and 11 ship), and from llvm-toolchain-14 compiler-rt's builtins and libunwind,
# libc++abi and libc++ as static libraries on Windows' own threads.
#
# The toolchain is made once per machine, in ${MISTREL_CACHE_DIR:-~/.cache/tonvale-mistrel}, and
# reused while what it is made from (this script, the source packages' versions, clang's and lld's)
# is unchanged. Its last line of output is the toolchain's folder, whose bin/ holds
# aarch64-w64-mingw32-clang, -clang++ and the binary tools under their target-prefixed names.
#
# Needs an apt entry for Debian's source packages (scripts/windows-build.sh makes one) and the
# packages below; run as root or with sudo.
set -euo pipefail
shopt -s inherit_errexit

cd "$(dirname "$0")/.."
root="$(pwd)"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

source scripts/apt.sh

triple=aarch64-w64-mingw32
cache="${MISTREL_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/tonvale-mistrel}"
prefix="$cache/arm64-toolchain"
jobs="$(nproc)"
packages=(clang-14 lld-14 llvm-14 dpkg-dev cmake ninja-build make python3)

if ! dpkg -s "${packages[@]}" >/dev/null 2>&1; then
    export DEBIAN_FRONTEND=noninteractive
    apt_get_update
    apt_get_install "${packages[@]}"
fi

# What the toolchain is made from. "apt-get source --print-uris" names each source package's .dsc
# file, version included, without downloading it.
source_version()
{
    local dsc
    dsc="$(apt-get source --print-uris -q "$1" 2>/dev/null | grep -o "'[^']*\\.dsc'" | head -n 1 | tr -d "'")"

    if [ -z "$dsc" ]; then
        echo "apt finds no source package \"$1\": the machine needs an entry for Debian's source packages (\"deb-src <archive> bookworm main\"; scripts/windows-build.sh makes one)" >&2
        return 1
    fi

    basename "$dsc" .dsc
}

built_from="$(
    sha256sum "$root/scripts/arm64-toolchain.sh" | cut -d ' ' -f 1
    source_version mingw-w64
    source_version llvm-toolchain-14
    dpkg-query -W -f '${Package} ${Version}\n' clang-14 lld-14 llvm-14
)"

if [ -f "$prefix/built-from" ] && [ "$(cat "$prefix/built-from")" = "$built_from" ]; then
    echo "$prefix"
    exit 0
fi

# Made in a folder beside the final one and moved there when complete, so that an interrupted run
# never leaves a toolchain that looks whole.
work="$cache/arm64-toolchain.work"
staging="$cache/arm64-toolchain.new"
rm -rf "$work" "$staging"
mkdir -p "$work/sources" "$staging/bin"

# A step's output goes to a log, shown when the step fails.
quietly()
{
    if ! "$@" >"$work/step.log" 2>&1; then
        tail -n 60 "$work/step.log" >&2
        echo "== ARM64 toolchain: failed: $*" >&2
        exit 1
    fi
}

step_started=$SECONDS
step()
{
    echo "== ARM64 toolchain: $1 ($((SECONDS - step_started)) s)" >&2
    step_started=$SECONDS
}

# ---------------------------------------------------------------------------------------------
# The drivers. clang finds the target's headers and libraries under <sysroot>/aarch64-w64-mingw32
# and its own runtime (the builtins, and its intrinsics headers) in the resource folder, both inside
# the toolchain; the rest of the runtime is LLVM's, linked by lld. The folder is found from the
# script's own place, so the toolchain may be moved.
clang_version="$(clang-14 -dumpversion)"
resource_dir="lib/clang/$clang_version"

for driver in clang clang++; do
    cat > "$staging/bin/$triple-$driver" <<EOF
#!/bin/sh
prefix="\$(cd "\$(dirname "\$0")/.." && pwd)"

# The unwinder is named only where something is linked (clang warns of it otherwise).
unwinder=-unwindlib=libunwind
for argument; do
    case "\$argument" in -c|-S|-E) unwinder= ;; esac
done

exec $driver-14 --target=$triple --sysroot="\$prefix" -resource-dir="\$prefix/$resource_dir" \\
    -rtlib=compiler-rt \$unwinder -stdlib=libc++ -fuse-ld=lld "\$@"
EOF
    chmod +x "$staging/bin/$triple-$driver"
done

for tool in ar ranlib nm strip objcopy objdump readobj dlltool; do
    ln -s "$(command -v "llvm-$tool-14")" "$staging/bin/$triple-$tool"
done

# The resource compiler preprocesses with clang, for the target that its own name starts with, and
# finds the Windows headers (winver.h, say) only when told where they are.
cat > "$staging/bin/$triple-windres" <<EOF
#!/bin/bash
prefix="\$(cd "\$(dirname "\$0")/.." && pwd)"
exec -a "\$0" llvm-windres-14 -I "\$prefix/$triple/include" "\$@"
EOF
chmod +x "$staging/bin/$triple-windres"

mkdir -p "$staging/$resource_dir"
cp -r "$(clang-14 -print-resource-dir)/include" "$staging/$resource_dir/"

export PATH="$staging/bin:$PATH"
step "drivers"

# ---------------------------------------------------------------------------------------------
# Sources, with Debian's patches.
(cd "$work/sources" && quietly apt-get source -q mingw-w64 llvm-toolchain-14)
mingw="$(ls -d "$work/sources"/mingw-w64-*/ | head -n 1)"
llvm="$(ls -d "$work/sources"/llvm-toolchain-14-*/ | head -n 1)"

# Of LLVM, only the runtimes and the CMake code they build with are needed.
find "$llvm" -mindepth 1 -maxdepth 1 -not \( -name compiler-rt -o -name libcxx -o -name libcxxabi \
    -o -name libunwind -o -name runtimes -o -name cmake -o -name llvm \) -exec rm -rf {} +
step "sources"

# Debian's patches leave mingw-w64's Makefile.am files newer than the makefiles made from them,
# which would have make run automake again: the shipped ones are made current.
find "$mingw" \( -name configure -o -name Makefile.in -o -name config.h.in -o -name aclocal.m4 \) -exec touch {} +

mkdir -p "$work/headers" "$work/crt"
(cd "$work/headers" && quietly "$mingw/mingw-w64-headers/configure" --host=$triple --prefix="$staging/$triple" \
    --with-default-msvcrt=ucrt && quietly make -j "$jobs" install)
step "mingw-w64 headers"

(cd "$work/crt" && quietly "$mingw/mingw-w64-crt/configure" --host=$triple --prefix="$staging/$triple" \
    --enable-libarm64 --disable-lib32 --disable-lib64 --with-default-msvcrt=ucrt \
    CC=$triple-clang CXX=$triple-clang++ && quietly make -j "$jobs" && quietly make install)
step "mingw-w64 C runtime"

# ---------------------------------------------------------------------------------------------
# compiler-rt's builtins (the compiler's helper functions), into clang's resource folder. Nothing
# can be linked before them, so CMake is told the compiler works.
cross_cmake()
{
    quietly cmake -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=aarch64 \
        -DCMAKE_C_COMPILER=$triple-clang -DCMAKE_CXX_COMPILER=$triple-clang++ \
        -DCMAKE_C_COMPILER_TARGET=$triple -DCMAKE_CXX_COMPILER_TARGET=$triple \
        -DCMAKE_C_COMPILER_WORKS=ON -DCMAKE_CXX_COMPILER_WORKS=ON \
        -DCMAKE_AR="$staging/bin/$triple-ar" -DCMAKE_RANLIB="$staging/bin/$triple-ranlib" "$@"
}

cross_cmake -S "$llvm/compiler-rt/lib/builtins" -B "$work/builtins" \
    -DCMAKE_INSTALL_PREFIX="$staging/$resource_dir" -DCOMPILER_RT_DEFAULT_TARGET_ONLY=ON \
    -DCOMPILER_RT_USE_BUILTINS_LIBRARY=ON -DCOMPILER_RT_BUILD_BUILTINS=ON -DLLVM_CONFIG_PATH=
quietly cmake --build "$work/builtins" -j "$jobs" --target install
step "compiler-rt builtins"

# libunwind, libc++abi and libc++, static, on Windows' threads (there is no pthreads library).
cross_cmake -S "$llvm/runtimes" -B "$work/runtimes" -DCMAKE_INSTALL_PREFIX="$staging/$triple" \
    -DLLVM_ENABLE_RUNTIMES="libunwind;libcxxabi;libcxx" -DLLVM_PATH="$llvm/llvm" \
    -DLIBUNWIND_USE_COMPILER_RT=ON -DLIBUNWIND_ENABLE_SHARED=OFF -DLIBUNWIND_ENABLE_STATIC=ON \
    -DLIBCXXABI_USE_COMPILER_RT=ON -DLIBCXXABI_USE_LLVM_UNWINDER=ON -DLIBCXXABI_ENABLE_SHARED=OFF \
    -DLIBCXXABI_LIBDIR_SUFFIX= -DLIBCXXABI_ENABLE_THREADS=ON -DLIBCXXABI_HAS_WIN32_THREAD_API=ON \
    -DLIBCXX_USE_COMPILER_RT=ON -DLIBCXX_ENABLE_SHARED=OFF -DLIBCXX_ENABLE_STATIC=ON \
    -DLIBCXX_ENABLE_STATIC_ABI_LIBRARY=ON -DLIBCXX_CXX_ABI=libcxxabi -DLIBCXX_LIBDIR_SUFFIX= \
    -DLIBCXX_HAS_WIN32_THREAD_API=ON -DLIBCXX_INCLUDE_TESTS=OFF -DLIBCXX_INCLUDE_BENCHMARKS=OFF \
    -DLIBCXX_ENABLE_ABI_LINKER_SCRIPT=OFF -DLIBUNWIND_INCLUDE_TESTS=OFF -DLIBCXXABI_INCLUDE_TESTS=OFF
quietly cmake --build "$work/runtimes" -j "$jobs" --target install
step "libunwind, libc++abi and libc++"

printf '%s\n' "$built_from" > "$staging/built-from"
rm -rf "$prefix" "$work"
mv "$staging" "$prefix"
du -sh "$prefix" >&2
echo "$prefix"
