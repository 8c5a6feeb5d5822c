#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR (prefix /usr), checks the tree
# and runs the desktop's validators on the desktop entry and the metainfo,
# then runs the installed program as a new user would: its settings and data
# must appear in the XDG folders, seeded from the factory files, and nothing
# may be written below the prefix.
#   installed_program.sh <build folder> <cmake>
set -euo pipefail
build=$1
cmake=$2
id=io.github.datacardcompanion.Datacard

work=$(mktemp -d)
pid=
cleanup() {
  [ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [ ! -f "$work/stderr" ] || { echo "--- the program said:" >&2; tail -20 "$work/stderr" >&2; }
  exit 1
}
# Waits up to 30 s for a condition given as a command.
wait_for() {
  local i
  for i in $(seq 300); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}

root=$work/root
prefix=$root/usr
DESTDIR=$root "$cmake" --install "$build" --prefix /usr > "$work/install.log" || fail "cmake --install"
echo "--- the installed tree"
(cd "$root" && find . -type f -o -type l | sort)

echo "--- what must be there"
for file in bin/datacard bin/virtualcard \
    share/datacard/language/English.dll share/datacard/help/datacard.html \
    share/datacard/resource/image/Default/Others_RIDE.png share/datacard/resource/sound/wav/tada.wav \
    share/datacard/virtualcard-scenarios/default.json share/datacard/udev/77-datacard-mm-ignore.rules \
    share/datacard/factory/card.ini share/datacard/factory/config.ran share/datacard/factory/defaultcfg.ran \
    share/applications/$id.desktop share/metainfo/$id.metainfo.xml share/doc/datacard/README.md; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done
[ -x "$prefix/bin/datacard" ] && [ -x "$prefix/bin/virtualcard" ] || fail "the programs are not executable"
[ ! -e "$prefix/share/datacard/card.ini" ] || fail "card.ini belongs in factory/ only"
for size in 16 22 24 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
  file "$icon" | grep -q "PNG image data, $size x $size" || fail "no ${size}x${size} icon: $(file "$icon")"
done
grep -qx "Icon=$id" "$prefix/share/applications/$id.desktop" || fail "the desktop entry names another icon"
grep -qx "Exec=datacard" "$prefix/share/applications/$id.desktop" || fail "the desktop entry starts another program"
grep -qx "StartupWMClass=datacard" "$prefix/share/applications/$id.desktop" || fail "no StartupWMClass"
grep -q "VVVV" "$prefix/share/datacard/udev/77-datacard-mm-ignore.rules" || fail "the udev rule is no template"

echo "--- desktop-file-validate"
desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop-file-validate"
echo "--- appstreamcli validate"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"

echo "--- the installed program on a new user's folders"
home=$work/home
mkdir -p "$home" "$work/runtime"
chmod 700 "$work/runtime"
cfg=$home/config/datacard
data=$home/data/datacard
(cd "$root" && find . | sort) > "$work/tree-before"
start() {
  : > "$work/stderr"
  (cd / && exec env -i PATH="$PATH" HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
      XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen "$prefix/bin/datacard" 2> "$work/stderr") &
  pid=$!
  wait_for grep -q "card found at" "$work/stderr" || fail "the installed program finds no virtual card"
}
stop() {
  kill -TERM "$pid"
  wait_for bash -c "! kill -0 $pid 2>/dev/null" || fail "the program does not end on SIGTERM"
  wait "$pid" || true
  pid=
}
start
grep -q "scenario $prefix/share/datacard/virtualcard-scenarios/default.json" "$work/stderr" \
  || fail "the virtual card's scenario is not the shipped one"
for file in card.ini config.ran defaultcfg.ran; do
  cmp -s "$cfg/$file" "$prefix/share/datacard/factory/$file" || fail "$file is not seeded from the factory"
done
[ -f "$data/datacard.db" ] || fail "the database is not in the data folder"
[ "$(stat -c %a "$cfg")" = 700 ] && [ "$(stat -c %a "$data")" = 700 ] || fail "the user's folders are not private"
stop
[ -f "$cfg/allconfig.ran" ] || fail "the settings are not saved in the settings folder at exit"
(cd "$root" && find . | sort) > "$work/tree-before-after"
diff "$work/tree-before" "$work/tree-before-after" || fail "the program wrote below the prefix"
echo "seeded: $(cd "$cfg" && ls | tr '\n' ' ')"
echo "data: $(cd "$data" && ls | tr '\n' ' ')"

# The user's own card choice survives the next start.
printf '[Card]\nPort=virtual\n; mine\n' > "$cfg/card.ini"
rm "$cfg/config.ran"
start
stop
[ "$(cat "$cfg/card.ini")" = "$(printf '[Card]\nPort=virtual\n; mine')" ] || fail "the user's card.ini was replaced"
cmp -s "$cfg/config.ran" "$prefix/share/datacard/factory/config.ran" || fail "a removed profile file is not seeded again"

echo "--- the installed virtual card finds its scenario"
"$prefix/bin/virtualcard" > "$work/virtualcard.out" 2>&1 &
pid=$!
wait_for grep -q "^control: " "$work/virtualcard.out" || fail "virtualcard: $(cat "$work/virtualcard.out")"
kill -TERM "$pid"
wait "$pid" || true
pid=
echo "PASS"
