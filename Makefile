# Quorbel: the two commands of the README, plus a few conveniences.
#   make run    installs what is missing, builds, starts the player
#   make test   installs what is missing, builds with ASan/UBSan, runs every test

JOBS ?= $(shell nproc)
BUILD ?= build
TEST_BUILD ?= build-test

.PHONY: run test deps build build-test bench format clean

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
	cd $(TEST_BUILD) && ASAN_OPTIONS=$${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0} \
	  UBSAN_OPTIONS=$${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
	  ctest --output-on-failure -j $(JOBS) --timeout 300

bench: deps
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DQUORBEL_TESTS=OFF >/dev/null
	cmake --build build-bench -j $(JOBS) --target quorbel-bench
	./build-bench/bench/quorbel-bench

format:
	find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(TEST_BUILD) build-bench
