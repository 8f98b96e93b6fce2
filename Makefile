# Two commands do everything on a fresh Debian machine: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
# Sanitizer and fuzzing builds keep folders of their own.
ASAN_DIR ?= build-asan
TSAN_DIR ?= build-tsan
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
SOAK_MINUTES ?= 10
SOAK_SANITIZE_MINUTES ?= 3
# Whole online races for online-soak, and the threads that run them side by side.
ONLINE_SOAK_RACES ?= 200
ONLINE_SOAK_THREADS ?= 4
# Where `make install` puts the game (the program in PREFIX/bin, its data in PREFIX/share).
PREFIX ?= /usr/local

.PHONY: deps build run test bench clean sanitize tsan fuzz soak soak-sanitize install package \
	package-test contact-sheet online-soak

deps:
	@bash scripts/install-deps.sh

# A compiler cache, where the machine has one, shares compiled objects between build folders
# and checkouts (paths under the checkout are hashed relative to it).
CCACHE := $(shell command -v ccache 2> /dev/null)
export CCACHE_BASEDIR ?= $(CURDIR)
CACHE_OPTION := $(if $(CCACHE),-DCMAKE_CXX_COMPILER_LAUNCHER=$(CCACHE))

build: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release $(CACHE_OPTION)
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	cd $(BUILD_DIR) && ./rallora

test: build
	bash scripts/run-tests.sh $(BUILD_DIR)

# The twenty course pictures side by side, a row per cup, each named under it.
contact-sheet: build
	$(BUILD_DIR)/rallora-assetgen $(BUILD_DIR) --only sheets --course-sheet $(BUILD_DIR)/contact_sheet.png

# The game installed under PREFIX (DESTDIR=... stages it elsewhere, as packagers do).
install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# The Debian package, rallora_VERSION-1_ARCH.deb in the build folder.
package: build
	rm -f $(BUILD_DIR)/rallora_*.deb
	cd $(BUILD_DIR) && cpack -G DEB

# Builds the package, installs it, plays it from the PATH and removes it again (as root).
package-test: package
	bash scripts/package-test.sh $(BUILD_DIR)

# Class-wide textures need an OpenGL context even in the benchmarks, hence the virtual display,
# large enough for a window of scale 8 (the game fits a larger window to the screen).
bench: build
	cd $(BUILD_DIR) && xvfb-run -a -s "-screen 0 2560x1920x24" ./rallora_bench

# The whole suite under AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	JOBS=$(JOBS) bash scripts/sanitize.sh address $(ASAN_DIR)

# The tests of the game's threads (scripts/sanitizers/tsan-tests.txt) under ThreadSanitizer.
tsan: deps
	JOBS=$(JOBS) bash scripts/sanitize.sh thread $(TSAN_DIR)

# Every fuzz target for FUZZ_SECONDS seconds (FUZZ_TARGETS="settings tune" picks some).
fuzz: deps
	JOBS=$(JOBS) bash scripts/fuzz.sh $(FUZZ_SECONDS) $(FUZZ_DIR) $(FUZZ_TARGETS)

# The real game under random keys for SOAK_MINUTES minutes.
soak: build
	bash scripts/soak.sh $(SOAK_MINUTES) $(BUILD_DIR)

# The same on the sanitizer build, for SOAK_SANITIZE_MINUTES minutes.
soak-sanitize: deps
	JOBS=$(JOBS) bash scripts/sanitize.sh address $(ASAN_DIR) --build-only
	bash -c 'source scripts/sanitizers/environment.sh && keep_gl_driver_loaded && bash scripts/soak.sh $(SOAK_SANITIZE_MINUTES) $(ASAN_DIR)'

# ONLINE_SOAK_RACES whole online races (every circuit, 2 to 8 players with computer drivers
# filling the field, 150 ms +/- 30 ms round trip, 5 % loss), server and bots in one process on
# the network simulator: one line per race, a summary, and a failure for any race whose clients
# did not all end with the server's race.
online-soak: build
	cd $(BUILD_DIR) && ./rallora-onlinesoak $(ONLINE_SOAK_RACES) $(ONLINE_SOAK_THREADS)

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(TSAN_DIR) $(FUZZ_DIR)
