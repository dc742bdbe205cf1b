# shellcheck shell=bash
# Sourced by the scripts in scripts/: installs the Debian packages they need.

_zyl_apt_updated=0

# zyl_need_packages PKG... installs those not yet installed, in one apt-get call.
zyl_need_packages() {
    local pkg missing=()
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$pkg")
    done
    ((${#missing[@]})) || return 0

    echo "installing: ${missing[*]}" >&2
    local sudo=()
    ((EUID == 0)) || sudo=(sudo)
    if ((!_zyl_apt_updated)); then
        "${sudo[@]}" apt-get update -q >&2
        _zyl_apt_updated=1
    fi
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -q "${missing[@]}" >&2
}
