# The shared test pictures (BMP Suite and other decoders' references, Windows GDI renderings of
# the metafiles) that the conformance tests compare with. By default the folder beside the
# checkout, when it is there; a folder named but missing is an error; empty leaves the
# conformance tests out.
set(corpus_default "")
if(IS_DIRECTORY "${PROJECT_SOURCE_DIR}/../shared/corpus")
  cmake_path(ABSOLUTE_PATH PROJECT_SOURCE_DIR NORMALIZE OUTPUT_VARIABLE corpus_default)
  cmake_path(APPEND corpus_default .. shared corpus)
  cmake_path(NORMAL_PATH corpus_default)
endif()
set(PICTAVO_CORPUS_DIR "${corpus_default}" CACHE PATH
  "The shared test pictures for the conformance tests; empty: those tests are not registered")
if(PICTAVO_CORPUS_DIR)
  if(NOT IS_DIRECTORY "${PICTAVO_CORPUS_DIR}")
    message(FATAL_ERROR "PICTAVO_CORPUS_DIR is ${PICTAVO_CORPUS_DIR}, which is not a folder; "
      "name the shared test pictures, or set it empty to leave their tests out")
  endif()
  cmake_path(ABSOLUTE_PATH PICTAVO_CORPUS_DIR NORMALIZE)
  message(STATUS "Conformance tests against the shared test pictures in ${PICTAVO_CORPUS_DIR}")
else()
  message(STATUS "PICTAVO_CORPUS_DIR is empty: the conformance tests against the shared test pictures are not registered")
endif()
