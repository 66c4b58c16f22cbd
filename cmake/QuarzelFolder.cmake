# quarzel_folder(<folder> SOURCES <files>... [DEPS <targets>...] [PRIVATE_DEPS <targets>...])
#
# One core folder = one static library quarzel_<folder> built from the listed sources. Its
# headers are reached as "<folder>/x.hpp" through an include root holding this folder alone, so
# a folder sees only its own headers and those of the targets it links: including a header of a
# folder above it fails to compile.
function(quarzel_folder folder)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  set(target quarzel_${folder})
  set(dir ${PROJECT_SOURCE_DIR}/${folder})

  # Every source file of the folder must be listed (a file left out would silently not be built).
  file(GLOB present RELATIVE ${dir} ${dir}/*.cpp)
  foreach(f ${present})
    if(NOT f IN_LIST ARG_SOURCES)
      message(FATAL_ERROR "${folder}/${f} is not listed in ${folder}/CMakeLists.txt")
    endif()
  endforeach()

  list(TRANSFORM ARG_SOURCES PREPEND ${dir}/)
  add_library(${target} STATIC ${ARG_SOURCES})
  add_library(Quarzel::${folder} ALIAS ${target})

  set(root ${PROJECT_BINARY_DIR}/include-roots/${folder})
  file(MAKE_DIRECTORY ${root})
  if(NOT EXISTS ${root}/${folder})
    file(CREATE_LINK ${dir} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${root}> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS} quarzel_warnings)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON EXPORT_NAME ${folder})
  target_compile_features(${target} PUBLIC cxx_std_20)

  install(TARGETS ${target} EXPORT QuarzelTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(DIRECTORY ${dir}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${folder} FILES_MATCHING PATTERN "*.hpp")
endfunction()
