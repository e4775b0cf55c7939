# Wraps the CMake build: make deps | run | test | test-sanitize | fuzz | install | package |
# check-package | bench | clean
BUILD ?= build
PREFIX ?= /usr/local
DESTDIR ?=
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

# The build tool's "Entering directory" lines say nothing here.
MAKEFLAGS += --no-print-directory

# Debian packages the build, the tests, the fuzz targets (Clang and its libFuzzer) and
# `make package` need.
DEPS := cmake g++ make pkg-config libgtest-dev libgmock-dev googletest libvterm-dev \
        regina-rexx libregina3-dev dash bash diffutils groff-base dpkg-dev clang libclang-rt-dev \
        vim

# `make fuzz` runs each fuzz target for FUZZ_SECONDS, built with Clang in $(BUILD)-fuzz.
FUZZ_SECONDS ?= 60
FUZZ_BUILD = $(BUILD)-fuzz

.PHONY: deps configure build run test test-sanitize fuzz install package check-package bench clean

deps:
	@missing=""; \
	for p in $(DEPS); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y $$missing; \
	  else \
	    echo "Missing packages. Run as root:"; \
	    echo "  apt-get update && apt-get install -y$$missing"; exit 1; \
	  fi; \
	fi

# A configured build directory is configured again only for new CMAKE_FLAGS; the build itself
# notices a changed CMakeLists.txt.
configure: deps
	@if [ ! -f $(BUILD)/CMakeCache.txt ] || [ -n "$(CMAKE_FLAGS)" ]; then \
	  cmake -S . -B $(BUILD) $(CMAKE_FLAGS); \
	fi

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Only the two programs, then the shell with the cmd.exe built beside it first on PATH.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target programs
	@PATH="$(abspath $(BUILD)):$$PATH" $(BUILD)/vosku

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The tests built with the sanitizers, then a short run of every fuzz target where Clang is.
test-sanitize:
	$(MAKE) test BUILD=$(BUILD)-sanitize CMAKE_FLAGS="$(CMAKE_FLAGS) -DVOSKU_SANITIZE=ON"
	@if command -v clang++ >/dev/null 2>&1; then \
	  $(MAKE) fuzz FUZZ_SECONDS=3; \
	else \
	  echo "clang++ not found: the fuzz targets are not run"; \
	fi

# The fuzz targets of fuzz/ (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer), each run
# for FUZZ_SECONDS; a finding fails (fuzz/run says where its input and log are).
fuzz: deps
	@if [ ! -f $(FUZZ_BUILD)/CMakeCache.txt ]; then \
	  CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DVOSKU_FUZZ=ON; \
	fi
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	fuzz/run $(FUZZ_BUILD) $(FUZZ_SECONDS)

# `make install DESTDIR=/tmp/stage PREFIX=/usr` stages an installation for a package.
install: configure
	cmake --build $(BUILD) -j $(JOBS) --target programs man_pages
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package of the programs and their manual pages, in $(BUILD); check-package installs
# it into an empty directory tree and runs the shell from there.
package: configure
	cmake --build $(BUILD) -j $(JOBS) --target programs man_pages
	cd $(BUILD) && cpack -G DEB

check-package:
	BUILD=$(BUILD) .ci/check-package

# What the benchmarks need besides the build.
BENCH_DEPS := hyperfine python3 valgrind

# Every benchmark, the new build against the baseline commit of bench/BASELINE (built in a git
# worktree under $(BUILD)); BENCH_BASELINE=none measures the new build alone.
BENCH_BASELINE ?=
bench: build
	@$(MAKE) deps DEPS="$(BENCH_DEPS)"
	@if [ "$(BENCH_BASELINE)" = none ]; then \
	  bench/run $(BUILD); \
	else \
	  bench/run $(BUILD) "$$(bench/baseline $(BUILD))"; \
	fi

clean:
	rm -rf $(BUILD) $(BUILD)-sanitize $(BUILD)-fuzz
