# Each folder's sources are picked up by name, so that adding a file needs no edit here.
function(pictavo_sources out dir)
  file(GLOB found CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# One GoogleTest executable per test folder: every *_test.cpp in it, with the entry point MAIN
# from tests/support (a GUI application for drawing, or the class library's application).
# The folder's *_corpus_test.cpp compare with the shared test pictures: they go into an executable
# of their own, NAME_corpus, labelled "corpus", built only when PICTAVO_CORPUS_DIR names the
# pictures; they read the folder from the PICTAVO_CORPUS_DIR definition.
function(pictavo_test_folder name)
  cmake_parse_arguments(T "" "MAIN" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  file(GLOB headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  set(corpus_srcs ${srcs})
  list(FILTER srcs EXCLUDE REGEX "_corpus_test\\.cpp$")
  list(FILTER corpus_srcs INCLUDE REGEX "_corpus_test\\.cpp$")
  pictavo_test_executable(${name} MAIN ${T_MAIN} LIBS ${T_LIBS} SOURCES ${srcs} ${headers})
  if(corpus_srcs AND PICTAVO_CORPUS_DIR)
    pictavo_test_executable(${name}_corpus MAIN ${T_MAIN} LIBS ${T_LIBS} LABEL corpus
      SOURCES ${corpus_srcs} ${headers})
    target_compile_definitions(${name}_corpus PRIVATE PICTAVO_CORPUS_DIR="${PICTAVO_CORPUS_DIR}")
  endif()
endfunction()

function(pictavo_test_executable name)
  cmake_parse_arguments(T "" "MAIN;LABEL" "LIBS;SOURCES" ${ARGN})
  set(cpps ${T_SOURCES})
  list(FILTER cpps INCLUDE REGEX "\\.cpp$")
  if(NOT cpps)
    return()
  endif()
  # QtTest simulates the user's mouse and keys.
  find_package(Qt6 REQUIRED COMPONENTS Test)
  add_executable(${name} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/${T_MAIN})
  target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    PICTAVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    PICTAVO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set(labels "")
  if(T_LABEL)
    set(labels LABELS ${T_LABEL})
  endif()
  gtest_discover_tests(${name}
    PROPERTIES ${labels} ENVIRONMENT QT_QPA_PLATFORM=offscreen
    DISCOVERY_TIMEOUT 60)
endfunction()
