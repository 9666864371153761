# One interface target that every Larchway target links: language level, warnings, sanitizers.
add_library(larchway_common INTERFACE)
target_compile_features(larchway_common INTERFACE cxx_std_17)
# Standard C++17 without GNU extensions, also for targets that do not link larchway_common.
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
option(LARCHWAY_WERROR "Treat compiler warnings in Larchway's own code as errors" OFF)
target_compile_options(larchway_common INTERFACE
    -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion
    -Wshadow -Wold-style-cast -Wnon-virtual-dtor -Wformat=2
    $<$<BOOL:${LARCHWAY_WERROR}>:-Werror>)
# The version texts, generated from the project's version for every layer.
configure_file("${PROJECT_SOURCE_DIR}/res/Version.h.in"
    "${PROJECT_BINARY_DIR}/include/Version.h" @ONLY)
target_include_directories(larchway_common INTERFACE "${PROJECT_BINARY_DIR}/include")

if(LARCHWAY_SANITIZE)
    target_compile_options(larchway_common INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(larchway_common INTERFACE -fsanitize=address,undefined)
endif()
if(LARCHWAY_SANITIZE_THREAD)
    if(LARCHWAY_SANITIZE)
        message(FATAL_ERROR "ThreadSanitizer cannot run together with AddressSanitizer")
    endif()
    target_compile_options(larchway_common INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(larchway_common INTERFACE -fsanitize=thread)
endif()
