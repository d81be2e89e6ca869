# `make` builds build/tdwarden and its interpreter bridge
# build/tdwarden-comspec, `make run` starts the menu in this terminal,
# `make test` installs what the tests need, builds and runs every test.
# `make dos` builds build/dos/TDWARDEN.COM, `make dos-run` starts it in a
# DOSBox window with C: on the folder dos-c/.
# `make bench` installs the menus compared with, measures them all and
# writes docs/performance.md.
# The program is a release build (static, stripped); `make BUILD_TYPE=Debug`
# builds it with debug information and no optimisation instead.
BUILD := build
BUILD_TYPE ?= Release
JOBS := $(shell nproc 2>/dev/null || echo 2)

.PHONY: all run test bench configure clean dos dos-run

all: configure
	cmake --build $(BUILD) --target tdwarden tdwarden-comspec -j $(JOBS)

run: all
	./$(BUILD)/tdwarden

test:
	./scripts/install-deps test
	cmake -S . -B $(BUILD) -DTIDEWARDEN_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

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

clean:
	rm -rf $(BUILD)
