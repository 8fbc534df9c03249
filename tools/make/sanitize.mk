# make sanitize: the whole suite under AddressSanitizer with UndefinedBehaviorSanitizer
# (build-asan), and the threaded tests under ThreadSanitizer (build-tsan).
# Any report fails the run.
.PHONY: sanitize sanitize-asan sanitize-tsan

sanitize: sanitize-asan sanitize-tsan

sanitize-asan: deps
	@JOBS=$(JOBS) tools/sanitize/run.sh asan

sanitize-tsan: deps
	@JOBS=$(JOBS) tools/sanitize/run.sh tsan
