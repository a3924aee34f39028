#!/usr/bin/env bash
# The Windows installer and the resources of the programs, under wine and a private Xvfb:
#   - each program's icon, version information and manifest, read back from the built .exe;
#   - the installer run silently as the user (no administrator): the files in
#     %LOCALAPPDATA%\Programs\Hearmap, the Start-menu shortcuts, the entry in Apps (HKCU);
#   - Hearmap started through the shortcut's target shows what hearmap-render.exe draws, with the
#     program's icon on its window; on a screen scaled to 150 %, the same picture at 960 x 720;
#   - an upgrade over the installed one replaces the programs and keeps an edited Hearmap.SET;
#   - the silent uninstall (the entry's QuietUninstallString) leaves only the user's files, and
#     no entry in Apps.
#
#   tests/windows/installer_test.sh 64|32 full|smoke WIN_BUILD_DIR LINUX_BUILD_DIR SOURCE_DIR
#
# "smoke" installs, starts and uninstalls, without the upgrade. It uses the build's wine prefix
# (run-wine-tests.sh makes it) and leaves it as it found it: whatever the test installs goes again.
set -uo pipefail
bits=$1 mode=$2
win_build=$(cd "$3" && pwd)
source "$5/tests/e2e/lib.sh" "$4" "$5"
source "$source_dir/tests/windows/wine-env.sh"
wine_env "$bits"
source "$source_dir/tests/windows/wine-lib.sh"
label="win$bits installer"
version=$(sed -n 's/^project(hearmap VERSION \([0-9.]*\) .*/\1/p' "$source_dir/CMakeLists.txt")
setup=$win_build/hearmap-$version-win$bits-setup.exe
release=$win_build/release/hearmap-$version-win$bits
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Hearmap'

trap 'end_wine_session; cleanup' EXIT

rm -f "$setup"
cmake --build "$win_build" --target installer >"$work/installer.log" 2>&1 ||
  { fail "$label: the installer cannot be made: $(tail -n 20 "$work/installer.log")"; finish; }
[ -s "$setup" ] || { fail "$label: no $(basename "$setup")"; finish; }

# --- the resources, read back from each program ---------------------------------------------------
python3 - "$release" "$version" "$source_dir/data/icons/hicolor" >"$work/resources.out" 2>&1 <<'PYTHON' ||
import glob, os, re, struct, subprocess, sys
release, version, icons = sys.argv[1:]
failures = []
def resource(exe, kind):
    return subprocess.run(["wrestool", "-x", "--raw", "-t", kind, exe], capture_output=True, check=True).stdout
expected_sizes = sorted(int(os.path.basename(d).split("x")[0]) for d in glob.glob(icons + "/*x*"))
for exe in sorted(glob.glob(release + "/*.exe")):
    name = os.path.basename(exe)
    # The icon group: every size of data/icons, each image equal to its PNG.
    group = resource(exe, "14")
    count = struct.unpack_from("<H", group, 4)[0]
    sizes = sorted((group[6 + 14 * i] or 256) for i in range(count))
    if sizes != expected_sizes:
        failures.append(f"{name}: icon sizes {sizes}, expected {expected_sizes}")
    subprocess.run(["wrestool", "-x", "-t", "14", "-o", "/tmp/hearmap-icon-%d.ico" % os.getpid(), exe], check=True)
    ico = "/tmp/hearmap-icon-%d.ico" % os.getpid()
    for size in (16, 32, 256):
        png = f"/tmp/hearmap-icon-{os.getpid()}-{size}.png"
        subprocess.run(["icotool", "-x", "-w", str(size), "-h", str(size), "-o", png, ico], check=True)
        def rgba(path):
            return subprocess.run(["convert", path, "-depth", "8", "rgba:-"], capture_output=True, check=True).stdout
        if rgba(png) != rgba(f"{icons}/{size}x{size}/apps/hearmap.png"):
            failures.append(f"{name}: the {size} px icon differs from data/icons")
        os.remove(png)
    os.remove(ico)
    # The version information: the fixed part and the strings.
    info = resource(exe, "16")
    fixed = info.find(struct.pack("<I", 0xFEEF04BD))
    ms, ls = struct.unpack_from("<II", info, fixed + 8)
    file_version = f"{ms >> 16}.{ms & 0xffff}.{ls >> 16}"
    if file_version != version or (ls & 0xffff) != 0:
        failures.append(f"{name}: file version {file_version}.{ls & 0xffff}, expected {version}.0")
    text = info.decode("utf-16-le", errors="replace")
    for key, value in (("ProductName", "Hearmap"), ("ProductVersion", version), ("FileVersion", version),
                       ("OriginalFilename", name)):
        if f"{key}\0{value}\0" not in re.sub("\0+", "\0", text):
            failures.append(f"{name}: no {key} {value} in the version information")
    # The manifest: as the invoker, common controls 6, system DPI aware, Windows 7 to 10/11.
    manifest = resource(exe, "24").decode("utf-8")
    for needle in ('level="asInvoker"', 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"',
                   ">true</dpiAware>", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"):
        if needle not in manifest:
            failures.append(f"{name}: the manifest has no {needle}")
    print(f"{name}: icon {sizes}, version {file_version}")
for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
PYTHON
  fail "$label: the programs' resources"
cat "$work/resources.out"

# --- the install, silently, as the user ------------------------------------------------------------
wine_session 1280x1024  # room for the window at 150 %, framed

find_install_folders

# What an earlier run may have left (it stopped half way) goes first; the test leaves nothing.
remove_installation() {
  rm -rf "$target" "$menu"
  "$wine_loader" reg delete "$uninstall_key" /f >/dev/null 2>&1
  "$wine_loader" reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1
}
remove_installation
# A test that stops while the screen is scaled leaves the next tests a server at the usual scale.
scaled_server=no
trap 'remove_installation; [ $scaled_server = no ] || restart_wine; end_wine_session; cleanup' EXIT

uninstall_entry() { "$wine_loader" reg query "$uninstall_key" 2>/dev/null | tr -d '\r'; }
entry_exists() { "$wine_loader" reg query "$uninstall_key" >/dev/null 2>&1; }
entry_value() {  # name
  uninstall_entry | awk -v name="$1" '$1 == name { sub(/^[ \t]*[^ \t]+[ \t]+[^ \t]+[ \t]+/, ""); print; exit }'
}

"$wine_loader" "$setup" /S >"$work/setup.out" 2>&1
setup_status=$?
[ $setup_status = 0 ] || fail "$label: the silent install ended with $setup_status"
for file in hearmap.exe hearmap-render.exe hearmap-with-feed.exe "Hearmap Help.txt" Hearmap.SET feed-options.txt COPYING.txt \
            Uninstall.exe; do
  [ -f "$target/$file" ] || fail "$label: no $file in LOCALAPPDATA\\Programs\\Hearmap"
done
for file in "$release"/*.exe; do
  cmp -s "$file" "$target/$(basename "$file")" || fail "$label: the installed $(basename "$file") is not the built one"
done
cmp -s "$release/Hearmap.SET" "$target/Hearmap.SET" || fail "$label: the installed Hearmap.SET is not the sample"
for shortcut in Hearmap.lnk "Hearmap with WSJT-X feed.lnk" "Edit feed options.lnk" "Hearmap Help.lnk"; do
  [ -f "$menu/$shortcut" ] || fail "$label: no Start-menu shortcut $shortcut"
done

# The entry in Apps.
windows_target=$("$wine_loader" winepath -w "$target" 2>/dev/null | tr -d '\r')
while IFS='|' read -r name value; do
  got=$(entry_value "$name")
  [ "$got" = "$value" ] || fail "$label: Apps entry $name is '$got', expected '$value'"
done <<ENTRY
DisplayName|Hearmap
DisplayVersion|$version
Publisher|The Hearmap developers
DisplayIcon|$windows_target\\hearmap.exe,0
InstallLocation|$windows_target
UninstallString|"$windows_target\\Uninstall.exe"
QuietUninstallString|"$windows_target\\Uninstall.exe" /S
NoModify|0x1
NoRepair|0x1
ENTRY
size=$(entry_value EstimatedSize)
[ $((size)) -gt 100 ] 2>/dev/null || fail "$label: Apps entry EstimatedSize is '$size'"

# --- Hearmap started through the Start-menu shortcut's target --------------------------------------
shortcut_target=$(link_target "$menu/Hearmap.lnk")
[ "${shortcut_target,,}" = "${windows_target,,}\\hearmap.exe" ] ||
  fail "$label: the Start-menu shortcut points at '$shortcut_target'"
help_target=$(link_target "$menu/Hearmap Help.lnk")
[ "${help_target,,}" = "${windows_target,,}\\hearmap help.txt" ] ||
  fail "$label: the help shortcut points at '$help_target'"

# The user's own settings and log (the demo's), as after editing the settings.
cp "$source_dir/demo/Hearmap.SET" "$source_dir/demo/heard.log" "$target/"
start_window_manager  # the window's frame shows its icon
(cd "$work" && exec "$wine_loader" "${shortcut_target:-$windows_target\\hearmap.exe}" >"$work/program.out" 2>"$work/program.err") &
program_pid=$!
window=$(find_window "$caption_pattern" 60)
if [ -z "$window" ]; then
  fail "$label: no Hearmap window from the shortcut's target: $(head -c 300 "$work/program.err")"
else
  if wait_for_windows_picture "$window" 20 "$target"; then
    keep_shot "$shot" "$label-window.png"
  else
    fail "$label: the installed program's window differs from hearmap-render.exe's picture"
    keep_shot "$shot" "$label-window-differs.png"
  fi
  # The icon wine gives the window manager (_NET_WM_ICON) is the program's 32 px icon.
  /usr/bin/python3 - "$window" "$source_dir/data/icons/hicolor/32x32/apps/hearmap.png" "$work/wm-icon.png" <<'PYTHON' ||
import subprocess, sys
from Xlib import display, Xatom
window_id, png, out = int(sys.argv[1]), sys.argv[2], sys.argv[3]
d = display.Display()
window = d.create_resource_object("window", window_id)
prop = window.get_full_property(d.intern_atom("_NET_WM_ICON"), Xatom.CARDINAL)
values = list(prop.value) if prop else []
icons = {}
while len(values) >= 2:
    w, h = values[0], values[1]
    icons[w] = (h, values[2:2 + w * h])
    values = values[2 + w * h:]
if 32 not in icons:
    print("no 32 px icon on the window: sizes", sorted(icons))
    sys.exit(1)
argb = icons[32][1]
data = b"".join(bytes(((p >> 16) & 255, (p >> 8) & 255, p & 255, (p >> 24) & 255)) for p in argb)
subprocess.run(["convert", "-size", "32x32", "-depth", "8", "rgba:-", out], input=data, check=True)
want = subprocess.run(["convert", png, "-depth", "8", "rgba:-"], capture_output=True, check=True).stdout
sys.exit(0 if want == data else 1)
PYTHON
    fail "$label: the window's icon is not the program's"
  keep_shot "$work/wm-icon.png" "$label-window-icon.png"
  # The frame with its icon, as the window manager draws it.
  frame=$(xdotool getwindowgeometry "$window" 2>/dev/null | awk '/Position/ { print $2 }')
  import -window root -crop "660x560+$((${frame%,*} - 10))+$((${frame#*,} - 40))" "$work/framed.png" 2>/dev/null &&
    keep_shot "$work/framed.png" "$label-window-framed.png"
  press "$window" 320 300 Escape
  sleep 0.5
  press "$window" 320 300 a
  expect_exit "Esc and a key in the installed program"
fi

# --- on a screen scaled to 150 % ------------------------------------------------------------------
# The program is system DPI aware and scales the picture itself: at wine's 144 pixels per inch the
# picture is 960 x 720, each pixel repeated (as ImageMagick's -sample makes it).
if [ "$mode" = full ]; then
  # The scale as from the start of a session: wine's server and desktop start again with it.
  "$wine_loader" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
  scaled_server=yes
  restart_wine
  (cd "$work" && exec "$wine_loader" "$windows_target\hearmap.exe" >"$work/program.out" 2>"$work/program.err") &
  program_pid=$!
  window=$(find_window "$caption_pattern" 60)
  render_windows "$target"
  convert "$work/render-win.png" -sample 960x720 "$work/render-150.png"
  scaled=no
  deadline=$(($(date +%s) + 20))
  while [ -n "$window" ] && [ "$(date +%s)" -le $deadline ]; do
    if screenshot "$window" "$shot" && [ "$(identify -format '%w' "$shot")" = 960 ] &&
       cmp -s <(convert "$shot" -gravity south -crop 960x720+0+0 +repage -depth 8 rgb:-) \
              <(convert "$work/render-150.png" -depth 8 rgb:-); then
      scaled=yes
      break
    fi
    sleep 0.3
  done
  if [ $scaled = yes ]; then
    keep_shot "$shot" "$label-window-150.png"
  else
    fail "$label: at 150 % the window is not hearmap-render.exe's picture at 960 x 720"
    [ -n "$window" ] && keep_shot "$shot" "$label-window-150-differs.png"
  fi
  [ -n "$window" ] && /usr/bin/python3 "$source_dir/tests/e2e/wm_ask.py" close "$window"
  expect_exit "the close box at 150 %"
  "$wine_loader" reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1
  restart_wine
  scaled_server=no
fi

# --- an upgrade over it keeps the edited settings ----------------------------------------------------
if [ "$mode" = full ]; then
  printf 'tampered' >"$target/hearmap-render.exe"
  printf '\r\n' >>"$target/Hearmap.SET"
  cp "$target/Hearmap.SET" "$work/edited.SET"
  "$wine_loader" "$setup" /S >"$work/upgrade.out" 2>&1 || fail "$label: the silent upgrade failed"
  cmp -s "$target/Hearmap.SET" "$work/edited.SET" || fail "$label: the upgrade changed the user's Hearmap.SET"
  cmp -s "$target/hearmap-render.exe" "$release/hearmap-render.exe" ||
    fail "$label: the upgrade did not replace hearmap-render.exe"
  [ "$(entry_value DisplayVersion)" = "$version" ] || fail "$label: the Apps entry is gone after the upgrade"
fi

# --- the silent uninstall, as Apps runs it --------------------------------------------------------
# The uninstaller copies itself elsewhere and runs from there, so the command returns at once: the
# test waits for the entry and the uninstaller to be gone.
quiet_uninstall=$(entry_value QuietUninstallString)
uninstaller=${quiet_uninstall#\"}
uninstaller=${uninstaller%%\"*}
"$wine_loader" "$uninstaller" /S >"$work/uninstall.out" 2>&1 || fail "$label: the silent uninstall failed to start"
deadline=$(($(date +%s) + 60))
while [ -e "$target/Uninstall.exe" ] || entry_exists; do
  [ "$(date +%s)" -gt $deadline ] && break
  sleep 0.2
done
! entry_exists || fail "$label: the Apps entry is still there after the uninstall"
left=$(cd "$target" 2>/dev/null && ls -A | LC_ALL=C sort | tr '\n' ' ')
[ "$left" = "Hearmap.SET feed-options.txt heard.log " ] ||
  fail "$label: the uninstall left '$left' (expected the user's Hearmap.SET feed-options.txt heard.log)"
[ ! -e "$menu" ] || fail "$label: the Start-menu folder is still there after the uninstall"
if [ "$mode" = full ]; then
  cmp -s "$target/Hearmap.SET" "$work/edited.SET" || fail "$label: the uninstall changed the user's Hearmap.SET"
fi

finish
