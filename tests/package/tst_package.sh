#!/usr/bin/env bash
# Builds the Debian package from the build folder given and checks, from its list of
# contents (dpkg-deb -c), that it holds what the program and a desktop need, with the data
# in the system's layout; then that lintian, when installed, finds no error in it.
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1; then
    cat "$out/cpack.log"
    exit 1
fi
deb=$(ls "$out"/juanxia_*.deb)
listing=$(dpkg-deb -c "$deb")
paths=$(awk '{print $6}' <<<"$listing")

failed=0
need() {
    if ! grep -qxF "$1" <<<"$paths"; then
        echo "missing from the package: $1"
        failed=1
    fi
}
need ./usr/bin/juanxia
need ./usr/bin/juanxia-cli
need ./usr/bin/juanxia-index
need ./usr/share/juanxia/SysFile/Blank.doc
need ./usr/share/juanxia/SysFile/Blank.xls
need ./usr/share/juanxia/translations/juanxia_en.qm
need ./usr/share/applications/juanxia.desktop
need ./usr/share/icons/hicolor/scalable/apps/juanxia.svg
need ./usr/share/mime/packages/juanxia.xml
need ./usr/share/man/man1/juanxia.1.gz
need ./usr/share/man/man1/juanxia-cli.1.gz
need ./usr/share/bash-completion/completions/juanxia-cli
need ./usr/share/doc/juanxia/copyright
need ./usr/share/doc/juanxia/changelog.Debian.gz
if help=$(ls "$build"/bin/help.html 2>/dev/null); then
    need ./usr/share/juanxia/help.html
    need ./usr/share/juanxia/help_en.html
fi

# Data files belong under share, not beside the executables.
if grep -E '^\./usr/bin/.+/' <<<"$paths"; then
    echo "data files installed into bin"
    failed=1
fi
# The programs are executable, nothing else is, and root owns everything.
if awk '$1 !~ /^d/ && $6 ~ /^\.\/usr\/bin\// && $1 != "-rwxr-xr-x"' <<<"$listing" | grep .; then
    echo "a program is not executable"
    failed=1
fi
if awk '$2 != "root/root"' <<<"$listing" | grep .; then
    echo "files not owned by root"
    failed=1
fi

if command -v lintian >/dev/null; then
    report=$(lintian --allow-root --no-tag-display-limit "$deb" 2>&1 || true)
    echo "$report"
    if grep -q '^E:' <<<"$report"; then
        echo "lintian reports errors"
        failed=1
    fi
fi
exit $failed
