# The sanitizer build's CPU library: a copy of the static Unicorn library
# whose allocations go to the C library (cmake/cpu_library_alloc.c says why),
# linked into every host program of that build in place of the shared one.
#
# tam_sanitized_cpu_library(TARGET) links TARGET with it, or (with a
# message) with the shared library when the static one is not there: the
# run is then only slower. As a script it writes the copy:
#   cmake -DIN=libunicorn.a -DOUT=copy.a -DSYMS=cpu_library_alloc.syms -P sanitized_cpu_library.cmake

if(CMAKE_SCRIPT_MODE_FILE)
  execute_process(COMMAND objcopy --redefine-syms=${SYMS} ${IN} ${OUT} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "objcopy could not copy ${IN}")
  endif()
  # Every call that hands out memory the library frees must be in SYMS: one
  # left to the sanitizer's allocator would be freed by the C library.
  execute_process(COMMAND nm -u ${OUT} OUTPUT_VARIABLE undefined ERROR_QUIET)
  string(REGEX MATCHALL
         "[ \n](malloc|calloc|realloc|reallocarray|free|cfree|memalign|aligned_alloc|posix_memalign|valloc|pvalloc|strdup|strndup|__strdup|wcsdup|asprintf|vasprintf|__asprintf_chk|__vasprintf_chk|getline|getdelim|realpath|canonicalize_file_name|open_memstream|tempnam|get_current_dir_name)\n"
         left "${undefined}")
  if(left)
    list(REMOVE_DUPLICATES left)
    file(REMOVE ${OUT})
    message(FATAL_ERROR "the CPU library also allocates with:${left}; add them to ${SYMS}")
  endif()
  return()
endif()

function(tam_sanitized_cpu_library target)
  find_library(TAM_UNICORN_STATIC NAMES libunicorn.a HINTS ${UNICORN_LIBRARY_DIRS})
  if(NOT TAM_UNICORN_STATIC)
    message(STATUS "libunicorn.a not found: the sanitizer build links the shared CPU library (slower)")
    target_link_libraries(${target} PUBLIC ${UNICORN_LINK_LIBRARIES})
    return()
  endif()
  set(copy ${CMAKE_BINARY_DIR}/cpu/libunicorn_sanitized.a)
  set(syms ${CMAKE_SOURCE_DIR}/cmake/cpu_library_alloc.syms)
  add_custom_command(
    OUTPUT ${copy}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/cpu
    COMMAND ${CMAKE_COMMAND} -DIN=${TAM_UNICORN_STATIC} -DOUT=${copy} -DSYMS=${syms}
            -P ${CMAKE_SOURCE_DIR}/cmake/sanitized_cpu_library.cmake
    DEPENDS ${TAM_UNICORN_STATIC} ${syms} ${CMAKE_SOURCE_DIR}/cmake/sanitized_cpu_library.cmake
    COMMENT "Copying the CPU library for the sanitizer build"
    VERBATIM)
  add_custom_target(tam_cpu_library_copy DEPENDS ${copy})
  add_dependencies(${target} tam_cpu_library_copy)
  # The allocator itself is not instrumented: it only hands blocks on.
  add_library(tam_cpu_library_alloc STATIC ${CMAKE_SOURCE_DIR}/cmake/cpu_library_alloc.c)
  target_compile_options(tam_cpu_library_alloc PRIVATE -fno-sanitize=all)
  find_package(Threads REQUIRED)
  # The copy first, its allocator after it, then what the static library
  # needs of the system.
  target_link_libraries(${target} PUBLIC ${copy} tam_cpu_library_alloc Threads::Threads m)
endfunction()
