# One static library per layer folder, built from every source the folder holds, so adding a
# unit needs no edit here.
function(kv_layer_library target)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  if(sources)
    file(GLOB all CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
         ${CMAKE_CURRENT_SOURCE_DIR}/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    add_library(${target} STATIC ${all})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_LIBS})
  else()
    # A layer with no units yet still takes part in the link chain.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_LIBS})
  endif()
endfunction()

# One test executable per tst_*.cpp in the calling folder. Every test gets its own Firebird lock
# folder (embedded access needs one) and runs on the offscreen platform, with Qt's runtime folder
# in the build tree (without XDG_RUNTIME_DIR Qt makes one in /tmp and leaves it there). With PCH
# the folder's tests share one precompiled header: Qt Test defines the folder's paths for each
# test, so tests of different folders cannot share one.
function(kv_test_folder)
  cmake_parse_arguments(ARG "" "SUPPORT" "LIBS;PCH" ${ARGN})
  if(NOT ARG_SUPPORT)
    set(ARG_SUPPORT kv_testsupport)
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  set(pch_owner "")
  foreach(src ${tests})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${ARG_SUPPORT} Qt6::Test)
    if(ARG_PCH AND pch_owner)
      target_precompile_headers(${name} REUSE_FROM ${pch_owner})
    elseif(ARG_PCH)
      target_precompile_headers(${name} PRIVATE ${ARG_PCH})
      set(pch_owner ${name})
    endif()
    # A test includes its own .moc, so the generated moc unit is empty: loading the precompiled
    # header would be its whole cost.
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
                                PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    set(lock ${CMAKE_BINARY_DIR}/fblock/${name})
    file(MAKE_DIRECTORY ${lock})
    add_test(NAME ${name} COMMAND ${name})
    set(environment QT_QPA_PLATFORM=offscreen FIREBIRD_LOCK=${lock} XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/runtime
                    KV_SOURCE_DIR=${PROJECT_SOURCE_DIR} KV_BINARY_DIR=${CMAKE_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 300)
  endforeach()
endfunction()

# The embedded Firebird engine's threads now and then crash LeakSanitizer's stop-the-world pass
# at exit ("Tracer caught signal 11"): tests that load the engine run without leak detection;
# AddressSanitizer and UndefinedBehaviorSanitizer stay on.
function(kv_tests_without_leak_check)
  foreach(test ${ARGN})
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  endforeach()
endfunction()
