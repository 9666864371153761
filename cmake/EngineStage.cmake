# larchway_engine_stage(NAME SOURCES file...)
#
# One folder of the engine as a static library, larchway_NAME. Its headers are included as
# "engine/NAME/File.h", and only by targets that link it: the library's include folder holds a
# link to this one folder, so a front end that includes a header of a stage it does not link
# fails to compile.
function(larchway_engine_stage name)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "SOURCES")
    add_library(larchway_${name} STATIC ${ARG_SOURCES})
    set(root "${PROJECT_BINARY_DIR}/stage-include/${name}")
    file(MAKE_DIRECTORY "${root}/engine")
    file(REMOVE "${root}/engine/${name}")
    file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}" "${root}/engine/${name}" SYMBOLIC)
    target_include_directories(larchway_${name} PUBLIC "${root}")
    target_link_libraries(larchway_${name} PUBLIC larchway_common)
endfunction()
