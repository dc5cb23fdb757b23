#!/usr/bin/env bash
# Makes the Debian 13 (trixie) arm64 root folder in which scripts/arm64-wine.sh runs ARM64 Windows
# programs with Wine 10, under qemu-user emulation on an x86-64 machine: Debian 12's arm64 Wine 8
# cannot run real ARM64 programs, Debian 13's can. Mesa is there too: without OpenGL, a window that
# JUCE opens fails on a DXGI error.
#
# The root is made once and reused while this script is unchanged. The packages are not installed
# the ordinary way (debootstrap's second stage and the packages' maintainer scripts all run emulated,
# a quarter of an hour on two cores): apt, with a state folder of its own, works out the packages
# that Wine needs from trixie's arm64 index, downloads them, and each is unpacked into the root;
# then the few steps of their scripts that Wine needs are made here (the library and font caches, a
# user database). Trixie comes from the archive that serves the machine's own bookworm packages, with
# the keyring that the machine checks bookworm with (bookworm's debian-archive-keyring holds trixie's
# keys); the machine's own apt sources are left as they are. The downloaded packages are kept beside
# the root, so making it again after a change to this script downloads only what changed.
#
# Every run also registers qemu-aarch64 with binfmt_misc, with the F flag, so that the kernel runs
# the root's arm64 programs with the machine's emulator from inside the root as well.
#
# Usage: scripts/arm64-wine-root.sh [--update]. Prints its progress on stderr and the root's path
# on the last line of stdout. The root is ${MISTREL_CACHE_DIR}/wine-arm64-root (by default
# ~/.cache/tonvale-mistrel/wine-arm64-root). --update also asks the archive for newer versions of
# the root's packages, and makes the root again when there are any; without it an existing root is
# kept as it is and the network is not used.
set -euo pipefail

cd "$(dirname "$0")/.."
script="$(pwd)/scripts/arm64-wine-root.sh"
cache="${MISTREL_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/tonvale-mistrel}"
root="$cache/wine-arm64-root"
apt_dir="$cache/wine-arm64-apt"
stamp_name=.mistrel-wine-arm64-root
update=0

case "${1:-}" in
    "") ;;
    --update) update=1 ;;
    *)
        echo "Usage: scripts/arm64-wine-root.sh [--update]" >&2
        exit 2
        ;;
esac

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

source scripts/apt.sh

# Wine 10, and what it loads at run time that the packages' dependencies leave out: OpenGL (Mesa)
# and the X extensions that its X11 driver uses for the cursor, the mouse and the monitors. Then
# what the root needs itself: the merged /usr's links and /etc/os-release (base-files), /bin/sh
# for Debian's wineserver script (dash), ldconfig (libc-bin) and the user database (base-passwd).
packages=(wine wine64 libgl1 libglx-mesa0 libgl1-mesa-dri
    libxcursor1 libxi6 libxinerama1 libxrandr2 libxcomposite1
    base-files base-passwd dash libc-bin)

# Left out of the root: Wine needs none of it, and it is a tenth of what is unpacked.
unpack_excludes=(--exclude=./usr/share/doc --exclude=./usr/share/man --exclude=./usr/share/info
    --exclude=./usr/share/locale --exclude=./usr/share/lintian --exclude=./usr/share/bug)

progress()
{
    echo "== $*" >&2
}

fail()
{
    echo "arm64-wine-root.sh: $*" >&2
    exit 1
}

# ---------------------------------------------------------------------------------------------
# The machine's side: the emulator, and the keyring when the machine's apt entry names none.
install_tools()
{
    local missing=()

    for package in qemu-user-static debian-archive-keyring; do
        if ! dpkg -s "$package" >/dev/null 2>&1; then
            missing+=("$package")
        fi
    done

    if [ "${#missing[@]}" -gt 0 ]; then
        progress "Installing ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt_get_update >&2
        apt_get_install "${missing[@]}" >&2
    fi
}

# Debian's qemu-user-static has its registration made at boot by systemd-binfmt, or at its
# installation by binfmt-support's update-binfmts, where the machine has them (and is no container);
# both give it the F flag (the kernel opens the emulator when it is registered, so that it need not
# be inside a chroot). The registration is made here, from systemd-binfmt's description, when there
# is none, or made again when it is disabled or lacks the F flag.
register_binfmt()
{
    local binfmt=/proc/sys/fs/binfmt_misc conf=/usr/lib/binfmt.d/qemu-aarch64.conf entry name

    if [ ! -e "$binfmt/register" ] && ! $SUDO mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null; then
        fail "binfmt_misc is not mounted at $binfmt and cannot be mounted there (\"mount -t binfmt_misc binfmt_misc $binfmt\" failed): the kernel must run arm64 programs with qemu-aarch64 for the root to work"
    fi

    [ -f "$conf" ] || fail "$conf is missing: qemu-user-static is not installed as expected"
    entry="$(grep -v '^#' "$conf" | head -n 1)"
    name="$(cut -d: -f2 <<<"$entry")"

    if [[ "$(cut -d: -f8 <<<"$entry")" != *F* ]]; then
        entry="${entry}F"
    fi

    if [ -f "$binfmt/$name" ] && grep -q '^enabled' "$binfmt/$name" && grep -q '^flags:.*F' "$binfmt/$name"; then
        return
    fi

    if [ -f "$binfmt/$name" ]; then
        progress "Registering $name with binfmt_misc again: it was disabled or lacked the F flag"
        echo -1 | $SUDO tee "$binfmt/$name" >/dev/null || fail "cannot remove the registration $binfmt/$name"
    else
        progress "Registering $name with binfmt_misc"
    fi

    printf '%s\n' "$entry" | $SUDO tee "$binfmt/register" >/dev/null 2>&1 \
        || fail "cannot register qemu-aarch64 with binfmt_misc (writing to $binfmt/register failed)"
}

# Runs an arm64 program of a root folder in it, with /proc (which Wine needs) in a mount namespace
# of its own that ends with it.
run_in_root()
{
    local folder="$1"
    shift
    # shellcheck disable=SC2016 # expanded by the inner shell
    QEMU_CPU=neoverse-n1 $SUDO unshare --mount --propagation private \
        sh -c 'mount --rbind /proc "$0/proc" && exec chroot "$0" "$@"' "$folder" "$@"
}

# The root's Wine starts: binfmt_misc runs the root's programs from inside it.
check_root()
{
    local folder="$1" version

    if ! version="$(run_in_root "$folder" /usr/lib/wine/wine64 --version 2>&1)"; then
        printf '%s\n' "$version" >&2
        fail "the Wine of $folder does not start: is an arm64 emulator without the F flag registered with binfmt_misc under another name? (registered: $(find /proc/sys/fs/binfmt_misc -mindepth 1 -maxdepth 1 ! -name register ! -name status -printf '%f '))"
    fi

    progress "The root's Wine: $version"
}

# ---------------------------------------------------------------------------------------------
# The apt entry for trixie's arm64 packages, made from the machine's entry for bookworm's main
# component, as apt reads its sources: the same archive (a mirror or a local proxy, say) and the
# same keyring, or Debian's when that entry names none.
trixie_entry()
{
    local entries type site entry signed_by
    # shellcheck disable=SC2016 # apt's placeholders, not the shell's
    entries="$(apt-get indextargets --no-release-info --format '$(TARGET_OF) $(SITE) $(SOURCESENTRY)' \
        'Release: bookworm' 'Component: main')" || return 1

    while read -r type site entry; do
        if [ "$type" = deb ]; then
            signed_by="$(signed_by_field "$entry")"
            printf '%s\n' "Types: deb" "URIs: $site" "Suites: trixie" "Components: main" "Architectures: arm64"
            printf '%s\n' "${signed_by:-Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg}"
            return 0
        fi
    done <<<"$entries"

    fail "apt has no entry for bookworm's main component (\"deb <archive> bookworm main\"): Debian's archive, from which the root's packages come, is not known"
}

# apt with a state of its own, for arm64 alone: trixie's index, an empty list of installed packages
# and its own download folder. Of the machine's configuration it takes the network's settings only
# (a proxy, say), not its sources, preferences or hooks. apt downloads as root: its download user
# cannot reach a cache folder in root's home.
setup_apt()
{
    mkdir -p "$apt_dir/etc/sources.list.d" "$apt_dir/etc/apt.conf.d" "$apt_dir/etc/preferences.d" \
        "$apt_dir/etc/trusted.gpg.d" "$apt_dir/lists/partial" "$apt_dir/archives/partial" "$apt_dir/cache"
    [ -f "$apt_dir/status" ] || : >"$apt_dir/status"
    trixie_entry >"$apt_dir/etc/sources.list.d/trixie.sources"

    {
        apt-config dump | grep '^Acquire::' | grep -v '^Acquire::IndexTargets' || true
        cat <<EOF
Dir::Etc "$apt_dir/etc";
Dir::Etc::main "/dev/null";
Dir::Etc::parts "$apt_dir/etc/apt.conf.d";
Dir::Etc::sourcelist "/dev/null";
Dir::Etc::sourceparts "$apt_dir/etc/sources.list.d";
Dir::Etc::preferences "/dev/null";
Dir::Etc::preferencesparts "$apt_dir/etc/preferences.d";
Dir::Etc::trusted "/dev/null";
Dir::Etc::trustedparts "$apt_dir/etc/trusted.gpg.d";
Dir::State "$apt_dir";
Dir::State::lists "$apt_dir/lists";
Dir::State::status "$apt_dir/status";
Dir::State::extended_states "$apt_dir/extended_states";
Dir::Cache "$apt_dir/cache";
Dir::Cache::archives "$apt_dir/archives";
Dir::Cache::srcpkgcache "";
Dir::Log "$apt_dir";
APT::Architecture "arm64";
APT::Architectures { "arm64"; };
APT::Install-Recommends "false";
APT::Install-Suggests "false";
Acquire::Languages "none";
Acquire::GzipIndexes "true";
APT::Sandbox::User "root";
EOF
    } >"$apt_dir/apt.conf"
}

private_apt_get()
{
    APT_CONFIG="$apt_dir/apt.conf" apt-get "$@"
}

# "package version" for each package of the root, from trixie's index, sorted.
resolve_packages()
{
    private_apt_get install -s -q "${packages[@]}" | sed -n 's/^Inst \([^ ]*\) (\([^ ]*\) .*/\1 \2/p' | sort
}

# ---------------------------------------------------------------------------------------------
# The root, made in a sibling folder that takes its name when it is complete.
make_root()
{
    local resolved="$1" folder="$root.new" debs=() name version deb

    while read -r name version; do
        deb="$(compgen -G "$apt_dir/archives/${name}_${version//:/%3a}_*.deb" | head -n 1)" || true
        [ -n "$deb" ] || fail "apt downloaded no file for $name $version"
        debs+=("$deb")
    done <<<"$resolved"

    rm -rf "$folder"
    mkdir -p "$folder"
    trap 'rm -rf "$root.new"' EXIT

    progress "Unpacking ${#debs[@]} packages into $folder"
    # base-files first: its links (/bin, /lib, /sbin into /usr) must be there before any package's
    # files, which tar then puts through them.
    local base_files
    base_files="$(printf '%s\n' "${debs[@]}" | grep '/base-files_')"
    dpkg-deb --fsys-tarfile "$base_files" | tar -x -C "$folder" --keep-directory-symlink "${unpack_excludes[@]}"
    # shellcheck disable=SC2016 # expanded by the inner shell, where $1 (the exclusions) splits into words
    printf '%s\0' "${debs[@]}" | grep -zv '/base-files_' | xargs -0 -n 1 -P "$(nproc)" sh -c \
        'dpkg-deb --fsys-tarfile "$2" | tar -x -C "$0" --keep-directory-symlink $1' "$folder" "${unpack_excludes[*]}"

    progress "Setting up the root"
    cp "$folder/usr/share/base-passwd/passwd.master" "$folder/etc/passwd"
    cp "$folder/usr/share/base-passwd/group.master" "$folder/etc/group"
    # Bind-mount targets for the machine's host names.
    touch "$folder/etc/hosts"
    # Wine starts as /usr/lib/wine/wine64 (Debian's /usr/bin/wine is a link that the alternatives
    # system, a maintainer script, makes): these serve "arm64-wine.sh --exec".
    mkdir -p "$folder/usr/local/bin"
    printf '%s\n' '#!/bin/sh' 'export WINELOADER=/usr/lib/wine/wine64' 'exec /usr/lib/wine/wine64 "$@"' \
        >"$folder/usr/local/bin/wine"
    chmod 755 "$folder/usr/local/bin/wine"
    ln -s /usr/lib/wine/wineserver "$folder/usr/local/bin/wineserver"

    QEMU_CPU=neoverse-n1 $SUDO chroot "$folder" /sbin/ldconfig
    QEMU_CPU=neoverse-n1 $SUDO chroot "$folder" /usr/bin/fc-cache -s

    check_root "$folder"

    {
        echo "script $(sha256sum <"$script" | cut -d' ' -f1)"
        printf '%s\n' "$resolved"
    } >"$folder/$stamp_name"

    if [ -d "$root" ]; then
        mv "$root" "$root.old.$(date +%s%N)"
    fi
    mv "$folder" "$root"

    # Only this root's packages stay downloaded.
    local keep
    keep="$(printf '%s\n' "${debs[@]}")"
    for deb in "$apt_dir"/archives/*.deb; do
        if ! grep -qxF "$deb" <<<"$keep"; then
            rm -f "$deb"
        fi
    done
}

# A root that was replaced: removed once no program runs in it any more (a test run's wineserver,
# say, that started before the new root was made, and loads its files from the old one).
remove_old_roots()
{
    local old process in_use

    for old in "$root".old.*; do
        [ -d "$old" ] || continue
        in_use=0

        for process in /proc/[0-9]*/root; do
            if [ "$process" -ef "$old" ]; then
                in_use=1
                break
            fi
        done

        if [ "$in_use" = 0 ]; then
            rm -rf "$old"
        fi
    done
}

# ---------------------------------------------------------------------------------------------
install_tools
register_binfmt

mkdir -p "$cache"
exec 9>"$cache/wine-arm64-root.lock"
flock 9

script_line="script $(sha256sum <"$script" | cut -d' ' -f1)"
reusable=0
if [ -f "$root/$stamp_name" ] && [ "$(head -n 1 "$root/$stamp_name")" = "$script_line" ]; then
    reusable=1
fi

if [ "$reusable" = 0 ] || [ "$update" = 1 ]; then
    progress "Reading trixie's arm64 packages"
    setup_apt
    private_apt_get update -q >&2
    resolved="$(resolve_packages)"
    [ -n "$resolved" ] || fail "apt found none of the root's packages in trixie"

    if [ "$reusable" = 1 ] && [ "$(tail -n +2 "$root/$stamp_name")" = "$resolved" ]; then
        progress "The root's packages are up to date"
    else
        progress "Downloading $(wc -l <<<"$resolved") packages"
        private_apt_get install -qq -y --download-only "${packages[@]}" >&2
        make_root "$resolved"
    fi
else
    check_root "$root"
fi

remove_old_roots
echo "$root"
