# One interface target that every Larchway target links: language level, warnings, sanitizers.
add_library(larchway_common INTERFACE)
target_compile_features(larchway_common INTERFACE cxx_std_17)
set(CMAKE_CXX_EXTENSIONS OFF)
target_compile_options(larchway_common INTERFACE -Wall -Wextra)
target_compile_definitions(larchway_common INTERFACE
    LARCHWAY_VERSION="${PROJECT_VERSION}"
    LARCHWAY_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
    LARCHWAY_VERSION_MINOR=${PROJECT_VERSION_MINOR})

if(LARCHWAY_SANITIZE)
    target_compile_options(larchway_common INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(larchway_common INTERFACE -fsanitize=address,undefined)
endif()
