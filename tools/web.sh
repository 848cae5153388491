#!/usr/bin/env bash
# Builds the game for the browser into build/web/ and serves it on a local port.
#
#   bash tools/web.sh            install what is missing, build, serve (Ctrl-C stops)
#   bash tools/web.sh --build    build only (CI, the browser test)
#   bash tools/web.sh --port N   serve on port N (default 8028)
#
# The libraries the game links are built once for WebAssembly from Debian's source packages
# and kept under build/web-deps/, so later runs only rebuild the game.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

SERVE=1
PORT=8028
while (($#)); do
    case "$1" in
    --build) SERVE=0 ;;
    --port) PORT="$2"; shift ;;
    *) echo "usage: bash tools/web.sh [--build] [--port N]" >&2; exit 2 ;;
    esac
    shift
done

SUDO=""
if [[ $(id -u) -ne 0 ]]; then
    SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive

# --- what the build needs from Debian ---------------------------------------------------
bash tools/deps.sh --web

# emscripten's JavaScript tools find their node modules (acorn) in Debian's folder.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

DEPS=$ROOT/build/web-deps
PREFIX=$DEPS/prefix
mkdir -p "$DEPS/src" "$PREFIX"

# Debian's emscripten cache is read-only and frozen: a copy of it under build/ that
# emscripten may add to, named by a config of our own.
if [[ ! -f $DEPS/emcache/sysroot_install.stamp ]]; then
    rm -rf "$DEPS/emcache"
    cp -a /usr/share/emscripten/cache "$DEPS/emcache"
fi
cat >"$DEPS/emscripten.config" <<CONFIG
EMSCRIPTEN_ROOT = '/usr/share/emscripten'
LLVM_ROOT = '/usr/bin'
BINARYEN_ROOT = '/usr'
NODE_JS = '$(command -v node)'
CACHE = '$DEPS/emcache'
FROZEN_CACHE = False
LLVM_ADD_VERSION = '14'
CLANG_ADD_VERSION = '14'
CONFIG
export EM_CONFIG=$DEPS/emscripten.config
export EM_CACHE=$DEPS/emcache

# --- the libraries, from Debian's source packages --------------------------------------
have_deb_src() {
    grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/
}
fetch_source() { # package -> prints the unpacked folder
    local pkg=$1 dir
    dir=$(find "$DEPS/src" -maxdepth 1 -mindepth 1 -type d -name "$2-*" | head -n1)
    if [[ -z $dir ]]; then
        if ! have_deb_src; then
            echo "Adding a deb-src entry for Debian's source packages" >&2
            if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
                sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
                    $SUDO tee /etc/apt/sources.list.d/kidsvet-deb-src.sources >/dev/null
            else
                grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
                    $SUDO tee /etc/apt/sources.list.d/kidsvet-deb-src.list >/dev/null
            fi
            $SUDO apt-get update -qq
        fi
        # The newest version first; a mirror that lacks one (a security update's source,
        # say) still has an older one.
        local v ok=0
        for v in $(apt-cache showsrc "$pkg" | awk '/^Version:/ {print $2}' | sort -urV); do
            if (cd "$DEPS/src" && apt-get source -qq "$pkg=$v" >/dev/null 2>&1); then
                ok=1
                break
            fi
        done
        # Without Debian's own changes the release tarball itself still builds.
        if ((!ok)); then
            (cd "$DEPS/src" && apt-get source --download-only -qq "$pkg" >/dev/null 2>&1) || true
            local orig
            orig=$(find "$DEPS/src" -maxdepth 1 -name "${pkg}_*.orig.tar.*" ! -name '*.asc' | head -n1)
            [[ -n $orig ]] || { echo "web: cannot fetch the source of $pkg" >&2; exit 1; }
            tar -xf "$orig" -C "$DEPS/src"
        fi
        dir=$(find "$DEPS/src" -maxdepth 1 -mindepth 1 -type d -name "$2-*" | head -n1)
    fi
    echo "$dir"
}

export CFLAGS="-O2 -msimd128"
export CXXFLAGS="-O2 -msimd128"
export PKG_CONFIG_PATH=$PREFIX/lib/pkgconfig
# Only this folder, also when ninja runs cmake again outside emcmake: the host's own
# libraries must never be found. emconfigure and emcmake take it from EM_PKG_CONFIG_PATH.
export PKG_CONFIG_LIBDIR=$PREFIX/lib/pkgconfig
export EM_PKG_CONFIG_PATH=$PREFIX/lib/pkgconfig
JOBS=${KV_WEB_JOBS:-$(nproc)}
CMAKE_COMMON=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX"
    -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" -DBUILD_SHARED_LIBS=OFF
    -DCMAKE_POLICY_DEFAULT_CMP0074=NEW -DCMAKE_INSTALL_LIBDIR=lib)

built() { [[ -f $DEPS/stamp-$1 ]]; }
mark() { touch "$DEPS/stamp-$1"; }
step() { echo "== web: $* ($SECONDS s)"; }

# A CMake library: only its static library target is built (no tools, tests or docs).
#   cmake_lib NAME SOURCE TARGET [cmake options...]
cmake_lib() {
    local name=$1 src=$2 target=$3
    shift 3
    emcmake cmake -S "$src" -B "$DEPS/build-$name" "${CMAKE_COMMON[@]}" "$@" >/dev/null
    cmake --build "$DEPS/build-$name" -j"$JOBS" --target "$target" >/dev/null
}

# An autotools library: configured for wasm32 as a static library, and only its library
# folder made and installed.
#   configure_lib SOURCE FOLDER [configure options...]   (MAKE_ARGS: more for make)
configure_lib() {
    local src=$1 folder=$2
    shift 2
    (cd "$src" && emconfigure ./configure --host=wasm32-unknown-emscripten --prefix="$PREFIX" \
        --disable-shared --enable-static --disable-dependency-tracking "$@" >/dev/null &&
        emmake make -C "$folder" -j"$JOBS" "${MAKE_ARGS[@]}" >/dev/null &&
        emmake make -C "$folder" install "${MAKE_ARGS[@]}" >/dev/null)
}
MAKE_ARGS=()

if ! built zlib; then
    step "zlib"
    src=$(fetch_source zlib zlib)
    (cd "$src" && emconfigure ./configure --static --prefix="$PREFIX" >/dev/null &&
        emmake make -j"$JOBS" libz.a >/dev/null && emmake make install >/dev/null)
    mark zlib
fi

if ! built png; then
    step "libpng"
    src=$(fetch_source libpng1.6 libpng1.6)
    cmake_lib png "$src" png_static -DPNG_SHARED=OFF -DPNG_TESTS=OFF \
        -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DZLIB_ROOT="$PREFIX"
    # Only the static library was built: the install of the rest fails, and does not matter.
    cmake --install "$DEPS/build-png" >/dev/null 2>&1 || true
    test -f "$PREFIX/lib/libpng16.a"
    mark png
fi

if ! built jpeg; then
    step "libjpeg-turbo"
    # The size checks cannot run a wasm32 program at configure time: given here.
    src=$(fetch_source libjpeg-turbo libjpeg-turbo)
    cmake_lib jpeg "$src" jpeg-static -DWITH_SIMD=OFF -DENABLE_SHARED=OFF \
        -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF \
        -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4
    # Only the library is built, so its files are copied rather than installed.
    mkdir -p "$PREFIX/include" "$PREFIX/lib"
    cp "$DEPS/build-jpeg/libjpeg.a" "$PREFIX/lib/"
    cp "$DEPS/build-jpeg/jconfig.h" "$src/jpeglib.h" "$src/jmorecfg.h" "$src/jerror.h" \
        "$PREFIX/include/"
    mark jpeg
fi

if ! built freetype; then
    step "FreeType"
    # With our zlib: its own copy would clash with the one libpng links.
    src=$(fetch_source freetype freetype)
    cmake_lib freetype "$src" freetype -DFT_REQUIRE_ZLIB=ON -DZLIB_ROOT="$PREFIX" \
        -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
        -DFT_DISABLE_BROTLI=ON
    cmake --install "$DEPS/build-freetype" >/dev/null
    mark freetype
fi

if ! built harfbuzz-lean; then
    step "HarfBuzz"
    # Its one-file build, with FreeType and without threads: all the labels need is shaping
    # through a FreeType face, as on the desktop. Its lean and mini configurations leave out
    # what that never reaches (AAT and legacy tables, CFF, colour and bitmap glyphs, drawing,
    # variations, serialising, the name and math tables): the game's font is TrueType with
    # its kerning in GPOS, so every label is set exactly as with the full library.
    src=$(fetch_source harfbuzz harfbuzz)
    mkdir -p "$DEPS/build-harfbuzz" "$PREFIX/include/harfbuzz" "$PREFIX/lib/pkgconfig"
    em++ $CXXFLAGS -std=c++11 -fno-exceptions -fno-rtti -DHAVE_FREETYPE=1 -DHB_NO_MT \
        -DHB_LEAN -DHB_MINI \
        -I"$PREFIX/include/freetype2" -c "$src/src/harfbuzz.cc" \
        -o "$DEPS/build-harfbuzz/harfbuzz.o"
    emar rcs "$PREFIX/lib/libharfbuzz.a" "$DEPS/build-harfbuzz/harfbuzz.o"
    find "$src/src" -maxdepth 1 -name 'hb*.h' ! -name 'hb-*-impl.h' -exec cp {} "$PREFIX/include/harfbuzz/" \;
    version=$(sed -n 's/^#define HB_VERSION_STRING "\(.*\)"/\1/p' "$src/src/hb-version.h")
    cat >"$PREFIX/lib/pkgconfig/harfbuzz.pc" <<PC
prefix=$PREFIX
Name: harfbuzz
Description: text shaping
Version: $version
Requires.private: freetype2
Libs: -L\${prefix}/lib -lharfbuzz
Cflags: -I\${prefix}/include/harfbuzz
PC
    mark harfbuzz-lean
fi

if ! built pixman-sse2; then
    step "pixman"
    src=$(fetch_source pixman pixman)
    # Its SSE2 paths, as on the desktop: emscripten turns their intrinsics into WebAssembly
    # SIMD. Its check asks for the MMX header, which emscripten lacks and those paths do not
    # use, and there is no cpuid to ask in a browser: the page has SIMD, so SSE2 is taken.
    mkdir -p "$DEPS/compat"
    echo "/* empty: pixman's SSE2 paths use no MMX */" >"$DEPS/compat/mmintrin.h"
    if ! grep -q __EMSCRIPTEN__ "$src/pixman/pixman-x86.c"; then
        sed -i 's/^#ifdef HAVE_GETISAX$/#if defined(__EMSCRIPTEN__)\nstatic cpu_features_t\ndetect_cpu_features (void)\n{\n    return X86_MMX | X86_MMX_EXTENSIONS | X86_SSE | X86_SSE2;\n}\n#elif defined(HAVE_GETISAX)/' \
            "$src/pixman/pixman-x86.c"
    fi
    # A folder built before without them is made again from scratch.
    (cd "$src" && make -C pixman clean >/dev/null 2>&1) || true
    CFLAGS="$CFLAGS -I$DEPS/compat" configure_lib "$src" pixman --disable-gtk \
        --disable-libpng --disable-openmp --disable-mmx --enable-sse2 --disable-ssse3 \
        --disable-vmx --disable-arm-simd --disable-arm-neon --disable-arm-iwmmxt \
        --disable-mips-dspr2 --disable-loongson-mmi --disable-timers
    (cd "$src" && emmake make install-pkgconfigDATA >/dev/null)
    mark pixman-sse2
fi

if ! built cairo; then
    step "cairo"
    src=$(fetch_source cairo cairo)
    # Its release predates the wasm32 triplet: automake's newer config.sub knows it. Debian's
    # patches leave the build files newer than the generated ones: they are not made again.
    # The program has one thread, so cairo goes without locks.
    MAKE_ARGS=(ACLOCAL=true AUTOMAKE=true AUTOCONF=true AUTOHEADER=true
        CFLAGS="$CFLAGS -DCAIRO_NO_MUTEX=1")
    cp "$(ls /usr/share/automake-*/config.sub | head -n1)" "$src/build/config.sub"
    ax_cv_c_float_words_bigendian=no configure_lib "$src" src \
        --enable-ft --disable-fc --disable-png \
        --disable-xlib --disable-xlib-xrender --disable-xcb --disable-gl --disable-glesv2 \
        --disable-glesv3 --disable-egl --disable-glx --disable-ps --disable-pdf --disable-svg \
        --disable-script --disable-interpreter --disable-trace --disable-gobject \
        --disable-valgrind --disable-symbol-lookup --disable-full-testing --disable-pthread
    MAKE_ARGS=()
    mark cairo
fi

if ! built pugixml; then
    step "pugixml"
    src=$(fetch_source pugixml pugixml)
    cmake_lib pugixml "$src" pugixml-static
    cmake --install "$DEPS/build-pugixml" >/dev/null
    mark pugixml
fi

# nlohmann's JSON library is headers only: Debian's own headers, copied beside the others
# (the host's include folder would bring the host's C library along).
if ! built json; then
    step "nlohmann-json"
    mkdir -p "$PREFIX/include" "$PREFIX/share/cmake"
    cp -a /usr/include/nlohmann "$PREFIX/include/"
    cp -a /usr/share/cmake/nlohmann_json "$PREFIX/share/cmake/"
    mark json
fi

# --- the game --------------------------------------------------------------------------
step "the game"
emcmake cmake -S . -B build/web-build -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DKV_BUILD_TESTS=OFF -DKV_BUILD_BENCH=OFF -DKV_WITH_SDL=OFF \
    -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" >/dev/null
cmake --build build/web-build -j"$JOBS" --target kidsvet_web

# --- the page: program, resources, the list the page loads them by ---------------------
OUT=$ROOT/build/web
rm -rf "$OUT"
mkdir -p "$OUT"
cp build/web-build/web/kidsvet.js build/web-build/web/kidsvet.wasm "$OUT/"
cp web/index.html web/page.js web/manifest.webmanifest web/about.html "$OUT/"
cp assets/icon/org.kidsvet.KidsVet.svg "$OUT/icon.svg"
cp -a Resources "$OUT/res"
python3 - "$OUT" web/first-screen.list <<'PY'
import fnmatch, hashlib, json, os, sys
out = sys.argv[1]
# The patterns of what the home screen reads: downloaded before it, the rest behind it.
first_patterns, next_patterns = [], []
with open(sys.argv[2]) as f:
    target = first_patterns
    for line in f:
        line = line.strip()
        if line == "next:":
            target = next_patterns
        elif line and not line.startswith("#"):
            target.append(line)
matches = lambda rel, patterns: any(fnmatch.fnmatchcase(rel, p) for p in patterns)
res = os.path.join(out, "res")
first, rest, double = [], [], []
for folder, _, names in sorted(os.walk(res)):
    for name in sorted(names):
        full = os.path.join(folder, name)
        rel = os.path.relpath(full, res)
        entry = [rel, os.path.getsize(full)]
        if rel.split(os.sep)[0].endswith("-2x"):
            double.append(entry)
        elif matches(rel, first_patterns):
            first.append(entry)
        else:
            rest.append(entry)
rest.sort(key=lambda entry: not matches(entry[0], next_patterns))
program = os.path.getsize(os.path.join(out, "kidsvet.wasm")) + os.path.getsize(os.path.join(out, "kidsvet.js"))
with open(os.path.join(out, "files.json"), "w") as f:
    json.dump({"program": program, "first": first, "rest": rest, "double": double}, f)
digest = hashlib.sha256()
for name in ["kidsvet.wasm", "kidsvet.js", "page.js", "index.html", "files.json"]:
    with open(os.path.join(out, name), "rb") as f:
        digest.update(f.read())
size = lambda entries: sum(s for _, s in entries) / 1e6
print(f"web: first screen after {size(first) + program / 1e6:.1f} MB, {size(rest):.1f} MB behind it; "
      f"double resolution {size(double):.1f} MB more on large screens")
with open("web/sw.js") as f:
    sw = f.read().replace("@VERSION@", digest.hexdigest()[:16])
with open(os.path.join(out, "sw.js"), "w") as f:
    f.write(sw)
PY
echo "web: the page is in build/web/"

if ((SERVE)); then
    echo "web: serving the game at http://localhost:$PORT/ (Ctrl-C stops)"
    exec python3 -m http.server "$PORT" --bind 127.0.0.1 --directory "$OUT"
fi
