# Fuzzing: the libFuzzer targets fuzz/*_fuzz.cpp, built with clang under
# AddressSanitizer and UndefinedBehaviorSanitizer in build/fuzz.
#
#   make fuzz-smoke   every target for FUZZ_SMOKE_SECONDS (30), in parallel,
#                     from a fresh copy of its starting corpus
#   make fuzz         every target for FUZZ_SECONDS (300), in parallel, on a
#                     working corpus in build/fuzz/corpus that grows from run
#                     to run
#
# Both first replay fuzz/regressions/<target>/* (inputs that once found a
# fault) and fail when a target finds anything: a crash, a sanitizer report,
# a broken check, a leak or an input that runs longer than FUZZ_TIMEOUT
# seconds. The input that found it is written to build/fuzz/artifacts/<target>/
# and can be replayed with  build/fuzz/<target> <file>. New corpus inputs are
# only ever written under build/, never into fuzz/corpus.
# FUZZ_FLAGS passes further libFuzzer options to every target.

FUZZ_PACKAGES      := clang libclang-rt-dev
FUZZ_BUILD         := build/fuzz
FUZZ_TARGETS       := $(sort $(patsubst fuzz/%.cpp,%,$(wildcard fuzz/*_fuzz.cpp)))
FUZZ_SECONDS       ?= 300
FUZZ_SMOKE_SECONDS ?= 30
FUZZ_TIMEOUT       ?= 10
FUZZ_FLAGS         ?=

.PHONY: packages-fuzz fuzz-build fuzz-replay fuzz fuzz-smoke

packages-fuzz: packages-build
	@scripts/ensure-packages.sh $(FUZZ_PACKAGES)

$(FUZZ_BUILD)/build.ninja: | packages-fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DKESTRANE_FUZZ=ON -DKESTRANE_SANITIZE=ON -DKESTRANE_TESTS=OFF

fuzz-build: packages-fuzz $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers

# Runs each target once on every file of fuzz/regressions/<target>/.
fuzz-replay: fuzz-build
	@set -u; failed=""; \
	for t in $(FUZZ_TARGETS); do \
	  dir=fuzz/regressions/$$t; \
	  [ -d $$dir ] && [ -n "$$(ls -A $$dir)" ] || continue; \
	  mkdir -p $(FUZZ_BUILD)/artifacts/$$t $(FUZZ_BUILD)/logs; \
	  if $(FUZZ_BUILD)/$$t -artifact_prefix=$(FUZZ_BUILD)/artifacts/$$t/ $$dir/* \
	       > $(FUZZ_BUILD)/logs/$$t.replay.log 2>&1; then \
	    echo "$$t: $$(ls -A $$dir | wc -l) regression inputs replayed clean"; \
	  else \
	    echo "$$t: a regression input fails again:"; tail -n 30 $(FUZZ_BUILD)/logs/$$t.replay.log; \
	    failed="$$failed $$t"; \
	  fi; \
	done; \
	[ -z "$$failed" ] || { echo "Regression inputs fail in:$$failed"; exit 1; }

# $(call run-fuzzers,SECONDS,WORKING CORPUS ROOT): runs every target at once,
# each on its working corpus (refilled from fuzz/corpus/<target>), and fails
# if any of them finds something.
define run-fuzzers
	@set -u; mkdir -p $(FUZZ_BUILD)/logs; jobs=""; \
	for t in $(FUZZ_TARGETS); do \
	  work=$(2)/$$t; mkdir -p $$work $(FUZZ_BUILD)/artifacts/$$t; \
	  cp fuzz/corpus/$$t/* $$work/; \
	  case $$t in record_sheet_fuzz) len=-max_len=267;; compiled_sheet_fuzz) len=-max_len=800;; write_behind_fuzz) len=-max_len=784;; *) len=;; esac; \
	  $(FUZZ_BUILD)/$$t -max_total_time=$(1) -timeout=$(FUZZ_TIMEOUT) -print_final_stats=1 $$len \
	    -artifact_prefix=$(FUZZ_BUILD)/artifacts/$$t/ $(FUZZ_FLAGS) $$work \
	    > $(FUZZ_BUILD)/logs/$$t.log 2>&1 & \
	  jobs="$$jobs $$!:$$t"; \
	done; \
	echo "Fuzzing $(FUZZ_TARGETS) for $(1) s each; logs in $(FUZZ_BUILD)/logs"; \
	failed=""; \
	for job in $$jobs; do \
	  t=$${job#*:}; log=$(FUZZ_BUILD)/logs/$$t.log; \
	  if wait $${job%%:*}; then \
	    runs=$$(sed -n 's/^stat::number_of_executed_units: *//p' $$log); \
	    echo "$$t: clean, $$runs runs, corpus $$(ls $(2)/$$t | wc -l) inputs"; \
	  else \
	    echo "$$t: FOUND A FAULT (input in $(FUZZ_BUILD)/artifacts/$$t/):"; tail -n 40 $$log; \
	    failed="$$failed $$t"; \
	  fi; \
	done; \
	[ -z "$$failed" ] || { echo "Fuzzing found faults in:$$failed"; exit 1; }
endef

fuzz-smoke: fuzz-build fuzz-replay
	@rm -rf $(FUZZ_BUILD)/smoke-corpus
	$(call run-fuzzers,$(FUZZ_SMOKE_SECONDS),$(FUZZ_BUILD)/smoke-corpus)

fuzz: fuzz-build fuzz-replay
	$(call run-fuzzers,$(FUZZ_SECONDS),$(FUZZ_BUILD)/corpus)
