# Wraps the CMake build: make deps | run | test | test-sanitize | fuzz | install | package |
# check-package | bench | clean. Each target installs the Debian packages it needs first.
BUILD ?= build
PREFIX ?= /usr/local
DESTDIR ?=
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

# The build tool's "Entering directory" lines say nothing here.
MAKEFLAGS += --no-print-directory

# Debian packages each target needs: building the programs (make run, install), the tests and
# the real programs they drive (make test), the package and its check (make package), and Clang
# with its libFuzzer (make fuzz, and make test-sanitize for its short fuzz run). `make deps`
# installs them all; each target installs only its own.
DEPS_BUILD := cmake g++ make pkg-config ninja-build libregina3-dev
DEPS_TEST := $(DEPS_BUILD) libgtest-dev libgmock-dev googletest libvterm-dev regina-rexx dash \
             bash diffutils groff-base git openssh-client rsync vim
DEPS_PACKAGE := $(DEPS_BUILD) groff-base dpkg-dev lintian git
DEPS_FUZZ := $(DEPS_BUILD) clang libclang-rt-dev
DEPS ?= $(sort $(DEPS_TEST) $(DEPS_PACKAGE) $(DEPS_FUZZ))

# Installs the packages named in $(1) that are missing (one dpkg-query for all of them), with
# apt-get as root; otherwise prints the apt-get line to run.
define install_packages
	@installed=" $$(dpkg-query -W -f='$${db:Status-Abbrev} $${Package}\n' $(1) 2>/dev/null | \
	  awk '/^ii/ { printf "%s ", $$2 }')"; \
	missing=""; \
	for p in $(1); do \
	  case "$$installed" in *" $$p "*) ;; *) missing="$$missing $$p" ;; esac; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y $$missing; \
	  else \
	    echo "Missing packages. Run as root:"; \
	    echo "  apt-get update && apt-get install -y$$missing"; exit 1; \
	  fi; \
	fi
endef

# `make fuzz` runs each fuzz target for FUZZ_SECONDS, built with Clang in $(BUILD)-fuzz.
FUZZ_SECONDS ?= 60
FUZZ_BUILD = $(BUILD)-fuzz

# A new build directory uses Ninja when it is there: an unchanged tree is checked in a few
# milliseconds. An existing one keeps the generator it was made with.
GENERATOR = $(if $(shell command -v ninja 2>/dev/null),-G Ninja,)

.PHONY: deps deps-build deps-test deps-package deps-fuzz configure configure-tests build run \
        test test-sanitize fuzz install package check-package bench clean

deps:
	$(call install_packages,$(DEPS))
deps-build:
	$(call install_packages,$(DEPS_BUILD))
deps-test:
	$(call install_packages,$(DEPS_TEST))
deps-package:
	$(call install_packages,$(DEPS_PACKAGE))
deps-fuzz:
	$(call install_packages,$(DEPS_FUZZ))

# A configured build directory is configured again only for new CMAKE_FLAGS; the build itself
# notices a changed CMakeLists.txt.
# The test suite is configured when GoogleTest is there: a build directory made by `make run`
# before the test packages were installed is configured again by `make test`.
configure: deps-build
	@if [ ! -f $(BUILD)/CMakeCache.txt ] || [ -n "$(CMAKE_FLAGS)" ]; then \
	  cmake -S . -B $(BUILD) $(if $(wildcard $(BUILD)/CMakeCache.txt),,$(GENERATOR)) $(CMAKE_FLAGS); \
	fi

configure-tests: deps-test configure
	@[ -f $(BUILD)/tests/CTestTestfile.cmake ] || cmake -S . -B $(BUILD)

build: configure-tests
	cmake --build $(BUILD) -j $(JOBS)

# Only the two programs, then the shell with the cmd.exe built beside it first on PATH.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target programs
	@PATH="$(abspath $(BUILD)):$$PATH" $(BUILD)/vosku

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The tests built with the sanitizers, then a short run of every fuzz target where Clang is.
test-sanitize: deps-fuzz
	$(MAKE) test BUILD=$(BUILD)-sanitize CMAKE_FLAGS="$(CMAKE_FLAGS) -DVOSKU_SANITIZE=ON"
	@if command -v clang++ >/dev/null 2>&1; then \
	  $(MAKE) fuzz FUZZ_SECONDS=3; \
	else \
	  echo "clang++ not found: the fuzz targets are not run"; \
	fi

# The fuzz targets of fuzz/ (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer), each run
# for FUZZ_SECONDS; a finding fails (fuzz/run says where its input and log are).
fuzz: deps-fuzz
	@if [ ! -f $(FUZZ_BUILD)/CMakeCache.txt ]; then \
	  CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DVOSKU_FUZZ=ON; \
	fi
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	fuzz/run $(FUZZ_BUILD) $(FUZZ_SECONDS)

# `make install DESTDIR=/tmp/stage PREFIX=/usr` stages an installation for a package.
install: configure
	cmake --build $(BUILD) -j $(JOBS) --target programs man_pages
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package of the programs and their manual pages, in $(BUILD), versioned
# 1.62+git<date>.<commit> and dated by the last commit (SOURCE_DATE_EPOCH), so that two builds
# of one commit are the same; lintian checks it. check-package installs it into an empty
# directory tree and runs the shell from there.
package: deps-package configure
	cmake --build $(BUILD) -j $(JOBS) --target programs man_pages
	rm -f $(BUILD)/vosku_*.deb
	cd $(BUILD) && cpack -G DEB >/dev/null
	@deb="$$(packaging/finish-deb $(BUILD)/vosku_*.deb $(CURDIR))" && \
	  lintian --fail-on error,warning "$$deb" && echo "package: $$deb"

check-package:
	BUILD=$(BUILD) .ci/check-package

# What the benchmarks need besides the build.
BENCH_DEPS := hyperfine python3 valgrind

# Every benchmark, the new build against the baseline commit of bench/BASELINE (built in a git
# worktree under $(BUILD)); BENCH_BASELINE=none measures the new build alone.
BENCH_BASELINE ?=
bench: build
	$(call install_packages,$(BENCH_DEPS))
	@if [ "$(BENCH_BASELINE)" = none ]; then \
	  bench/run $(BUILD); \
	else \
	  bench/run $(BUILD) "$$(bench/baseline $(BUILD))"; \
	fi

clean:
	rm -rf $(BUILD) $(BUILD)-sanitize $(BUILD)-fuzz
