# Each folder's sources are picked up by name, so that adding a file needs no edit here.
function(pictavo_sources out dir)
  file(GLOB found CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# One GoogleTest executable per test folder: every *_test.cpp in it, with the entry point MAIN
# from tests/support (a GUI application for drawing, or the class library's application).
function(pictavo_test_folder name)
  cmake_parse_arguments(T "" "MAIN" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  if(NOT srcs)
    return()
  endif()
  # QtTest simulates the user's mouse and keys.
  find_package(Qt6 REQUIRED COMPONENTS Test)
  add_executable(${name} ${srcs} ${PROJECT_SOURCE_DIR}/tests/support/${T_MAIN})
  target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    PICTAVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    PICTAVO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PICTAVO_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    DISCOVERY_TIMEOUT 60)
endfunction()
