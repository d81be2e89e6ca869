# `make` builds build/tdwarden and its interpreter bridge
# build/tdwarden-comspec, `make run` starts the menu in this terminal,
# `make test` installs what the tests need, builds and runs every test.
# `make dos` builds build/dos/TDWARDEN.COM, `make dos-run` starts it in a
# DOSBox window with C: on the folder dos-c/.
# `make bench` installs the menus compared with, measures them all and
# writes docs/performance.md.
# The program is a release build (static, stripped); `make BUILD_TYPE=Debug`
# builds it with debug information and no optimisation instead.
# `make install` (PREFIX=/usr/local, DESTDIR honoured), `make uninstall`,
# `make package` (a Debian package in build/package/).
BUILD := build
BUILD_TYPE ?= Release
JOBS := $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
DESTDIR ?=
# What `make` builds and `make install` installs.
PROGRAMS := tdwarden tdwarden-comspec

.PHONY: all run test bench configure clean dos dos-run install uninstall package

all: configure
	cmake --build $(BUILD) --target $(PROGRAMS) -j $(JOBS)

run: all
	./$(BUILD)/tdwarden

# Quiet: a line per test suite and every failure in full; the logs of each
# step are under build/ and named in the summary.
test:
	./scripts/run-tests $(BUILD) $(JOBS)

bench:
	./scripts/install-deps bench
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DTIDEWARDEN_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS) --target bench_tools
	./bench/run $(BUILD)

dos: configure
	cmake --build $(BUILD) --target tdwarden_dos -j $(JOBS)

dos-run: dos
	./scripts/dos-run $(BUILD)/dos/TDWARDEN.COM

configure:
	./scripts/install-deps build
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DTIDEWARDEN_TESTS=$(if $(wildcard /usr/include/vterm.h),ON,OFF)

# Configures only a build folder that has none yet, so that installing
# from a test build keeps its settings.
$(BUILD)/CMakeCache.txt:
	$(MAKE) configure

install: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) --target $(PROGRAMS) -j $(JOBS)
	DESTDIR='$(DESTDIR)' cmake --install $(BUILD) --prefix '$(PREFIX)'

uninstall: $(BUILD)/CMakeCache.txt
	DESTDIR='$(DESTDIR)' ./scripts/uninstall $(BUILD) '$(PREFIX)'

# A build of its own without tests, installed under /usr as Debian's are.
package:
	./scripts/install-deps package
	cmake -S . -B $(BUILD)/package -DTIDEWARDEN_TESTS=OFF \
	  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr
	cmake --build $(BUILD)/package -j $(JOBS)
	cd $(BUILD)/package && cpack -G DEB

clean:
	rm -rf $(BUILD)
