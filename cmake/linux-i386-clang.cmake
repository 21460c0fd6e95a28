# Native 32-bit x86 build with clang for the libFuzzer fuzzers: everything
# is instrumented for coverage and checked by ASan and UBSan; only the
# fuzzers link the fuzzing engine. The sanitizer runtime is shared, so that
# the module libraries the fuzzers load use the fuzzer's runtime.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

execute_process(COMMAND clang++ -m32 -print-file-name=libclang_rt.asan-i386.so
                OUTPUT_VARIABLE asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(sanitizer_dir "${asan_runtime}" DIRECTORY)

set(sanitize "-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -shared-libsan")
set(CMAKE_C_FLAGS_INIT "-m32 -fsanitize=fuzzer-no-link ${sanitize} -fno-omit-frame-pointer -g")
set(CMAKE_CXX_FLAGS_INIT "-m32 -fsanitize=fuzzer-no-link ${sanitize} -fno-omit-frame-pointer -g")
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "-m32 ${sanitize} -Wl,-rpath,${sanitizer_dir}")
endforeach()

set(SE_LIBFUZZER ON CACHE BOOL "Link the fuzzers with libFuzzer" FORCE)
