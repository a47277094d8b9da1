# Quorbel: the two commands of the README, plus a few conveniences.
#   make run    installs what is missing, builds, starts the player
#   make test   installs what is missing, builds with ASan/UBSan, checks the layering,
#               runs every test (and, when clang is there, each fuzz target for a few
#               seconds)
#   make fuzz   builds the fuzz targets with clang, runs each for FUZZ_TIME s and
#               prints the line coverage each reached in the files it targets
#   make tsan   builds the tests with ThreadSanitizer and runs the thread tests
#   make install     builds and installs under PREFIX (default /usr/local), into
#                    DESTDIR when set; make uninstall removes what it installed
#   make deb         builds build-deb/packages/quorbel_<version>_<arch>.deb and
#                    checks it with lintian
#   make screenshots makes docs/pages/*.png from the real program under Xvfb

JOBS ?= $(shell nproc)
BUILD ?= build
TEST_BUILD ?= build-test
FUZZ_BUILD ?= build-fuzz
FUZZ_TIME ?= 60
FUZZ_SMOKE_TIME ?= 5
TSAN_BUILD ?= build-tsan
DEB_BUILD ?= build-deb
PREFIX ?= /usr/local
DESTDIR ?=
# The thread, message-window and playback tests: binary=gtest filter.
TSAN_RUNS ?= tests-platform=* \
  tests-input=InputQueueTest.*:InputThread.*:MessageWindow.*:HandOff*.* \
  tests-media=*

.PHONY: run test deps build build-test bench format clean fuzz fuzz-smoke tsan install uninstall \
  deb screenshots

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DQUORBEL_TESTS=OFF >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target quorbel quorbel-trigger

run: build
	@bash scripts/run.sh $(BUILD)/quorbel $(ARGS)

# The prefix is configured, not only given at install time: the user unit
# names the installed program.
install: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DQUORBEL_TESTS=OFF \
	  -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target quorbel quorbel-trigger quorbel-dist-files
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD)

# Removes the files of the last install from $(BUILD) (its manifest names
# them without DESTDIR, so give the same DESTDIR again), then the player's
# own share folder.
uninstall:
	@test -f $(BUILD)/install_manifest.txt || \
	  { echo "$(BUILD)/install_manifest.txt not found: nothing was installed from $(BUILD)"; exit 1; }
	sed 's|^|$(DESTDIR)|' $(BUILD)/install_manifest.txt | xargs -r -d '\n' rm -f --
	@if [ -d "$(DESTDIR)$(PREFIX)/share/quorbel" ]; then \
	  find "$(DESTDIR)$(PREFIX)/share/quorbel" -depth -type d -empty -delete; fi
	@rm -f $(BUILD)/install_manifest.txt

deb:
	@bash scripts/install-deps.sh deb
	cmake -S . -B $(DEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DQUORBEL_TESTS=OFF -DQUORBEL_BENCH=OFF \
	  -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
	cmake --build $(DEB_BUILD) -j $(JOBS)
	cd $(DEB_BUILD) && cpack -G DEB
	lintian --fail-on error $(DEB_BUILD)/packages/quorbel_*.deb

screenshots: build
	bash scripts/screenshots.sh $(BUILD)/quorbel docs/pages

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
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target quorbel $(foreach r,$(TSAN_RUNS),$(firstword $(subst =, ,$(r))))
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
	rm -rf $(BUILD) $(TEST_BUILD) build-bench $(FUZZ_BUILD) $(FUZZ_BUILD)-coverage build-tsan \
	  $(DEB_BUILD)
