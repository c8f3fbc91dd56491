# What the programs' build needs, and a way to get it. Sourced by scripts/try and
# scripts/test.

# One line a need: how to look for it (a command, a pkg-config module or a header) and the
# Debian package that brings it.
build_needs=(
    "command cmake cmake"
    "command g++ g++"
    "command make make"
    "command pkg-config pkg-config"
    "pkgconfig vterm libvterm-dev"
    "header png.h libpng-dev"
    "header gif_lib.h libgif-dev"
)

# Prints the Debian packages of the needs given (lines as above) that are missing here.
missing_packages() {
    local line how what package
    for line in "$@"; do
        read -r how what package <<<"$line"
        case $how in
            command) command -v "$what" >/dev/null 2>&1 && continue ;;
            pkgconfig) command -v pkg-config >/dev/null 2>&1 && pkg-config --exists "$what" 2>/dev/null && continue ;;
            header) [ -e "/usr/include/$what" ] && continue ;;
        esac
        echo "$package"
    done
}

# Installs the packages given where we may (root with apt-get); elsewhere names them and
# the command that installs them, and fails.
install_packages() {
    [ $# -gt 0 ] || return 0
    if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
        echo "Installing $*"
        apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$@"
    else
        echo "$(basename "$0"): the build needs: $*" >&2
        echo "install them with:  sudo apt-get install $*" >&2
        return 1
    fi
}
