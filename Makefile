# Set-up, build and run on a fresh Debian 12 machine. CI runs `make test` as root.
DEB_PACKAGES := build-essential cmake ninja-build pkg-config git python3 \
  libfmt-dev nlohmann-json3-dev libsqlite3-dev libcurl4-openssl-dev libssl-dev \
  libstb-dev libcli11-dev libcpp-httplib-dev libgtest-dev libgmock-dev libbenchmark-dev libtcmalloc-minimal4 \
  chromium clang libclang-rt-14-dev
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
JOBS ?= $(shell nproc)
DATA ?=
ARGS ?=
# Seconds each fuzz harness runs (`make fuzz`); trials of the crash harness (`make crash`).
FUZZ_SECONDS ?= 20
TRIALS ?= 50

.PHONY: setup build run autoplay test test-release test-asan test-tsan fuzz crash bench content clean

setup:
	@missing=$$(for p in $(DEB_PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "installing: $$missing"; \
	  $(SUDO) apt-get update -q && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -q --no-install-recommends $$missing; \
	fi
	@# Node.js and npm from Debian unless the machine already has them (from Debian or elsewhere).
	@missing=$$(command -v node >/dev/null || echo nodejs; command -v npm >/dev/null || echo npm); \
	if [ -n "$$missing" ]; then \
	  echo "installing: $$missing"; \
	  $(SUDO) apt-get update -q && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -q --no-install-recommends $$missing; \
	fi
	@# The page's packages (three.js, playwright-core) exactly as the lockfile pins them.
	@if ! cmp -s web/package-lock.json web/node_modules/.installed-lock.json; then \
	  (cd web && npm ci --no-audit --no-fund) && cp web/package-lock.json web/node_modules/.installed-lock.json; \
	fi

build: setup
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

# A fresh data folder (a fresh install) unless DATA names one.
# The game in a browser: open the address it prints.
run: build
	@data="$(DATA)"; [ -n "$$data" ] || data=$$(mktemp -d); \
	echo "data folder: $$data"; ./build/release/app/game --data "$$data" serve $(ARGS)

# The whole game played headless by the autoplay player.
autoplay: build
	@data="$(DATA)"; [ -n "$$data" ] || data=$$(mktemp -d); \
	echo "data folder: $$data"; ./build/release/app/game --data "$$data" autoplay $(ARGS)

test-release: build
	ctest --preset release -j $(JOBS)

test-asan: setup
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --preset asan -j $(JOBS)

# Several sessions on threads of one process, under ThreadSanitizer (only that test is built).
test-tsan: setup
	cmake --preset tsan
	cmake --build --preset tsan -j $(JOBS)
	TSAN_OPTIONS="halt_on_error=1 suppressions=$(CURDIR)/tools/tsan.supp" ctest --preset tsan

# Every libFuzzer harness for FUZZ_SECONDS on its committed corpus (clang; only what they need is built).
fuzz: setup
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	sh fuzz/run.sh build/fuzz $(FUZZ_SECONDS)

# The game and `game prefs set` killed at random moments, TRIALS times; the store must hold.
crash: build
	python3 tools/crash/crash_harness.py build/release/app/game --trials $(TRIALS)

test: test-release test-asan test-tsan fuzz crash

# Regenerates every generated file under assets/ (tools/content/); commit the result.
content:
	python3 tools/content/make_content.py

bench: build
	./build/release/bench/benchmarks

clean:
	rm -rf build
