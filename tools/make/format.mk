# make format: lays out the C++ sources by .clang-format.
# make format-check: fails when a source is not laid out so (CI runs it).
FORMAT_FILES = git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' \
               'bench/*.cpp' 'fuzz/*.cpp' 'fuzz/*.h' 'tools/artwork/*.cpp'

.PHONY: format format-check

format:
	@tools/deps.sh --only clang-format
	@$(FORMAT_FILES) | xargs clang-format -i

format-check:
	@tools/deps.sh --only clang-format
	@$(FORMAT_FILES) | xargs clang-format --dry-run --Werror
