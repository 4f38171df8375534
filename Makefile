# The README's commands. Each installs what is missing first.
BUILD_DIR := build

.PHONY: deps build test sanitize windows windows-test fuzz run release clean

# make fuzz FUZZ_SECONDS=600 runs each fuzz target that long (default 60 s)
# in the fast tree, then replays what it found under AddressSanitizer;
# FUZZ_RUNS=10000000 ends a target sooner after that many inputs.
FUZZ_SECONDS ?= 60

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default

test: build
	@ctest --preset default
	@$(MAKE) --no-print-directory sanitize
	@$(MAKE) --no-print-directory windows-test
	@cd frontend && npm test --silent
	@cd frontend && npm run --silent e2e

# The C++ suite under AddressSanitizer + UndefinedBehaviorSanitizer (with a
# short run of every fuzz target), then the threaded suites under
# ThreadSanitizer. Each tree builds only its tests.
sanitize: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan
	@ctest --preset asan
	@cmake --preset tsan >/dev/null
	@cmake --build --preset tsan
	@ctest --preset tsan

# The Windows launcher build-win/bin/tavrin.exe, cross-built with MinGW-w64.
# The first configure fetches cpp-httplib, googletest and libsodium sources
# into build-win/_deps (scripts/fetch-win-sources.sh).
windows: deps
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows-program

# The Windows tests, cross-built and run under Wine (build-win/wineprefix).
windows-test: deps
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows
	@ctest --preset windows

fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan --target tavrin_fuzz_targets
	@bash fuzz/run_all.sh $(FUZZ_SECONDS)

run: build
	@bash scripts/run.sh

# make release [BRAND=DIR] [UPDATE_KEY=update-signing.key]: dist/ with the
# Windows installer, tavrin.exe, the Debian packages and SHA256SUMS, built
# from one brand folder (brand/default) in build-release/ and
# build-release-win/. Authenticode signing takes SIGN_PFX and its password
# from the environment (scripts/release.sh, README "Releases").
release: deps
	@BRAND='$(BRAND)' UPDATE_SIGNING_KEY='$(or $(UPDATE_KEY),$(UPDATE_SIGNING_KEY))' bash scripts/release.sh

clean:
	rm -rf $(BUILD_DIR) build-asan build-tsan build-fuzz build-win build-release build-release-win dist frontend/dist
