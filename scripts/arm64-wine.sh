#!/usr/bin/env bash
# Runs an ARM64 Windows program on this x86-64 machine: with the Wine 10 of the Debian 13 arm64 root
# that scripts/arm64-wine-root.sh makes (run that first, on each boot: it also registers the
# emulator), under qemu-user emulation. Made to be CMake's CMAKE_CROSSCOMPILING_EMULATOR: the
# program runs in the caller's current folder, with the caller's environment (WINEPREFIX, DISPLAY,
# ...), and its output and exit code are the command's.
#
# The root sees the machine's folders at the same paths, so that paths in arguments and the
# environment mean the same inside it: /proc, /dev, /sys, /tmp (the X server's socket, xvfb-run's
# Xauthority file, the wineserver's socket), /etc/hosts, this repository, the current folder, and
# the folders listed in MISTREL_ARM64_WINE_BINDS (separated by ":"). They are bind-mounted in a
# private mount namespace, which ends with the last process in it, so no mount outlives a run.
# "--enter-namespace" runs a whole command (a test run, say) in one such namespace: the calls
# inside it share its mounts and wineserver. A call outside one makes a namespace of its own.
#
# Usage:
#   scripts/arm64-wine.sh PROGRAM [ARGUMENTS...]             wine PROGRAM ARGUMENTS
#   scripts/arm64-wine.sh --exec COMMAND [ARGUMENTS...]      a command of the root: wineserver -k, say
#   scripts/arm64-wine.sh --enter-namespace COMMAND [ARGUMENTS...]  a command of this machine
#
# MISTREL_ARM64_WINE_ROOT names the root (by default arm64-wine-root.sh's). QEMU_CPU is neoverse-n1
# unless set: Debian 13's ntdll.so asks for branch protection, which qemu's default processor
# enforces and which Wine's system call dispatcher does not follow, so Wine would hang. WINEDEBUG is
# fixme-all unless set, as with Debian's wine command.
set -euo pipefail

self="$(realpath "${BASH_SOURCE[0]}")"
project="$(dirname "$(dirname "$self")")"
root="${MISTREL_ARM64_WINE_ROOT:-${MISTREL_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/tonvale-mistrel}/wine-arm64-root}"

fail()
{
    echo "arm64-wine.sh: $*" >&2
    exit 125
}

usage()
{
    sed -n 's/^#   //p' "$self" >&2
    exit 2
}

# The namespace's mounts are there when the root's /proc is a mount point.
in_namespace()
{
    mountpoint -q "$root/proc"
}

# Whether a path is where the root has its own system, which the machine's must not cover.
system_path()
{
    case "${1%/}/" in
        / | /usr/* | /etc/* | /var/* | /bin/* | /sbin/* | /lib*/* | /boot/* | /proc/* | /dev/* | /sys/* | /run/*) return 0 ;;
        *) return 1 ;;
    esac
}

# A folder of the machine, at the same path inside the root; nothing when the root sees it already.
bind_folder()
{
    local folder

    folder="$(realpath -e "$1")" || fail "cannot show $1 inside the root: it does not exist"

    if system_path "$folder"; then
        fail "cannot show $folder inside the root: the root's own system is there"
    fi

    if [[ "$folder/" == "$root"/* ]] ||
        [ "$(stat -c %d:%i "$folder")" = "$(stat -c %d:%i "$root$folder" 2>/dev/null)" ]; then
        return
    fi

    mkdir -p "$root$folder"
    mount --rbind "$folder" "$root$folder"
}

# Run inside a new mount namespace: the mounts, then the command. The namespace sees the root
# through a mount of its own, which arm64-wine-root.sh never replaces: when it makes the root again
# during a run, the run goes on with the Wine that it started with (its wineserver runs from there).
setup_namespace()
{
    mkdir -p "$root.view"
    mount --bind "$root" "$root.view"
    root="$root.view"
    export MISTREL_ARM64_WINE_ROOT="$root"

    mount --rbind /proc "$root/proc"
    mount --rbind /dev "$root/dev"
    mount --rbind /sys "$root/sys"
    mount --rbind /tmp "$root/tmp"

    if [ -f /etc/hosts ]; then
        mount --bind /etc/hosts "$root/etc/hosts"
    fi

    local folders=("$project") extra

    # A call from a system folder runs there without the machine's copy, or is refused.
    if ! system_path "$PWD"; then
        folders+=("$PWD")
    fi

    IFS=: read -r -a extra <<<"${MISTREL_ARM64_WINE_BINDS:-}"
    folders+=("${extra[@]}")

    for folder in "${folders[@]}"; do
        if [ -n "$folder" ]; then
            bind_folder "$folder"
        fi
    done

    exec "$@"
}

enter_namespace()
{
    if [ "$#" = 0 ]; then
        usage
    fi

    if in_namespace; then
        exec "$@"
    fi

    [ -f "$root/.mistrel-wine-arm64-root" ] \
        || fail "no Wine root at $root: make it with scripts/arm64-wine-root.sh"

    local namespaces=(--mount --propagation private)
    # Without root, a user namespace of its own gives the rights to mount and chroot.
    if [ "$(id -u)" -ne 0 ]; then
        namespaces+=(--user --map-root-user)
    fi

    exec unshare "${namespaces[@]}" bash "$self" --setup-namespace "$@"
}

# Runs a command of the root, in the current folder.
run_in_root()
{
    local entry=/proc/sys/fs/binfmt_misc/qemu-aarch64

    if ! grep -qs '^enabled' "$entry"; then
        fail "arm64 programs do not run here: qemu-aarch64 is not registered with binfmt_misc (scripts/arm64-wine-root.sh registers it)"
    fi

    if system_path "$PWD"; then
        fail "cannot run in $PWD: the root has its own system there"
    fi

    if [ "$(stat -c %d:%i .)" != "$(stat -c %d:%i "$root$PWD" 2>/dev/null)" ]; then
        fail "the current folder, $PWD, is not seen inside the Wine root: add it to MISTREL_ARM64_WINE_BINDS"
    fi

    export QEMU_CPU="${QEMU_CPU:-neoverse-n1}"
    export WINELOADER=/usr/lib/wine/wine64
    export WINEDEBUG="${WINEDEBUG:-fixme-all}"
    # The machine's libraries would be loaded into the root's programs.
    unset LD_PRELOAD LD_LIBRARY_PATH

    exec unshare --root="$root" --wd="$PWD" "$@"
}

case "${1:-}" in
    "" | -h | --help)
        usage
        ;;
    --enter-namespace)
        shift
        enter_namespace "$@"
        ;;
    --setup-namespace)
        shift
        setup_namespace "$@"
        ;;
    --exec)
        shift
        if [ "$#" = 0 ]; then
            usage
        fi
        in_namespace || exec bash "$self" --enter-namespace bash "$self" --exec "$@"
        # The command is looked up in the root, whatever the caller's PATH.
        PATH=/usr/local/bin:/usr/bin:/bin run_in_root "$@"
        ;;
    *)
        in_namespace || exec bash "$self" --enter-namespace bash "$self" "$@"

        if [ -e "$1" ] && [ ! -e "$root$(realpath "$1")" ]; then
            fail "$1 is not seen inside the Wine root: add its folder to MISTREL_ARM64_WINE_BINDS"
        fi

        run_in_root /usr/lib/wine/wine64 "$@"
        ;;
esac
