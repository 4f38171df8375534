# The README's commands. Each installs what is missing first.
BUILD_DIR := build

.PHONY: deps build test sanitize fuzz run clean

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

fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan --target tavrin_fuzz_targets
	@bash fuzz/run_all.sh $(FUZZ_SECONDS)

run: build
	@bash scripts/run.sh

clean:
	rm -rf $(BUILD_DIR) build-asan build-tsan build-fuzz frontend/dist
