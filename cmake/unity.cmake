# Unity batches that include their sources by relative path. CMake's own
# unity sources include them by absolute path, which then stands in the
# objects (__FILE__) and keeps a clone at another path from hitting the
# compiler cache.
#
# A batch ends after a source whose name hashes to 2 of 16 values (or at 16
# sources), so a new source joins or splits one batch and leaves the others as
# they were: a name clash can come only from the new file's own batch.

# Sources compiled on their own: their file-local names clash with a
# neighbour's. Paths relative to the checkout.
set(SV_UNITY_ALONE
  src/dialogs/linedialog.cpp
  src/dialogs/textattdialog.cpp
  src/documents/recordformat_read.cpp
  src/documents/savescore.cpp
  src/documents/tablib.cpp
  src/documents/templates.cpp
  src/interchange/abcimport.cpp
  src/interchange/abcreader.cpp
  src/interchange/scanconvert.cpp
  src/layout/barnumbers.cpp
  src/layout/barqueries.cpp
  src/layout/bartools.cpp
  src/layout/compression.cpp
  src/layout/inkcolumns.cpp
  src/layout/reflowsupport.cpp
  src/layout/systemops.cpp
  src/layout/systemwizard.cpp
  src/model/extents.cpp
  src/model/notelinks.cpp
  src/model/notequeries.cpp
  src/model/stems.cpp
  src/operations/curves.cpp
  src/operations/queries.cpp
  src/platform/midiin.cpp
  src/platform/mixer.cpp
  src/platform/sequencer.cpp
  src/platform/sound.cpp
  src/playback/ui/overlays.cpp
  src/render/draw_objects.cpp
  src/render/draw_stems.cpp
  src/render/draw_ties.cpp
  src/window/attributeedits_signs.cpp
  src/window/commands_notes.cpp
  src/window/commands_objects.cpp
  src/window/commands_score.cpp
  src/window/commands_stave.cpp
  src/window/commands_system.cpp
  src/window/commands_text.cpp
  src/window/commands_textobjects.cpp
  src/window/commands_tools.cpp
  src/window/mdichild_redraw.cpp
  tests/documents/test_readwrite.cpp
  tests/documents/test_recordformat_svdoc.cpp
  tests/documents/test_roundtrip.cpp
  tests/documents/test_savescore.cpp
  tests/documents/test_scramble.cpp
  tests/documents/test_stavetools_svdoc.cpp
  tests/documents/test_svdoc.cpp
  tests/documents/test_svdoc_merge.cpp
  tests/interchange/test_abcpages.cpp
  tests/interchange/test_partextraction.cpp
  tests/interchange/test_svabc.cpp
  tests/playback/test_svdoc_transpose.cpp
)

function(sv_unity_flush target folder)
  list(LENGTH batch n)
  if(n GREATER 1)
    list(GET batch 0 first)
    file(RELATIVE_PATH stem ${CMAKE_SOURCE_DIR} ${first})
    string(REGEX REPLACE "[/.]" "_" stem "${stem}")
    set(content "")
    foreach(path ${batch})
      file(RELATIVE_PATH rel ${folder} ${path})
      string(APPEND content "#include \"${rel}\"\n")
    endforeach()
    set(unit ${folder}/${stem}.cpp)
    file(CONFIGURE OUTPUT ${unit} CONTENT "${content}" @ONLY)
    set_source_files_properties(${batch} PROPERTIES HEADER_FILE_ONLY ON)
    set_source_files_properties(${unit} PROPERTIES SKIP_AUTOGEN ON GENERATED ON)
    target_sources(${target} PRIVATE ${unit})
  endif()
  set(batch "" PARENT_SCOPE)
endfunction()

# sv_unity(target ...): compiles the targets' C++ sources in batches. Call in
# the folder that made the targets, after every target that shares a source.
function(sv_unity)
  if(NOT SV_UNITY)
    return()
  endif()
  set(shared "")
  if(TARGET pellory)
    get_target_property(pellory_sources pellory SOURCES)
    foreach(source ${pellory_sources})
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_SOURCE_DIR})
      list(APPEND shared ${path})
    endforeach()
  endif()
  foreach(target ${ARGN})
    get_target_property(sources ${target} SOURCES)
    get_target_property(sourcedir ${target} SOURCE_DIR)
    get_target_property(bindir ${target} BINARY_DIR)
    set(folder ${bindir}/${target}_unity)
    set(batch "")
    foreach(source ${sources})
      if(NOT source MATCHES "\\.cpp$")
        continue()
      endif()
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${sourcedir})
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${path})
      get_source_file_property(defs ${path} COMPILE_DEFINITIONS)
      get_source_file_property(skip ${path} SKIP_UNITY_BUILD_INCLUSION)
      if(defs OR skip OR rel IN_LIST SV_UNITY_ALONE OR path IN_LIST shared)
        continue()
      endif()
      list(APPEND batch ${path})
      get_filename_component(name ${path} NAME)
      string(MD5 hash ${name})
      string(SUBSTRING ${hash} 0 1 digit)
      list(LENGTH batch n)
      if(digit MATCHES "[01]" OR n GREATER_EQUAL 16)
        sv_unity_flush(${target} ${folder})
      endif()
    endforeach()
    sv_unity_flush(${target} ${folder})
  endforeach()
endfunction()
