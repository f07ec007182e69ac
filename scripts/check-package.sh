#!/usr/bin/env bash
# Builds the Debian package with the "package" preset (build-package, Release,
# hardened), unpacks it into a scratch folder and checks it: lintian, every file
# where it belongs and nothing else, the package's fields and computed
# dependencies, the desktop entry and the AppStream metadata through their
# validators, the icons' sizes, the manual pages against --help and the
# version, and a picture and an MP4 of the unpacked renderer (which loads libav
# only through its MP4 module). Extra arguments go to the CMake configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=build-package
APP_ID=org.vortelia.Vortelia
ICON_SIZES=(16 22 24 32 48 64 128 256)

fail() {
  echo "check-package: FAIL: $*" >&2
  exit 1
}

cmake --preset package "$@"
cmake --build --preset package --parallel "$(nproc)"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD_DIR/CMakeCache.txt")
window=$(sed -n 's/^VORTELIA_BUILD_WINDOW:BOOL=//p' "$BUILD_DIR/CMakeCache.txt")
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$BUILD_DIR/CMakeCache.txt")
case "$window" in ON | TRUE | 1 | YES) window=1 ;; *) window=0 ;; esac
deb="$BUILD_DIR/vortelia_${version}_$(dpkg --print-architecture).deb"

rm -f "$BUILD_DIR"/vortelia_*.deb
cpack --preset package
[ -f "$deb" ] || fail "cpack did not write $deb"
echo "check-package: checking $deb (window: $window)"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# lintian: no error and no warning, nor any of its hardening tags (only
# informational in lintian, but the package is built with Debian's hardening
# flags). Its other informational tags are shown, not failed on: the one it
# gives today, binary-has-unneeded-section (.comment), comes from CPack's
# plain strip and the compiler's start files.
lintian_report=$(lintian --fail-on none --display-info --tag-display-limit 0 "$deb") || fail "lintian did not run"
[ -z "$lintian_report" ] || echo "$lintian_report"
lintian_ours=$(grep -E '^[EW]: |^I: [^ ]+ hardening-' <<<"$lintian_report" || true)
[ -z "$lintian_ours" ] || fail "lintian: $lintian_ours"

# The control fields, and dependencies computed from the binaries' libraries
# (libav's from the MP4 module).
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = vortelia ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Section)" = graphics ] || fail "Section is '$(field Section)'"
[ "$(field Maintainer)" = "Vortelia developers <dev@vortelia.org>" ] || fail "Maintainer is '$(field Maintainer)'"
depends=$(field Depends)
depend_names=$(sed -E 's/ *\([^)]*\)//g; s/ *[,|] */\n/g' <<<"$depends")
required_libs=(libc6 libstdc++6 libpng16-16 zlib1g libisal2 libavcodec59 libavformat59 libavutil57 libswscale6)
[ "$window" = 1 ] && required_libs+=(libqt6widgets6 libqt6gui6 libqt6core6)
for lib in "${required_libs[@]}"; do
  grep -qxF "$lib" <<<"$depend_names" || fail "Depends lacks $lib: $depends"
done

# Exactly the expected files, no more and no fewer.
dpkg-deb -x "$deb" "$scratch/root"
root="$scratch/root/usr"
module="$libdir/vortelia/vortelia-mp4.so"
expected=(bin/vortelia-render "$module" share/doc/vortelia/copyright share/doc/vortelia/changelog.gz
  share/man/man1/vortelia-render.1.gz)
for size in "${ICON_SIZES[@]}"; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/$APP_ID.png")
done
if [ "$window" = 1 ]; then
  expected+=(bin/vortelia share/man/man1/vortelia.1.gz "share/applications/$APP_ID.desktop"
    "share/metainfo/$APP_ID.metainfo.xml")
fi
actual=$(cd "$scratch/root" && find . -type f -o -type l | sed 's|^\./||' | sort)
wanted=$(printf 'usr/%s\n' "${expected[@]}" | sort)
if [ "$actual" != "$wanted" ]; then
  diff <(echo "$wanted") <(echo "$actual") >&2 || true
  fail "the package's files differ from the expected ones (< expected, > packaged)"
fi
for program in "$root"/bin/*; do
  [ -x "$program" ] || fail "$program is not executable"
done
for binary in "$root"/bin/* "$root/$module"; do
  if ldd "$binary" | grep -q 'not found'; then
    ldd "$binary" >&2
    fail "$binary needs a library that is not there"
  fi
done
# The module is loaded, not run: a shared object's mode.
[ "$(stat -c %a "$root/$module")" = 644 ] || fail "$module has mode $(stat -c %a "$root/$module"), not 644"
renderer_libs=$(ldd "$root/bin/vortelia-render")
! grep -q libav <<<"$renderer_libs" || fail "vortelia-render links libav itself, not only through its module"

# The copyright file: libavcodec links libx264, so the package is GPL-2+ as a whole.
grep -q '^License: GPL-2+$' "$root/share/doc/vortelia/copyright" ||
  fail "the copyright file does not give the package's licence as GPL-2+"

# The changelog: Debian's format, its newest entry this version.
changelog="$root/share/doc/vortelia/changelog.gz"
changelog_version=$(zcat "$changelog" | dpkg-parsechangelog -l - -S Version) || fail "dpkg-parsechangelog rejected $changelog"
[ "$changelog_version" = "$version" ] || fail "the changelog's newest entry is $changelog_version, not $version"

# The icons: PNG pictures of the size their folder names.
for size in "${ICON_SIZES[@]}"; do
  icon="$root/share/icons/hicolor/${size}x${size}/apps/$APP_ID.png"
  file -b "$icon" | grep -q "^PNG image data, $size x $size," || fail "$icon: $(file -b "$icon")"
done

# The desktop entry and the metadata: validators, and their ties to each other
# and to the packaged program and icon.
if [ "$window" = 1 ]; then
  desktop="$root/share/applications/$APP_ID.desktop"
  metainfo="$root/share/metainfo/$APP_ID.metainfo.xml"
  desktop-file-validate "$desktop" || fail "desktop-file-validate rejected $desktop"
  appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejected $metainfo"
  key() { sed -n "s/^$1=//p" "$desktop"; }
  [ -x "$root/bin/$(key Exec | cut -d' ' -f1)" ] || fail "Exec=$(key Exec) is no packaged program"
  [ "$(key Icon)" = "$APP_ID" ] || fail "Icon=$(key Icon), not $APP_ID"
  [ -n "$(key 'Comment\[sv\]')" ] && [ -n "$(key Comment)" ] || fail "the desktop entry needs Comment and Comment[sv]"
  grep -q "<id>$APP_ID</id>" "$metainfo" || fail "the metadata's id is not $APP_ID"
  grep -q "<launchable type=\"desktop-id\">$APP_ID.desktop</launchable>" "$metainfo" ||
    fail "the metadata does not launch $APP_ID.desktop"
  grep -q "<release version=\"$version\"" "$metainfo" || fail "the metadata has no release $version"
  for program in "$root"/bin/*; do
    grep -q "<binary>$(basename "$program")</binary>" "$metainfo" ||
      fail "the metadata does not provide $(basename "$program")"
  done
fi

# The unpacked renderer: --help, --version, one picture, and one MP4 through
# the module at its installed place.
renderer="$root/bin/vortelia-render"
help=$("$renderer" --help) || fail "--help did not exit with 0"
grep -q '^Usage: vortelia-render ' <<<"$help" || fail "--help does not start with the usage"
[ "$("$renderer" --version)" = "vortelia-render $version" ] || fail "--version is not $version"
"$renderer" --size 32x20 -o "$scratch/out.png" || fail "the renderer failed"
file -b "$scratch/out.png" | grep -q '^PNG image data, 32 x 20,' || fail "out.png: $(file -b "$scratch/out.png")"
"$renderer" --movie-to-bounds -1,1,-1,1 --frames 2 --size 32x20 -o "$scratch/out.mp4" || fail "the renderer failed on an MP4"
file -b "$scratch/out.mp4" | grep -q '^ISO Media' || fail "out.mp4: $(file -b "$scratch/out.mp4")"

# The manual pages: gzip -9 without a name or time stamp, format without
# warnings, NAME and SYNOPSIS, configured from docs/<page>.1.in (the version in
# the footer, no @VARIABLE@ left).
man_pages=(vortelia-render)
[ "$window" = 1 ] && man_pages+=(vortelia)
for page in "${man_pages[@]}"; do
  man_file="$root/share/man/man1/$page.1.gz"
  file -b "$man_file" | grep -q '^gzip compressed data, max compression' || fail "$page.1.gz: $(file -b "$man_file")"
  ! file -b "$man_file" | grep -qE 'was "|last modified' || fail "$page.1.gz keeps a name or time: $(file -b "$man_file")"
  man_warnings=$(MANWIDTH=300 man --warnings -E UTF-8 -l "$man_file" 2>&1 >/dev/null)
  [ -z "$man_warnings" ] || fail "man warns about $page.1.gz: $man_warnings"
  man_text=$(MANWIDTH=300 man -E UTF-8 -l "$man_file" 2>/dev/null)
  grep -q '^NAME' <<<"$man_text" && grep -q '^SYNOPSIS' <<<"$man_text" || fail "$page.1.gz has no NAME or SYNOPSIS"
  grep -qF "Vortelia $version" <<<"$man_text" || fail "$page.1.gz does not name Vortelia $version"
  ! grep -qE '@[A-Z_]+@' <<<"$man_text" || fail "$page.1.gz holds an unconfigured @VARIABLE@"
done
# The renderer's page names the same options as --help.
man_text=$(MANWIDTH=300 man -E UTF-8 -l "$root/share/man/man1/vortelia-render.1.gz" 2>/dev/null)
# Long options and one-letter short ones (-o, -h); "-px" in a band's corners is no option.
options() { grep -oE '(^|[^[:alnum:]-])--?[a-z][a-z-]*' | sed -E 's/^[^-]//' | grep -E '^(--[a-z][a-z-]*|-[a-z])$' | sort -u; }
help_options=$(options <<<"$help")
# The EXAMPLES section also runs other programs with their own options.
man_options=$(sed '/^EXAMPLES$/,/^[A-Z]/{/^EXAMPLES$/d;/^[^A-Z]/d}' <<<"$man_text" | options)
if [ "$help_options" != "$man_options" ]; then
  diff <(echo "$help_options") <(echo "$man_options") >&2 || true
  fail "vortelia-render.1 and --help name different options (< --help only, > manual only)"
fi

# On a disposable machine (CI): install the package for real with apt-get, run
# both programs from the shell, and remove it again.
if [ "${VORTELIA_INSTALL_PACKAGE:-0}" = "1" ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "./$deb" ||
    fail "apt-get could not install $deb"
  command -v vortelia-render >/dev/null || fail "vortelia-render is not on the PATH after installing"
  vortelia-render --size 32x20 -o "$scratch/installed.png" || fail "the installed renderer failed"
  vortelia-render --movie-to-bounds -1,1,-1,1 --frames 2 --size 32x20 -o "$scratch/installed.mp4" ||
    fail "the installed renderer failed on an MP4"
  if [ "$window" = "1" ]; then
    status=0
    QT_QPA_PLATFORM=offscreen timeout 3 vortelia || status=$?
    [ "$status" = "124" ] || fail "the installed vortelia did not keep running (exit $status)"
  fi
  for page in "${man_pages[@]}"; do
    man -w "$page" >/dev/null || fail "man does not find $page"
  done
  DEBIAN_FRONTEND=noninteractive apt-get remove -y vortelia >/dev/null
  echo "check-package: installed with apt-get, ran both programs, removed"
fi

echo "check-package: $deb is fine:"
dpkg-deb --contents "$deb" | awk '{print "  " $NF}'
