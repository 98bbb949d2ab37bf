# One source file that compiles several GoogleTest files as one: their
# common headers (GoogleTest's, the standard ones, the test machine's) are
# then parsed, instantiated and compiled once for all of them, which is most
# of the work. The file includes every header its files include, then each
# file in a namespace of its own (their file-local names would clash) and
# between diagnostic push and pop (a file's pragmas stay its own).
#
# tam_write_batch(OUT FILES...) writes it. As a script:
#   cmake -DOUT=batch.cpp "-DFILES=a.cpp|b.cpp" -P batch_source.cmake
#
# tam_batch_sources(VAR NAME COUNT FILES...) sets VAR to COUNT such files
# (fewer for fewer files, more for over 16 a batch; COUNT 0: the files
# themselves), written at build time into the current binary
# folder as NAME-<n>.cpp, each again whenever one of its files changes.

function(tam_write_batch out)
  set(head "// Written by cmake/batch_source.cmake: these files, compiled as one.\n")
  set(body "")
  set(seen "")
  set(n 0)
  foreach(src ${ARGN})
    get_filename_component(srcdir "${src}" DIRECTORY)
    file(STRINGS "${src}" includes REGEX "^#include ")
    foreach(line ${includes})
      # A header named relative to the file's folder is named by its path.
      if(line MATCHES "^#include \"([^\"]+)\"")
        set(name "${CMAKE_MATCH_1}")
        if(EXISTS "${srcdir}/${name}")
          set(line "#include \"${srcdir}/${name}\"")
        endif()
      endif()
      list(FIND seen "${line}" found)
      if(found EQUAL -1)
        list(APPEND seen "${line}")
        string(APPEND head "${line}\n")
      endif()
    endforeach()
    math(EXPR n "${n} + 1")
    string(APPEND body "#pragma GCC diagnostic push\nnamespace batch_file_${n} {\n"
           "#include \"${src}\"  // NOLINT(bugprone-suspicious-include)\n"
           "}  // namespace batch_file_${n}\n#pragma GCC diagnostic pop\n")
  endforeach()
  file(WRITE "${out}" "${head}${body}")
endfunction()

set(TAM_BATCH_SOURCE_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")

# tam_batch_count(VAR N WANTED): how many batches N files make when WANTED
# are asked for: at least enough for at most 16 files a batch, so that one
# compiler's memory stays under 2 GB, and never more than there are files.
function(tam_batch_count var n wanted)
  math(EXPR batches "(${n} + 15) / 16")
  if(wanted GREATER batches)
    set(batches ${wanted})
  endif()
  if(n LESS batches)
    set(batches ${n})
  endif()
  set(${var} ${batches} PARENT_SCOPE)
endfunction()

function(tam_batch_sources var name count)
  set(files ${ARGN})
  list(LENGTH files n)
  tam_batch_count(batches ${n} ${count})
  if(count LESS 1 OR batches LESS 1)
    set(${var} ${files} PARENT_SCOPE)
    return()
  endif()
  math(EXPR per "(${n} + ${batches} - 1) / ${batches}")
  math(EXPR last "${n} - 1")
  set(out "")
  set(members "")
  foreach(i RANGE 0 ${last})
    list(GET files ${i} src)
    list(APPEND members "${src}")
    list(LENGTH members m)
    if(m EQUAL per OR i EQUAL last)
      list(LENGTH out b)
      set(batch "${CMAKE_CURRENT_BINARY_DIR}/${name}-${b}.cpp")
      string(REPLACE ";" "|" arg "${members}")
      add_custom_command(OUTPUT "${batch}"
        COMMAND ${CMAKE_COMMAND} "-DOUT=${batch}" "-DFILES=${arg}" -P "${TAM_BATCH_SOURCE_SCRIPT}"
        DEPENDS ${members} "${TAM_BATCH_SOURCE_SCRIPT}"
        COMMENT "Batching ${name}-${b}.cpp" VERBATIM)
      # GCC takes the included files for headers and would warn of their
      # file-local types as a header's.
      set_source_files_properties("${batch}" PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
      list(APPEND out "${batch}")
      set(members "")
    endif()
  endforeach()
  set(${var} ${out} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE AND DEFINED OUT)
  string(REPLACE "|" ";" files "${FILES}")
  tam_write_batch("${OUT}" ${files})
endif()
