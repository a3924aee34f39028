#!/usr/bin/env bash
# The window program loads no 3D graphics stack: no GL, GLU, GLEW, GLUT, GLX, EGL, DRM or LLVM
# library (which would make it hold tens of megabytes and need GLX on the display), only Xlib, its
# extension library and xcb's MIT-SHM (shared memory passed by descriptor) beside the C++ runtime.
set -u
build=$(cd "$1" && pwd)
failures=0
libraries=$(ldd "$build/hearmap") || { echo "FAIL: ldd cannot read $build/hearmap"; exit 1; }
echo "$libraries"
unwanted=$(grep -Ei 'lib(GL|GLU|GLEW|glut|GLX|GLdispatch|OpenGL|EGL|gbm|drm|LLVM)[-.0-9]*\.so' <<<"$libraries")
[ -z "$unwanted" ] || { echo "FAIL: hearmap loads $unwanted"; failures=1; }
for wanted in libX11.so libXext.so libX11-xcb.so libxcb-shm.so; do
  grep -q "$wanted" <<<"$libraries" || { echo "FAIL: hearmap does not load $wanted"; failures=1; }
done
[ $failures -eq 0 ] && echo "all checks passed"
exit $failures
