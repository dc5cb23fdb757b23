# shellcheck shell=bash
# Sourced by the setup and build scripts (which set SUDO): apt-get calls that wait
# up to five minutes for another package manager, such as a desktop's automatic updates, instead of
# failing at once. DPkg::Lock::Timeout makes apt-get wait for dpkg's locks, which installing takes;
# "apt-get update" takes the lock of the package lists instead, which that setting does not cover
# (apt 2.6 fails at once), so an update that finds that lock held is tried again.
apt_lock_timeout=300

apt_get_install()
{
    $SUDO apt-get -o DPkg::Lock::Timeout=$apt_lock_timeout install -y -q --no-install-recommends "$@"
}

apt_get_update()
{
    local errors waited=0
    errors="$(mktemp)"

    until $SUDO apt-get -q update 2>"$errors"; do
        # apt names the lock file in every language: ".../lists/lock".
        if [ "$waited" -ge "$apt_lock_timeout" ] || ! grep -q '/lists/lock' "$errors"; then
            cat "$errors" >&2
            rm -f "$errors"
            return 1
        fi

        if [ "$waited" = 0 ]; then
            echo "Another program is updating apt's package lists; waiting for it" >&2
        fi

        sleep 5
        waited=$((waited + 5))
    done

    cat "$errors" >&2
    rm -f "$errors"
}

# The Signed-By field of an apt entry (the Windows build's entry for Debian's sources and the ARM64
# Wine root's for Debian 13 take the keyring of the machine's own), named as apt names it ("file:number": a stanza of a .sources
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
