# The two commands a newcomer needs: `make run` and `make test`; `make demo` shows a
# registration, `make install` and `make package` install it.

BUILD      ?= build
ASAN_BUILD ?= build-asan
CORE_BUILD ?= build-core
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
# Many tests wait on real time (a modem's guard, an X server, a service's idle limit) and use
# no processor meanwhile, so ctest runs twice as many as there are cores.
TEST_JOBS  ?= $(shell echo $$(( $(JOBS) * 2 )))
CMAKE_ARGS ?=

.PHONY: all deps configure build run run-us test test-core test-asan test-fuzz fuzz fuzz-build bench soak format format-check clean demo install package

all: build

deps:
	@bash scripts/install-deps

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

$(ASAN_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DBREVANT_SANITIZE=ON -DBREVANT_BENCH=OFF $(CMAKE_ARGS)

# The fuzz targets: clang's libFuzzer, with the address and undefined-behaviour sanitizers.
$(FUZZ_BUILD)/CMakeCache.txt: | deps
	CC=clang-14 CXX=clang++-14 cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBREVANT_FUZZ=ON -DBREVANT_BENCH=OFF $(CMAKE_ARGS)

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: configure
	cmake --build $(BUILD) -j $(JOBS) --target brevant
	$(BUILD)/src/app/brevant

run-us: configure
	cmake --build $(BUILD) -j $(JOBS) --target brevant-us
	$(BUILD)/src/app/brevant-us

# A registration over TLS with the simulated server, with private settings under the build
# tree; headless when there is no display. LINE=modem registers by modem instead; SERVICE=1
# registers with brevant-service and prints the row it stored.
demo: configure
	cmake --build $(BUILD) -j $(JOBS) --target brevant brevant-line brevant-demo-walk brevant-service
	LINE=$(LINE) SERVICE=$(SERVICE) bash scripts/demo $(BUILD)

# Installs under PREFIX (default /usr/local), stripped as the package is; DESTDIR works as usual.
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX) --strip

# The Debian packages, in $(BUILD)/package/: the wizard's, and the registration service's.
package: build
	cd $(BUILD) && cpack -G DEB -B $(CURDIR)/$(BUILD)/package
	cd $(BUILD) && cpack --config CPackServiceConfig.cmake -B $(CURDIR)/$(BUILD)/package

# The format first, every test, then every test again under the address, leak and
# undefined-behaviour sanitizers, then each fuzz target for 20 seconds.
test: format-check build test-asan test-fuzz
	cd $(BUILD) && ctest --output-on-failure -j $(TEST_JOBS)

test-asan: deps $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(TEST_JOBS)

# The display-free core alone, configured without Qt's user-interface modules.
test-core: deps
	cmake -S . -B $(CORE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DBREVANT_CORE_ONLY=ON -DBREVANT_BENCH=OFF $(CMAKE_ARGS)
	cmake --build $(CORE_BUILD) -j $(JOBS)
	cd $(CORE_BUILD) && ctest --output-on-failure -j $(TEST_JOBS)

FORMAT_DIRS  = src tests tools bench fuzz
FORMAT_FILES = $(shell find $(wildcard $(FORMAT_DIRS)) -name '*.cpp' -o -name '*.h' 2>/dev/null)

format:
	clang-format-14 -i $(FORMAT_FILES)

format-check: deps
	clang-format-14 --dry-run -Werror $(FORMAT_FILES)

fuzz-build: deps $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_all

# Each fuzz target for FUZZ_SECONDS; any finding fails.
fuzz: fuzz-build
	bash scripts/run-fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS)

test-fuzz: fuzz-build
	bash scripts/run-fuzz $(FUZZ_BUILD) 20

# Every benchmark against its baseline, one table of their goals; fails when one is missed.
BENCHES = brevant_bench scheduler_bench brevant_line_bench brevant_session_bench \
	brevant_startup_bench brevant_page_bench brevant_service_bench brevant_internet_bench
bench: configure
	cmake --build $(BUILD) -j $(JOBS) --target $(BENCHES)
	bash scripts/run-bench $(BUILD) $(BENCHES)

# The long fault runs of the registration service, each printing its counts: 100 kills under
# load on SQLite and on PostgreSQL, ten-second database outages and a full disk, a larger
# connection flood. `make test` runs the short versions of the same tests.
soak: configure
	cmake --build $(BUILD) -j $(JOBS) --target service_tests brevant-service
	BREVANT_SOAK=1 $(BUILD)/tests/service/service_tests --gtest_filter='*Fault*'

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(CORE_BUILD) $(FUZZ_BUILD)
