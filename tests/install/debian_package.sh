#!/usr/bin/env bash
# Builds the Debian package of the build with CPack into a temporary folder,
# checks its contents and dependencies, unpacks it (dpkg-deb -x) and runs
# the unpacked `datacard --version`.
#   debian_package.sh <build folder> <cpack> <version>
set -euo pipefail
build=$1
cpack=$2
version=$3
id=io.github.datacardcompanion.Datacard

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && "$cpack" -G DEB -B "$work/out" > "$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
debs=("$work"/out/*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single package: ${debs[*]}"
deb=${debs[0]}
echo "--- $(basename "$deb")"
dpkg-deb -f "$deb" Package Version Architecture Depends Recommends Section

dpkg-deb -c "$deb" > "$work/contents"
cat "$work/contents"
for path in ./usr/bin/datacard ./usr/bin/virtualcard ./usr/share/applications/$id.desktop \
    ./usr/share/metainfo/$id.metainfo.xml ./usr/share/icons/hicolor/48x48/apps/$id.png \
    ./usr/share/datacard/language/English.dll ./usr/share/datacard/factory/card.ini \
    ./usr/share/datacard/factory/config.ran ./usr/share/datacard/udev/77-datacard-mm-ignore.rules \
    ./usr/share/doc/datacard/README.md; do
  grep -q " $path\$" "$work/contents" || fail "the package lacks $path"
done
! grep -E " \./usr/local/| \./(tmp|root|home)/|/test_|fake-" "$work/contents" || fail "the package holds what it should not"

depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 libqt6dbus6 libqt6multimedia6 libsqlite3-0 libpng16-16; do
  [[ "$depends" == *"$package"* ]] || fail "Depends lacks $package: $depends"
done
[[ "$(dpkg-deb -f "$deb" Recommends)" == *ppp* ]] || fail "the package does not recommend ppp"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"

dpkg-deb -x "$deb" "$work/unpacked"
said=$("$work/unpacked/usr/bin/datacard" --version)
echo "--- unpacked: $said"
[ "$said" = "datacard $version" ] || fail "the unpacked program says: $said"
echo "PASS"
