# Entry points. Every target first makes sure the machine has what it needs.
PRESETS := linux-i386 linux-i386-asan win32
JOBS := 2

.PHONY: all setup build demo test bench format docs

all: build

setup:
	@bash scripts/setup

# build-<preset> and test-<preset> (pattern rules, so not declared phony).
build-%: setup
	@cmake --preset $* >/dev/null
	@cmake --build --preset $* -j $(JOBS)

build: $(addprefix build-,$(PRESETS))

test-%: build-%
	@JOBS=$(JOBS) bash scripts/test-presets $*

# All three builds: native, sanitizers, Windows under Wine; one summary line
# for each at the end.
test: build
	@JOBS=$(JOBS) bash scripts/test-presets $(PRESETS)

demo: build
	@bash scripts/demo

# Every picture in docs/: the measured plots and the editor's panels.
docs: build-linux-i386
	@bash scripts/docs

bench: build-linux-i386
	@bash scripts/bench build/linux-i386

format:
	@git ls-files '*.cpp' '*.h' '*.inc' | xargs clang-format -i

# Fuzzers with libFuzzer (clang, ASan + UBSan) in build/fuzz, each run for
# FUZZ_SECONDS seconds (default 60); new corpus entries and crashes go to
# build/fuzz/fuzz-scratch. Not part of `make test`, which replays the
# committed corpora instead.
.PHONY: fuzz
FUZZ_SECONDS ?= 60
fuzz: setup
	@cmake -S . -B build/fuzz -G Ninja -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/linux-i386-clang.cmake \
	  -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build/fuzz -j $(JOBS) --target fuzzers
	@FUZZ_SECONDS=$(FUZZ_SECONDS) bash scripts/fuzz build/fuzz
