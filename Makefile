# The two set-up commands: `make run` and `make test`. Both install whatever
# Debian 12 packages are missing first, so they work on a fresh machine.

# What building and running the program needs (the tests are configured with
# it, so GoogleTest and MPFR too); the tests' and the browser edition's tools
# come with the targets that use them.
PACKAGES := cmake ninja-build g++ make libgtest-dev libgmock-dev googletest libmpfr-dev \
            qt6-base-dev qt6-svg-dev libgl-dev locales fonts-liberation fonts-dejavu-core \
            desktop-file-utils appstream dpkg-dev file tzdata
WEB_PACKAGES := emscripten librsvg2-bin chromium
TEST_PACKAGES := xvfb xauth dbus at-spi2-core python3 python3-pyatspi xdg-utils shared-mime-info libglib2.0-bin \
                 xfwm4 x11-utils x11-xserver-utils weston qt6-wayland poppler-utils \
                 $(WEB_PACKAGES)
SCREENSHOT_PACKAGES := xvfb xauth x11-utils imagemagick chromium
FUZZ_PACKAGES := clang libclang-rt-14-dev
BENCH_PACKAGES := libbenchmark-dev python3 xvfb xauth
# The sheet benchmark and its Python baseline run under Debian's interpreter,
# whatever python3 comes first in PATH: a figure beside Python names the
# Python it was measured with.
BENCH_PYTHON := /usr/bin/python3
LINT_PACKAGES := clang-tidy clang-format
CROSS_PACKAGES := g++-aarch64-linux-gnu g++-s390x-linux-gnu qemu-user
WASM_PACKAGES := emscripten
# The core and its tests only, with GoogleTest built from Debian's sources
# for the target.
CORE_ONLY := -DRADON_BUILD_APP=OFF -DRADON_GTEST_SOURCE_DIR=/usr/src/googletest
# Debian's emscripten finds its JavaScript tools through NODE_PATH, and its
# generated loader runs under this node only without the built-in fetch.
WASM_ENV := NODE_PATH=/usr/share/nodejs NODE_OPTIONS=--no-experimental-fetch

FUZZ_TARGETS := number_text_in number_text_out configuration_record extended_arithmetic sample_sheet
FUZZ_SECONDS ?= 60
# Our own sources, for clang-tidy (a regular expression) and clang-format.
LINT_SOURCES := '$(CURDIR)/(arithmetic|calculation|files|configuration|sheets|application|cli|tests|bench)/.*\.cpp$$'
FORMAT_FILES = $(shell git ls-files --cached --others --exclude-standard '*.cpp' '*.h')

APT_LOCK_WAIT := -o DPkg::Lock::Timeout=600
SUDO := $(shell [ "$$(id -u)" -eq 0 ] || echo sudo)
# Warnings are errors in CI; a newer compiler on a desk only warns.
WERROR ?= $(if $(CI),ON,OFF)
CMAKE_FLAGS := -G Ninja -DRADON_WERROR=$(WERROR)

.PHONY: all deps build run test test-cross test-wasm web web-run test-web test-sanitize fuzz bench lint screenshot package check-package clean

all: build

# Installs the packages that are missing, after one apt-get update, and the
# German locale the number-text tests switch to. apt-get waits up to ten
# minutes for the package manager's lock, which a fresh desktop's automatic
# updates hold for a while, instead of failing at once.
deps:
	@missing=""; for p in $(PACKAGES) $(EXTRA_PACKAGES); do \
	    dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'ok installed' || missing="$$missing $$p"; \
	done; \
	command -v node >/dev/null || missing="$$missing nodejs"; \
	command -v npm >/dev/null || missing="$$missing npm"; \
	if [ -n "$$missing" ]; then \
	    echo "Installing:$$missing"; \
	    $(SUDO) apt-get $(APT_LOCK_WAIT) update && \
	    DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get $(APT_LOCK_WAIT) install -y --no-install-recommends $$missing; \
	fi
	@locale -a 2>/dev/null | grep -qix 'de_DE.utf8' || $(SUDO) localedef -i de_DE -f UTF-8 de_DE.UTF-8

build/aarch64/build.ninja build/s390x/build.ninja: | deps
	cmake -S . -B $(@D) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release $(CORE_ONLY) \
	    -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchains/$(notdir $(@D))-linux-gnu.cmake

build/wasm/build.ninja: | deps
	$(WASM_ENV) emcmake cmake -S . -B build/wasm $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release $(CORE_ONLY) \
	    -DCMAKE_CROSSCOMPILING_EMULATOR=$$(command -v node)

build/web-cmake/build.ninja: | deps
	$(WASM_ENV) emcmake cmake -S . -B build/web-cmake $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release \
	    -DRADON_BUILD_APP=OFF -DRADON_BUILD_TESTS=OFF -DRADON_BUILD_WEB=ON \
	    -DRADON_WEB_OUTPUT_DIR=$(CURDIR)/build/web

build/%/build.ninja: | deps
	cmake -S . -B build/$* $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=$(if $(filter debug,$*),Debug,Release)

build/sanitize/build.ninja: | deps
	cmake -S . -B build/sanitize $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Debug -DRADON_SANITIZE=ON

build/fuzz/build.ninja: | deps
	cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DRADON_FUZZ=ON -DRADON_BUILD_APP=OFF -DRADON_BUILD_TESTS=OFF

build/bench/build.ninja: | deps
	cmake -S . -B build/bench $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release -DRADON_BENCH=ON -DRADON_BUILD_TESTS=OFF

build/lint/build.ninja: | deps
	cmake -S . -B build/lint $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Debug -DRADON_BENCH=ON

build: deps build/release/build.ninja
	cmake --build build/release

run: build
	./build/release/application/radon-in-water

# The whole suite, in Debug and in Release: the floating-point checks must hold
# whatever the optimiser does.
test: EXTRA_PACKAGES = $(TEST_PACKAGES)
test: deps build/debug/build.ninja build/release/build.ninja
	cmake --build build/debug
	cmake --build build/release
	cd build/debug && ctest --output-on-failure
	cd build/release && ctest --output-on-failure
	$(MAKE) --no-print-directory test-web

# The core's whole test suite on arm64 and on big-endian s390x: Debian's
# cross compilers, static executables, run through qemu-user.
test-cross: EXTRA_PACKAGES = $(CROSS_PACKAGES)
test-cross: deps build/aarch64/build.ninja build/s390x/build.ninja
	cmake --build build/aarch64
	cmake --build build/s390x
	cd build/aarch64 && ctest --output-on-failure
	cd build/s390x && ctest --output-on-failure

# The core and its tests in WebAssembly with Debian's emscripten, under node.
test-wasm: EXTRA_PACKAGES = $(WASM_PACKAGES)
test-wasm: deps build/wasm/build.ninja
	$(WASM_ENV) cmake --build build/wasm
	cd build/wasm && $(WASM_ENV) ctest --output-on-failure

# The browser edition, in build/web: a folder any static web server serves.
web: EXTRA_PACKAGES = $(WEB_PACKAGES)
web: deps build/web-cmake/build.ninja
	$(WASM_ENV) cmake --build build/web-cmake

web-run: web
	node web/serve.mjs build/web 8080

# The local server's own test, then the page in a real browser: Debian's
# chromium driven by Playwright (from npm, pinned by the lock file; it never
# downloads a browser of its own).
# The page's results and reports are held against the release build's
# radon-in-water-cli, which is built first.
test-web: EXTRA_PACKAGES = $(WEB_PACKAGES)
test-web: web build/release/build.ninja
	cmake --build build/release --target radon-in-water-cli
	node --test tests/web/serve_test.mjs
	cd tests/web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error
	cd tests/web && RADON_WEB_DIR=$(CURDIR)/build/web RADON_CLI=$(CURDIR)/build/release/cli/radon-in-water-cli \
	    npx playwright test

# A Debian package of the release build, and a check that it installs,
# starts and removes again on this machine.
package: build
	cd build/release && cpack -G DEB

check-package: EXTRA_PACKAGES = lintian
check-package: package
	./tools/check-package.sh build/release org.radoninwater.Calculator

# The whole suite, GUI tests included, under AddressSanitizer and
# UndefinedBehaviorSanitizer; any finding stops the test that made it.
test-sanitize: EXTRA_PACKAGES = $(TEST_PACKAGES)
test-sanitize: deps build/sanitize/build.ninja
	cmake --build build/sanitize
	cd build/sanitize && ctest --output-on-failure

# Each fuzzer for FUZZ_SECONDS, starting from the checked-in seeds; what it
# finds on the way stays in build/fuzz/corpus, not in the repository.
fuzz: EXTRA_PACKAGES = $(FUZZ_PACKAGES)
fuzz: deps build/fuzz/build.ninja
	cmake --build build/fuzz
	@for target in $(FUZZ_TARGETS); do \
	    mkdir -p build/fuzz/corpus/$$target && cp tests/fuzz/corpus/$$target/* build/fuzz/corpus/$$target/ && \
	    echo "fuzzing $$target for $(FUZZ_SECONDS) s" && \
	    build/fuzz/tests/fuzz/$${target}_fuzzer -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	        build/fuzz/corpus/$$target || exit 1; \
	done

# Benchmarks, never part of the tests. REPORT_BASELINE_CLI=path measures
# another build's report beside this one's (an earlier commit's, say).
bench: EXTRA_PACKAGES = $(BENCH_PACKAGES)
bench: deps build/bench/build.ninja
	cmake --build build/bench
	build/bench/bench/number_text_bench
	build/bench/bench/startup_bench build/bench/bench/startup_probe_app build/bench/bench/startup_probe_baseline 21
	xvfb-run -a build/bench/bench/startup_bench build/bench/bench/startup_probe_app build/bench/bench/startup_probe_baseline 21 xcb
	build/bench/bench/sheet_window_bench 1000000
	$(BENCH_PYTHON) bench/sheet_bench.py build/bench/cli/radon-in-water-cli build/bench 5 build/bench/bench/sheet_anchor
	$(BENCH_PYTHON) bench/sheet_cliffs.py build/bench/cli/radon-in-water-cli build/bench 5
	$(BENCH_PYTHON) bench/sheet_cliffs.py build/bench/cli/radon-in-water-cli build/bench 3 --rows 1000000 --jobs-wall 4
	$(MAKE) --no-print-directory web
	cd tests/web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error
	node bench/web_bench.mjs build/web 15
	node bench/samples_bench.mjs build/web build/bench/cli/radon-in-water-cli 5
	node bench/report_bench.mjs build/bench/cli/radon-in-water-cli 3 $(REPORT_BASELINE_CLI)

lint: EXTRA_PACKAGES = $(LINT_PACKAGES) $(BENCH_PACKAGES)
lint: deps build/lint/build.ninja
	cmake --build build/lint
	run-clang-tidy -p build/lint -quiet -extra-arg=-Wno-unknown-warning-option $(LINT_SOURCES)
	clang-format --dry-run --Werror $(FORMAT_FILES)

screenshot: EXTRA_PACKAGES = $(SCREENSHOT_PACKAGES)
screenshot: deps build
	./tools/screenshot.sh build/release/application/radon-in-water docs/screenshot.png
	./tools/screenshot.sh build/release/application/radon-in-water docs/sheet-window.png \
	    "Radon in Water Sample Sheets" --sheets $(CURDIR)/tests/data/sheets/libreoffice-en.csv
	./tools/report_picture.sh $(CURDIR)/build/release/cli/radon-in-water-cli docs/sheet-report.png

clean:
	rm -rf build
