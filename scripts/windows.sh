#!/usr/bin/env bash
# Builds, tests and packages the program for Windows on a Debian 12 machine, from Debian's
# packages alone:
#   1. installs what is missing (the MinGW-w64 cross compilers, Wine, NSIS, zlib for Windows)
#      and fetches Debian's sources of Qt (qtbase, qtsvg), libsodium, Xapian, libzip,
#      FreeType, Poppler, FreeXL and catdoc;
#   2. builds Qt for Windows (qtbase and qtsvg only, without ICU and OpenGL), libsodium,
#      Xapian, libzip and the text helper's readers (Poppler, FreeXL, catdoc) for Windows into
#      a cache folder that later runs reuse, and checks under Wine that the readers give the
#      text of tests/data that they give on Linux;
#   3. cross-builds the program, juanxia-cli and the tests into build-win/;
#   4. runs the whole suite under Wine with the offscreen platform;
#   5. makes build-win/juanxia-<version>-setup.exe with NSIS.
# Each step prints how long it took; a step whose result is already in the cache is skipped.
# Building Qt takes the longest (about twenty minutes on two cores); it is not part of CI.
#
#   bash scripts/windows.sh               all steps
#   bash scripts/windows.sh --deps-only   steps 1 and 2 (the cache) only
#   bash scripts/windows.sh --no-tests    all steps but the suite under Wine
#
# JUANXIA_WINDOWS_CACHE names the cache folder (default /var/cache/juanxia-windows when it
# can be written, else ~/.cache/juanxia-windows). NICE=0 builds at normal priority (the
# default builds at the lowest, so that other work on the machine keeps going).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

depsOnly=0
runTests=1
for arg in "$@"; do
    case "$arg" in
    --deps-only) depsOnly=1 ;;
    --no-tests) runTests=0 ;;
    *)
        echo "usage: bash scripts/windows.sh [--deps-only] [--no-tests]" >&2
        exit 2
        ;;
    esac
done

if [ -n "${JUANXIA_WINDOWS_CACHE:-}" ]; then
    cache=$JUANXIA_WINDOWS_CACHE
elif mkdir -p /var/cache/juanxia-windows 2>/dev/null && [ -w /var/cache/juanxia-windows ]; then
    cache=/var/cache/juanxia-windows
else
    cache=$HOME/.cache/juanxia-windows
fi
mkdir -p "$cache/src"
cache=$(cd "$cache" && pwd)
echo "Cache: $cache"

jobs=$(nproc)
quiet=()
if [ "${NICE:-19}" != 0 ]; then
    quiet=(nice -n "${NICE:-19}")
    command -v ionice >/dev/null && quiet+=(ionice -c3)
fi
host=x86_64-w64-mingw32
sysroot=/usr/$host
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

step() {
    stepName=$1
    stepStart=$(date +%s)
    echo "== $stepName"
}
stepDone() {
    local s=$(($(date +%s) - stepStart))
    printf '== %s: %dm%02ds\n' "$stepName" $((s / 60)) $((s % 60))
    timings+=("$(printf '%-28s %dm%02ds' "$stepName" $((s / 60)) $((s % 60)))")
}
timings=()

# 1. Packages and sources -------------------------------------------------------------------
step "packages"
bash scripts/install-deps.sh g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix \
    binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev libz-mingw-w64-dev wine64 nsis xz-utils \
    autoconf automake libtool poppler-data
stepDone

# Debian's source packages; a deb-src entry for the same archive is added when there is none.
fetchSource() { # package, folder it unpacks to
    local pkg=$1 dir=$2
    [ -d "$cache/src/$dir" ] && return 0
    if ! (cd "$cache/src" && apt-get source --download-only "$pkg"); then
        if ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
            echo "Adding a deb-src entry for bookworm"
            printf '%s\n' "Types: deb-src" "URIs: http://deb.debian.org/debian" \
                "Suites: bookworm bookworm-updates" "Components: main" \
                "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" |
                $SUDO tee /etc/apt/sources.list.d/juanxia-deb-src.sources >/dev/null
            $SUDO apt-get update -qq
        fi
        (cd "$cache/src" && apt-get source --download-only "$pkg") || return 1
    fi
    # Unpacked with Debian's patches applied (its security fixes among them).
    local dsc
    dsc=$(ls "$cache/src/${pkg}_"*.dsc | head -1)
    rm -rf "$cache/src/$dir.tmp"
    (cd "$cache/src" && dpkg-source --no-check -x "$dsc" "$dir.tmp" >/dev/null) || return 1
    mv "$cache/src/$dir.tmp" "$cache/src/$dir"
}

# The CMake toolchain naming the MinGW compilers (the posix flavour, for std::thread).
# Written only when it changes: Qt's build depends on it.
toolchain=$cache/mingw-w64.cmake
cat >"$toolchain.new" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $host-gcc-posix)
set(CMAKE_CXX_COMPILER $host-g++-posix)
set(CMAKE_RC_COMPILER $host-windres)
set(CMAKE_FIND_ROOT_PATH $sysroot $cache/qt $cache/sodium $cache/xapian $cache/libzip $cache/iconv
    $cache/freetype $cache/poppler $cache/freexl)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
if cmp -s "$toolchain.new" "$toolchain"; then rm "$toolchain.new"; else mv "$toolchain.new" "$toolchain"; fi

# 2. Qt, libsodium, Xapian and libzip for Windows ------------------------------------------
step "qtbase"
if [ ! -f "$cache/qt/.qtbase-done" ]; then
    fetchSource qt6-base qtbase
    # A build cut short (the machine stopped, the script killed) goes on where it stopped.
    [ -f "$cache/build-qtbase/build.ninja" ] || rm -rf "$cache/build-qtbase"
    mkdir -p "$cache/build-qtbase"
    (
        cd "$cache/build-qtbase"
        [ -f build.ninja ] || "${quiet[@]}" "$cache/src/qtbase/configure" -prefix "$cache/qt" -release \
            -xplatform win32-g++ -qt-host-path /usr -nomake examples -nomake tests \
            -no-icu -no-opengl -no-dbus -no-feature-tabletevent \
            -no-feature-sql -no-feature-printsupport -no-feature-concurrent \
            -no-feature-xml -no-feature-tuiotouch \
            -qt-zlib -qt-libpng -qt-libjpeg -qt-pcre -qt-freetype -qt-harfbuzz \
            -- -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
            -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
        "${quiet[@]}" cmake --build . --parallel "$jobs"
        "${quiet[@]}" cmake --install .
    )
    touch "$cache/qt/.qtbase-done"
    rm -rf "$cache/build-qtbase"
else
    echo "in the cache"
fi
stepDone

step "qtsvg"
# Not every Debian mirror still holds qt6-svg's source: without it the program is built
# without Qt's SVG module, and the tree's pictures go in as PNG files rendered here.
if [ -f "$cache/qt/.qtsvg-done" ]; then
    echo "in the cache"
elif ! fetchSource qt6-svg qtsvg; then
    echo "Debian's qt6-svg source cannot be fetched: building without Qt's SVG module"
else
    rm -rf "$cache/build-qtsvg"
    mkdir -p "$cache/build-qtsvg"
    (
        cd "$cache/build-qtsvg"
        "${quiet[@]}" "$cache/qt/bin/qt-configure-module" "$cache/src/qtsvg"
        "${quiet[@]}" cmake --build . --parallel "$jobs"
        "${quiet[@]}" cmake --install .
    )
    touch "$cache/qt/.qtsvg-done"
    rm -rf "$cache/build-qtsvg"
fi
stepDone

# Builds an autotools source of the cache for Windows into $cache/<prefix>, unless it is there:
# source folder, Debian source package, prefix, then configure's own arguments.
buildAutotools() {
    local folder=$1 package=$2 prefix=$3
    shift 3
    if [ -f "$cache/$prefix/.done" ]; then
        echo "in the cache"
        return
    fi
    fetchSource "$package" "$folder"
    rm -rf "$cache/build-$prefix"
    cp -a "$cache/src/$folder" "$cache/build-$prefix"
    (
        cd "$cache/build-$prefix"
        # A Debian source without a configure script (libsodium's) has it made as Debian's
        # build makes it.
        [ -x configure ] || "${quiet[@]}" autoreconf -fi >/dev/null 2>&1
        "${quiet[@]}" ./configure --host=$host --prefix="$cache/$prefix" --disable-static \
            --enable-shared CC=$host-gcc-posix "$@" >/dev/null
        "${quiet[@]}" make -j"$jobs" >/dev/null
        make install >/dev/null
    )
    touch "$cache/$prefix/.done"
    rm -rf "$cache/build-$prefix"
}

step "libsodium"
buildAutotools libsodium libsodium sodium
stepDone

# The search's index (Xapian) and the zip reader of its text helper (libzip), from Debian's
# sources. Xapian's sources predate std::byte, which clashes with the Windows headers' byte:
# they are built as C++14; its checked string functions (_FORTIFY_SOURCE) need MinGW's libssp.
step "xapian"
buildAutotools xapian-core xapian-core xapian --disable-backend-chert --disable-documentation \
    --disable-dependency-tracking CXX=$host-g++-posix CXXFLAGS="-O2 -std=gnu++14" \
    CPPFLAGS="-I$sysroot/include" LDFLAGS="-L$sysroot/lib" LIBS=-lssp
stepDone

# Builds a CMake source of the cache for Windows into $cache/<prefix>, unless it is there:
# source folder, Debian source package, prefix, then CMake's own arguments.
buildCMake() {
    local folder=$1 package=$2 prefix=$3
    shift 3
    if [ -f "$cache/$prefix/.done" ]; then
        echo "in the cache"
        return
    fi
    fetchSource "$package" "$folder"
    rm -rf "${cache:?}/${prefix:?}" "$cache/build-$prefix"
    mkdir -p "$cache/build-$prefix"
    (
        cd "$cache/build-$prefix"
        "${quiet[@]}" cmake "$cache/src/$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$cache/$prefix" \
            "$@" >/dev/null
        "${quiet[@]}" cmake --build . --parallel "$jobs" >/dev/null
        cmake --install . >/dev/null
    )
    touch "$cache/$prefix/.done"
    rm -rf "$cache/build-$prefix"
}

step "libzip"
buildCMake libzip libzip libzip -DBUILD_SHARED_LIBS=ON -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF \
    -DENABLE_OPENSSL=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF \
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
stepDone

# The search's readers of PDF files (Poppler's core and C++ library, with FreeType and zlib) and
# of Excel 97-2003 workbooks (FreeXL), from Debian's sources. Both convert text through iconv,
# which MinGW lacks and Debian builds for no Windows: resources/windows/iconv does the
# conversions they ask for on Windows' own code page tables, in iconv.dll. A prefix built
# from an older copy of what the script builds it from (the iconv sources, catdoc's patch) is
# built again: its marker holds that copy's checksum.
cachedAs() { # prefix, checksum
    [ -f "$cache/$1/.done" ] && [ "$(cat "$cache/$1/.done")" = "$2" ]
}
iconvSum=$(cat resources/windows/iconv/* | sha256sum | cut -c1-16)
step "iconv"
if ! cachedAs iconv "$iconvSum"; then
    rm -rf "$cache/iconv"
    mkdir -p "$cache/iconv/include" "$cache/iconv/lib" "$cache/iconv/bin"
    # A DLL, not a static library: libtool links no static library into FreeXL's DLL.
    "${quiet[@]}" $host-gcc-posix -std=c11 -O2 -Wall -Wextra -Werror -shared \
        resources/windows/iconv/iconv.c -o "$cache/iconv/bin/iconv.dll" \
        -Wl,--out-implib,"$cache/iconv/lib/libiconv.dll.a"
    cp resources/windows/iconv/iconv.h resources/windows/iconv/localcharset.h "$cache/iconv/include/"
    echo "$iconvSum" >"$cache/iconv/.done"
else
    echo "in the cache"
fi
stepDone

# FreeType goes into Poppler's library whole (a static library): one DLL fewer to ship.
step "freetype"
buildCMake freetype freetype freetype -DBUILD_SHARED_LIBS=OFF -DFT_REQUIRE_ZLIB=ON \
    -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
stepDone

# Text extraction needs neither images nor colour management nor signatures: no DCT or JPX
# decoder, no LCMS, NSS, libcurl, libtiff, libpng, Cairo, GLib, Qt or Boost.
step "poppler"
if ! cachedAs poppler "$iconvSum"; then
    fetchSource poppler poppler
    rm -rf "$cache/poppler"
    # A build cut short (the machine stopped, the script killed) goes on where it stopped.
    [ -f "$cache/build-poppler/build.ninja" ] || rm -rf "$cache/build-poppler"
    mkdir -p "$cache/build-poppler"
    (
        cd "$cache/build-poppler"
        "${quiet[@]}" cmake "$cache/src/poppler" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$cache/poppler" \
            -DBUILD_SHARED_LIBS=ON -DENABLE_CPP=ON -DENABLE_UTILS=OFF -DENABLE_GLIB=OFF \
            -DENABLE_GOBJECT_INTROSPECTION=OFF -DENABLE_GTK_DOC=OFF -DENABLE_QT5=OFF \
            -DENABLE_QT6=OFF -DENABLE_BOOST=OFF -DENABLE_LIBCURL=OFF -DENABLE_ZLIB=ON \
            -DENABLE_DCTDECODER=none -DENABLE_LIBOPENJPEG=none -DENABLE_CMS=none \
            -DBUILD_GTK_TESTS=OFF -DBUILD_QT5_TESTS=OFF -DBUILD_QT6_TESTS=OFF \
            -DBUILD_CPP_TESTS=OFF -DBUILD_MANUAL_TESTS=OFF -DRUN_GPERF_IF_PRESENT=OFF \
            -DCMAKE_DISABLE_FIND_PACKAGE_NSS3=ON -DCMAKE_DISABLE_FIND_PACKAGE_TIFF=ON \
            -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON -DCMAKE_DISABLE_FIND_PACKAGE_JPEG=ON \
            -DCMAKE_DISABLE_FIND_PACKAGE_Cairo=ON \
            -DTESTDATADIR="$cache/build-poppler" \
            -DICONV_INCLUDE_DIR="$cache/iconv/include" \
            -DICONV_LIBRARIES="$cache/iconv/lib/libiconv.dll.a" >/dev/null
        "${quiet[@]}" cmake --build . --parallel "$jobs" >/dev/null
        cmake --install . >/dev/null
    )
    echo "$iconvSum" >"$cache/poppler/.done"
    rm -rf "$cache/build-poppler"
else
    echo "in the cache"
fi
stepDone

step "freexl"
if ! cachedAs freexl "$iconvSum"; then
    rm -f "$cache/freexl/.done"
    buildAutotools freexl freexl freexl CPPFLAGS="-I$cache/iconv/include" \
        LDFLAGS="-L$cache/iconv/lib"
    echo "$iconvSum" >"$cache/freexl/.done"
else
    echo "in the cache"
fi
stepDone

# Word and WPS 97-2003 documents are read through catdoc, as on Linux: Debian's source with
# resources/windows/catdoc-windows.patch (catdoc.exe finds its charsets folder beside itself and
# writes its text with the same line ends as on Linux), carrying the program's manifest so that
# it opens a document of any name. It is shipped beside the text helper, which runs it.
catdocSum=$(cat resources/windows/catdoc-windows.patch resources/windows/juanxia.manifest |
    sha256sum | cut -c1-16)
step "catdoc"
if ! cachedAs catdoc "$catdocSum"; then
    fetchSource catdoc catdoc
    rm -rf "$cache/catdoc" "$cache/build-catdoc"
    cp -a "$cache/src/catdoc" "$cache/build-catdoc"
    (
        cd "$cache/build-catdoc"
        patch -p1 -s <"$root/resources/windows/catdoc-windows.patch"
        sed "s|@JUANXIA_MANIFEST@|$root/resources/windows/juanxia.manifest|" \
            "$root/resources/windows/manifest.rc.in" >manifest.rc
        $host-windres manifest.rc -O coff -o manifest.o
        cd src
        # What catdoc's configure finds on Linux; the default charsets are those of its
        # Linux build (the Word files' own code page is read from each file).
        "${quiet[@]}" $host-gcc-posix -O2 -I. -DHAVE_STDINT_H=1 -DHAVE_UNISTD_H=1 \
            -DHAVE_STRDUP=1 -DHAVE_STRTOL=1 -DHAVE_STRFTIME=1 -DSTDC_HEADERS=1 \
            -DCATDOC_VERSION='"0.95"' -DSOURCE_CHARSET='"cp1251"' -DTARGET_CHARSET='"koi8-r"' \
            -DUNKNOWN_CHAR='"?"' catdoc.c reader.c writer.c analyze.c rtfread.c charsets.c \
            substmap.c fileutil.c confutil.c numutils.c ole.c ../manifest.o -o catdoc.exe
    )
    mkdir -p "$cache/catdoc/bin/charsets"
    cp "$cache/build-catdoc/src/catdoc.exe" "$cache/catdoc/bin/"
    cp "$cache/build-catdoc/charsets/"*.txt "$cache/build-catdoc/charsets/ascii.spc" \
        "$cache/build-catdoc/charsets/ascii.rpl" "$cache/catdoc/bin/charsets/"
    echo "$catdocSum" >"$cache/catdoc/.done"
    rm -rf "$cache/build-catdoc"
else
    echo "in the cache"
fi
stepDone

# The readers as built for Windows, run under Wine against this machine's own: the same text
# of the workbook, the PDF files (one of them in a Chinese font it does not embed, read through
# Poppler's data files) and the Word documents of tests/data, and iconv's answers to a table
# of cases (which the C library's iconv here gives too). Poppler ends its lines with
# CR LF on Windows (the helper makes them LF): they are compared without the CR.
step "readers under Wine"
export WINEPREFIX=$cache/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
[ -d "$WINEPREFIX" ] || /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1 || true
check=$cache/check-readers
rm -rf "$check"
mkdir -p "$check"
g++ -std=c++17 resources/windows/check-readers.cpp $(pkg-config --cflags --libs poppler-cpp freexl) \
    -o "$check/check-readers"
winpc=(env PKG_CONFIG_LIBDIR="$cache/poppler/lib/pkgconfig:$cache/freexl/lib/pkgconfig"
    PKG_CONFIG_SYSROOT_DIR= pkg-config)
$host-g++-posix -std=c++17 -I"$cache/iconv/include" resources/windows/check-readers.cpp \
    $("${winpc[@]}" --cflags --libs poppler-cpp freexl) "$cache/iconv/lib/libiconv.dll.a" \
    -o "$check/check-readers.exe"
gccdir=$(dirname "$($host-g++-posix -print-libgcc-file-name)")
cp "$cache/poppler/bin/"libpoppler*.dll "$cache/freexl/bin/"libfreexl*.dll \
    "$cache/iconv/bin/iconv.dll" "$sysroot/lib/zlib1.dll" "$gccdir/libstdc++-6.dll" \
    "$gccdir/libgcc_s_seh-1.dll" "$sysroot/lib/libwinpthread-1.dll" "$cache/catdoc/bin/catdoc.exe" \
    "$check/"
cp -r "$cache/catdoc/bin/charsets" "$check/"
mkdir -p "$check/share"
cp -r /usr/share/poppler "$check/share/"
readersDiffer=0
pdfs=(tests/data/sample.pdf tests/data/sample-wrapped.pdf tests/data/sample-cjk-font.pdf)
"$check/check-readers" tests/data/sample.xls "${pdfs[@]}" >"$check/linux.txt"
/usr/lib/wine/wine64 "$check/check-readers.exe" tests/data/sample.xls "${pdfs[@]}" |
    tr -d '\r' >"$check/windows.txt" || readersDiffer=1
grep -q '卷匣样本' "$check/windows.txt" || readersDiffer=1
diff "$check/linux.txt" "$check/windows.txt" || readersDiffer=1
# A document whose name no 8-bit code page holds is opened too (catdoc.exe's manifest).
mkdir -p "$check/docs"
cp tests/data/sample.doc tests/data/edited.doc "$check/docs/"
cp tests/data/sample.doc "$check/docs/卷匣 한글 ü.doc"
for doc in "$check/docs/"*.doc; do
    name=$(basename "$doc" .doc)
    catdoc -d utf-8 -w "$doc" >"$check/linux-$name.txt"
    /usr/lib/wine/wine64 "$check/catdoc.exe" -d utf-8 -w "$doc" >"$check/windows-$name.txt" ||
        readersDiffer=1
    grep -q '卷匣样本' "$check/windows-$name.txt" || readersDiffer=1
    cmp "$check/linux-$name.txt" "$check/windows-$name.txt" || readersDiffer=1
done
/usr/lib/wine/wineserver -k 2>/dev/null || true
if [ "$readersDiffer" = 1 ]; then
    echo "the readers built for Windows do not read tests/data as on Linux (see $check)"
    exit 1
fi
echo "Poppler, FreeXL, iconv and catdoc read tests/data as on Linux"
stepDone

if [ "$depsOnly" = 1 ]; then
    printf '%s\n' "${timings[@]}"
    exit 0
fi

# 3. The program, juanxia-cli and the tests -------------------------------------------------
step "program"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# The pictures are drawn on this machine, with its Qt: the program's icon always, the tree's
# pictures when Qt for Windows has no SVG module.
mkdir -p build-win
g++ -std=c++17 -fPIC resources/windows/render-icons.cpp \
    $(pkg-config --cflags --libs Qt6Svg Qt6Gui) -o build-win/render-icons
QT_QPA_PLATFORM=offscreen build-win/render-icons --ico build-win/juanxia.ico resources/linux/juanxia.svg
svgOptions=(-DJUANXIA_WINDOWS_ICON="$root/build-win/juanxia.ico")
if [ ! -f "$cache/qt/.qtsvg-done" ]; then
    rm -rf build-win/tree-png
    QT_QPA_PLATFORM=offscreen build-win/render-icons build-win/tree-png resources/icons/*.svg
    svgOptions+=(-DJUANXIA_TREE_PNG_DIR="$root/build-win/tree-png")
fi
# pkg-config finds the libraries built for Windows only, in every configure of build-win: also
# in the one the build itself starts when a CMakeLists.txt changed, which would otherwise find
# the machine's own libraries (Poppler's among them) and keep them in its cache. What an
# earlier configure kept of pkg-config's findings is looked up again.
mkdir -p build-win
pcdirs=$cache/sodium/lib/pkgconfig:$cache/xapian/lib/pkgconfig:$cache/libzip/lib/pkgconfig
pcdirs+=:$cache/poppler/lib/pkgconfig:$cache/freexl/lib/pkgconfig
printf 'set(ENV{PKG_CONFIG_LIBDIR} "%s")\nset(ENV{PKG_CONFIG_SYSROOT_DIR} "")\n' "$pcdirs" \
    >build-win/windows-pkg-config.cmake
"${quiet[@]}" cmake -S . -B build-win -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -U '__pkg_config_checked_*' -U 'pkgcfg_lib_*' -U 'POPPLER_CPP*' -U 'FREEXL*' \
    -DCMAKE_PROJECT_INCLUDE_BEFORE="$root/build-win/windows-pkg-config.cmake" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_PREFIX_PATH="$cache/qt;$cache/sodium;$cache/xapian;$cache/libzip;$cache/poppler;$cache/freexl" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DJUANXIA_BENCH=OFF -DCMAKE_CROSSCOMPILING_EMULATOR="$root/scripts/wine-test.sh" "${launcher[@]}" \
    "${svgOptions[@]}"
"${quiet[@]}" cmake --build build-win --parallel "$jobs"
# What the executables need beside them: Qt's and MinGW's libraries, the platform plugins
# and the TLS ones (the update check downloads over HTTPS through Windows' own TLS).
bin=$root/build-win/bin
gccdir=$(dirname "$($host-g++-posix -print-libgcc-file-name)")
for dll in Qt6Core Qt6Gui Qt6Widgets Qt6Network Qt6Svg Qt6Test; do
    if [ -f "$cache/qt/bin/$dll.dll" ]; then cp -u "$cache/qt/bin/$dll.dll" "$bin/"; fi
done
cp -u "$cache/sodium/bin/"libsodium*.dll "$cache/xapian/bin/"libxapian*.dll \
    "$cache/libzip/bin/"libzip*.dll "$sysroot/lib/zlib1.dll" "$bin/"
# The text helper's readers: Poppler's libraries, FreeXL's, and catdoc with its charsets.
cp -u "$cache/poppler/bin/"libpoppler*.dll "$cache/freexl/bin/"libfreexl*.dll \
    "$cache/iconv/bin/iconv.dll" "$cache/catdoc/bin/catdoc.exe" "$bin/"
mkdir -p "$bin/charsets"
cp -u "$cache/catdoc/bin/charsets/"* "$bin/charsets/"
# Poppler's data files (Debian's poppler-data: the CMaps and character collections through
# which a PDF's Chinese text in a font it does not embed is read), where Poppler's DLL looks for
# them: share\poppler beside it, or beside the folder above it when that folder is a "bin" (as
# here in the build: the installer puts the DLL and share\ in one folder).
for share in "$bin/share" "$root/build-win/share"; do
    rm -rf "$share/poppler"
    mkdir -p "$share"
    cp -r /usr/share/poppler "$share/"
done
cp -u "$gccdir/libstdc++-6.dll" "$gccdir/libgcc_s_seh-1.dll" "$gccdir/libssp-0.dll" "$bin/"
cp -u "$sysroot/lib/libwinpthread-1.dll" "$bin/"
for dir in platforms imageformats iconengines styles tls; do
    [ -d "$cache/qt/plugins/$dir" ] || continue
    mkdir -p "$bin/$dir"
    cp -u "$cache/qt/plugins/$dir/"*.dll "$bin/$dir/"
done
stepDone

# 4. The suite under Wine -------------------------------------------------------------------
if [ "$runTests" = 1 ]; then
    step "tests under Wine"
    export WINEPREFIX=$cache/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    [ -d "$WINEPREFIX" ] || /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1 || true
    (cd build-win && "${quiet[@]}" ctest -j"$jobs" --output-on-failure --timeout 600) || testsFailed=1
    stepDone
fi

# 5. The installer --------------------------------------------------------------------------
step "installer"
version=$(sed -n 's/^project(juanxia VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
stage=$root/build-win/stage
rm -rf "$stage"
cmake --install build-win --prefix "$stage" >/dev/null
# Everything the program needs lies beside it: Qt's and the compiler's libraries and plugins,
# the templates, the manual and the translations.
cp -u "$bin"/*.dll "$bin/catdoc.exe" "$stage/bin/"
for dir in platforms imageformats iconengines styles tls charsets share; do
    if [ -d "$bin/$dir" ]; then cp -r "$bin/$dir" "$stage/bin/"; fi
done
rm -f "$stage/bin/Qt6Test.dll"
# What the installer puts in and the uninstaller takes away again, file by file.
lists=$root/build-win/installer-files
(
    cd "$stage/bin"
    find . -type d | LC_ALL=C sort | while read -r dir; do
        rel=${dir#.}
        printf 'SetOutPath "$INSTDIR%s"\n' "${rel//\//\\}"
        find "$dir" -maxdepth 1 -type f | LC_ALL=C sort | while read -r f; do
            printf 'File "%s"\n' "$stage/bin/${f#./}"
        done
    done >"$lists.install.nsh"
    {
        find . -type f | LC_ALL=C sort | while read -r f; do
            rel=${f#./}
            printf 'Delete "$INSTDIR\\%s"\n' "${rel//\//\\}"
        done
        find . -mindepth 1 -type d | LC_ALL=C sort -r | while read -r d; do
            rel=${d#./}
            printf 'RMDir "$INSTDIR\\%s"\n' "${rel//\//\\}"
        done
    } >"$lists.uninstall.nsh"
)
# SetOutPath leaves the last folder as the working one; the shortcut starts in $INSTDIR.
echo 'SetOutPath "$INSTDIR"' >>"$lists.install.nsh"
setup=$root/build-win/juanxia-$version-setup.exe
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DFILES="$lists" -DOUTFILE="$setup" \
    resources/windows/installer.nsi
echo "Made $setup"
stepDone

# 6. The installer under Wine: installs silently into a prefix of its own, the installed
# companion re-saves a stored library byte for byte, the installed program starts and makes
# its data folder, and the uninstaller leaves nothing of the program behind.
step "installed under Wine"
export WINEPREFIX=$cache/wineprefix-install WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64
rm -rf "$WINEPREFIX"
$wine wineboot --init >/dev/null 2>&1 || true
$wine "Z:${setup//\//\\}" /S
# Under Wine the command may come back before the installer (or the uninstaller below), which
# asks for an administrator, has done its work: the wait is for Wine's processes to end.
/usr/lib/wine/wineserver -w
installed="$WINEPREFIX/drive_c/Program Files/juanxia"
[ -f "$installed/juanxia.exe" ] || { echo "the installer put no juanxia.exe into Program Files"; exit 1; }
proof=$root/build-win/proof
rm -rf "$proof"
mkdir -p "$proof"
$wine "C:\\Program Files\\juanxia\\juanxia-cli.exe" resave "Z:${root//\//\\}\\fuzz\\corpus\\library.xxk" \
    "Z:${proof//\//\\}\\library.xxk"
cmp "$root/fuzz/corpus/library.xxk" "$proof/library.xxk"
echo "juanxia-cli.exe resave: byte for byte"
# The program waits for its user: it is ended once it holds its data folder (the lock of the
# running copy is there).
WINEQT_QPA_PLATFORM=offscreen timeout 120 $wine "C:\\Program Files\\juanxia\\juanxia.exe" &
started=$!
appdata="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/juanxia"
dataFolder=""
for _ in $(seq 90); do
    for dir in "$installed" "$appdata"; do
        compgen -G "$dir/.juanxia-*.lock" >/dev/null && dataFolder=$dir
    done
    [ -n "$dataFolder" ] && break
    sleep 1
done
kill "$started" 2>/dev/null || true
wait "$started" 2>/dev/null || true
/usr/lib/wine/wineserver -k 2>/dev/null || true
[ -n "$dataFolder" ] || { echo "the installed program took no data folder"; exit 1; }
echo "the installed program runs with its data in ${dataFolder#"$WINEPREFIX/"}"
# The user's files stay when the program goes: what the program made in its data folder and
# a library put there, also where that folder is the program's own (Wine lets Program Files be
# written); everything installed goes.
mkdir -p "$dataFolder/信息库文件"
cp fuzz/corpus/library.xxk "$dataFolder/信息库文件/用户的库.xxk"
userFiles() { (cd "$dataFolder" 2>/dev/null && find . -mindepth 1 -newer "$installed/uninstall.exe" \
    ! -name uninstall.exe | sort); }
kept=$(userFiles)
$wine "C:\\Program Files\\juanxia\\uninstall.exe" /S "_?=C:\\Program Files\\juanxia"
/usr/lib/wine/wineserver -w
rm -f "$installed/uninstall.exe"
left=$( (cd "$installed" 2>/dev/null && find . -mindepth 1 | sort) || true)
if [ "$dataFolder" != "$installed" ]; then
    rmdir "$installed" 2>/dev/null || true
    [ ! -e "$installed" ] || { echo "left after uninstalling:"; find "$installed"; exit 1; }
    left=$( (cd "$dataFolder" && find . -mindepth 1 | sort) || true)
fi
if [ "$left" != "$kept" ]; then
    echo "after uninstalling, the data folder should hold the user's files alone:"
    diff <(echo "$kept") <(echo "$left") || true
    exit 1
fi
cmp -s fuzz/corpus/library.xxk "$dataFolder/信息库文件/用户的库.xxk" ||
    { echo "the user's library changed"; exit 1; }
echo "uninstalled cleanly, the user's $(echo "$kept" | grep -c .) files and folders kept"
stepDone

printf '%s\n' "${timings[@]}"
[ "${testsFailed:-0}" = 0 ]
