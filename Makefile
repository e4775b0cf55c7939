# Wraps the CMake build: make deps | run | test | test-sanitize | install PREFIX=...
BUILD ?= build
PREFIX ?= /usr/local
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

# Debian packages the build and the tests need.
DEPS := cmake g++ make pkg-config libgtest-dev libgmock-dev googletest libvterm-dev \
        regina-rexx libregina3-dev dash bash diffutils

.PHONY: deps build run test test-sanitize install bench clean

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

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	PATH="$(abspath $(BUILD)):$$PATH" $(BUILD)/vosku

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-sanitize:
	$(MAKE) test BUILD=$(BUILD)-sanitize CMAKE_FLAGS="$(CMAKE_FLAGS) -DVOSKU_SANITIZE=ON"

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# What the benchmarks need besides the build.
BENCH_DEPS := hyperfine python3

bench: build
	@$(MAKE) --no-print-directory deps DEPS="$(BENCH_DEPS)"
	bench/run $(BUILD)

clean:
	rm -rf $(BUILD) $(BUILD)-sanitize
