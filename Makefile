# Quorbel: the two commands of the README, plus a few conveniences.
#   make run    installs what is missing, builds, starts the player
#   make test   installs what is missing, builds with ASan/UBSan, checks the layering,
#               runs every test (and, when clang is there, each fuzz target for a few
#               seconds)
#   make fuzz   builds the fuzz targets with clang, runs each for FUZZ_TIME s and
#               prints the line coverage each reached in the files it targets
#   make tsan   builds the tests with ThreadSanitizer and runs the thread tests

JOBS ?= $(shell nproc)
BUILD ?= build
TEST_BUILD ?= build-test
FUZZ_BUILD ?= build-fuzz
FUZZ_TIME ?= 60
FUZZ_SMOKE_TIME ?= 5
TSAN_BUILD ?= build-tsan
# The thread, message-window and playback tests: binary=gtest filter.
TSAN_RUNS ?= tests-platform=* \
  tests-input=InputQueueTest.*:InputThread.*:MessageWindow.*:HandOff*.* \
  tests-media=*

.PHONY: run test deps build build-test bench format clean fuzz fuzz-smoke tsan

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DQUORBEL_TESTS=OFF >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target quorbel quorbel-trigger

run: build
	@bash scripts/run.sh $(BUILD)/quorbel $(ARGS)

build-test: deps
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQUORBEL_SANITIZE=ON -DQUORBEL_BENCH=ON >/dev/null
	cmake --build $(TEST_BUILD) -j $(JOBS)

test: build-test
	bash scripts/check_layers.sh $(TEST_BUILD) $(JOBS)
	cd $(TEST_BUILD) && ASAN_OPTIONS=$${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0} \
	  UBSAN_OPTIONS=$${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
	  ctest --output-on-failure -j $(JOBS) --timeout 300
	@if command -v clang++ >/dev/null 2>&1; then $(MAKE) --no-print-directory fuzz-smoke; \
	  else echo "clang++ not found: fuzz targets not run"; fi

fuzz: deps
	bash scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_TIME) $(JOBS) -close_fd_mask=2 $(FUZZ_ARGS)
	bash scripts/fuzz-coverage.sh $(FUZZ_BUILD)-coverage $(FUZZ_BUILD)/corpus $(JOBS)

fuzz-smoke:
	bash scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SMOKE_TIME) $(JOBS) -close_fd_mask=2

# The thread, message-window and playback tests under ThreadSanitizer; a
# report makes the run fail (TSan's exit code 66).
tsan: deps
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQUORBEL_TSAN=ON -DQUORBEL_BENCH=OFF >/dev/null
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(foreach r,$(TSAN_RUNS),$(firstword $(subst =, ,$(r))))
	@set -f; cd $(TSAN_BUILD)/tests && for run in $(TSAN_RUNS); do \
	  t=$${run%%=*}; filter=$${run#*=}; echo "== $$t $$filter"; \
	  TSAN_OPTIONS="suppressions=$(CURDIR)/tests/tsan.supp halt_on_error=0 exitcode=66 $(TSAN_OPTIONS)" \
	  QUORBEL_STRESS_CYCLES=1000 QUORBEL_TEST_VLC_ARGS=--avcodec-threads=1 \
	  ./$$t --gtest_brief=1 --gtest_filter="$$filter" || exit 1; \
	done

bench: deps
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DQUORBEL_TESTS=OFF >/dev/null
	cmake --build build-bench -j $(JOBS) --target quorbel-bench
	./build-bench/bench/quorbel-bench

format:
	find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(TEST_BUILD) build-bench $(FUZZ_BUILD) $(FUZZ_BUILD)-coverage build-tsan
