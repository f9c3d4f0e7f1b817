#!/bin/sh
# The set-up commands install missing packages with apt-get; on a desktop
# where automatic updates hold the package manager's lock, apt-get must wait
# for it rather than fail at once. Runs `make deps` with a package that is
# never installed and a stand-in apt-get that records how it was called, and
# fails unless every call waits for the lock.
#   check_package_lock_wait.sh SOURCE_DIR
set -eu
source_dir=$1
command -v make >/dev/null || { echo "make is not installed: not checked"; exit 77; }
command -v dpkg-query >/dev/null || { echo "dpkg-query is not installed: not checked"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
for tool in apt-get localedef; do
    printf '#!/bin/sh\necho "%s $*" >> "%s/calls"\n' "$tool" "$work" > "$work/bin/$tool"
    chmod +x "$work/bin/$tool"
done
PATH="$work/bin:$PATH" make --no-print-directory -C "$source_dir" deps SUDO= \
    EXTRA_PACKAGES=radon-in-water-no-such-package > "$work/output"
calls=$(grep '^apt-get ' "$work/calls" || true)
if [ -z "$calls" ]; then
    echo "apt-get was never called:"; cat "$work/output"; exit 1
fi
echo "$calls"
if echo "$calls" | grep -v -- '-o DPkg::Lock::Timeout=600 ' >/dev/null; then
    echo "an apt-get call does not wait for the lock"; exit 1
fi
echo "$calls" | grep -q ' update' || { echo "no apt-get update"; exit 1; }
echo "$calls" | grep -q ' install .*radon-in-water-no-such-package' ||
    { echo "the missing package was not installed"; exit 1; }
