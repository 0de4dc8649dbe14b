# The two set-up commands: `make run` and `make test`.
BUILD      ?= build
BUILD_ASAN ?= build-asan
CMAKE_GEN  := -G Ninja
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local

.PHONY: run test test-asan setup build build-asan bench fuzz clean install uninstall package

setup:
	@scripts/setup

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: setup $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "No display: use 'xvfb-run make run'."; exit 1; fi
	$(BUILD)/src/app/kelvra $(ARGS)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# Installs the built programs, help pages, desktop entry, icons, metainfo and
# manual page under PREFIX (DESTDIR is honoured).
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

uninstall:
	@if [ -f $(BUILD)/install_manifest.txt ]; then \
	  xargs -d '\n' rm -f -- < $(BUILD)/install_manifest.txt; \
	else echo "Nothing installed from $(BUILD)."; fi

# A Debian package of the same install tree (prefix /usr) in $(BUILD)/.
package: build
	cd $(BUILD) && cpack -G DEB

# Core tests (no windows) under AddressSanitizer and UndefinedBehaviorSanitizer.
$(BUILD_ASAN)/build.ninja:
	cmake -S . -B $(BUILD_ASAN) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug \
	  -DKELVRA_WITH_UI=OFF -DKELVRA_SANITIZE=ON

test-asan: setup $(BUILD_ASAN)/build.ninja
	cmake --build $(BUILD_ASAN) -j $(JOBS)
	cd $(BUILD_ASAN) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

bench:
	@scripts/setup --bench
	cmake -S . -B build-bench $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DKELVRA_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	bench/run-peers build-bench
	bench/run-peers-jpeg build-bench
	bench/run-peers-pngtiff build-bench
	bench/run-peers-open build-bench
	bench/run-peers-edit build-bench
	bench/run-peers-filters build-bench
	bench/run-peers-lab build-bench
	bench/run-peers-fast build-bench
	bench/run-peers-autofix build-bench
	bench/run-peers-resize build-bench
	bench/run-peers-listing build-bench
	bench/run-peers-exif build-bench
	bench/run-peers-colour build-bench
	bench/run-peers-thumbs build-bench

fuzz:
	@scripts/setup --fuzz
	CXX=clang++ cmake -S . -B build-fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVRA_WITH_UI=OFF -DKELVRA_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS)

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) build-bench build-fuzz
