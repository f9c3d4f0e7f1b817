# The two set-up commands: `make run` and `make test`. Both install whatever
# Debian 12 packages are missing first, so they work on a fresh machine.

PACKAGES := cmake ninja-build g++ make libgtest-dev libgmock-dev googletest \
            qt6-base-dev libgl-dev locales fonts-liberation fonts-dejavu-core \
            desktop-file-utils appstream dpkg-dev file
SCREENSHOT_PACKAGES := xvfb xauth x11-utils imagemagick

SUDO := $(shell [ "$$(id -u)" -eq 0 ] || echo sudo)
# Warnings are errors in CI; a newer compiler on a desk only warns.
WERROR ?= $(if $(CI),ON,OFF)
CMAKE_FLAGS := -G Ninja -DRADON_WERROR=$(WERROR)

.PHONY: all deps build run test screenshot package check-package clean

all: build

# Installs the packages that are missing, after one apt-get update, and the
# German locale the number-text tests switch to.
deps:
	@missing=""; for p in $(PACKAGES) $(EXTRA_PACKAGES); do \
	    dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	    echo "Installing:$$missing"; \
	    $(SUDO) apt-get update && \
	    DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y --no-install-recommends $$missing; \
	fi
	@locale -a 2>/dev/null | grep -qix 'de_DE.utf8' || $(SUDO) localedef -i de_DE -f UTF-8 de_DE.UTF-8

build/%/build.ninja: | deps
	cmake -S . -B build/$* $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=$(if $(filter debug,$*),Debug,Release)

build: deps build/release/build.ninja
	cmake --build build/release

run: build
	./build/release/application/radon-in-water

# The whole suite, in Debug and in Release: the floating-point checks must hold
# whatever the optimiser does.
test: deps build/debug/build.ninja build/release/build.ninja
	cmake --build build/debug
	cmake --build build/release
	cd build/debug && ctest --output-on-failure
	cd build/release && ctest --output-on-failure

# A Debian package of the release build, and a check that it installs,
# starts and removes again on this machine.
package: build
	cd build/release && cpack -G DEB

check-package: package
	./tools/check-package.sh build/release org.radoninwater.Calculator

screenshot: EXTRA_PACKAGES = $(SCREENSHOT_PACKAGES)
screenshot: deps build
	./tools/screenshot.sh build/release/application/radon-in-water docs/screenshot.png

clean:
	rm -rf build
