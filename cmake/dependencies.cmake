# The libraries every target links, in the form the link needs.
#
# With ISSUES_STATIC_LINK (the default) quillmark and the suite are linked statically:
# they are started once per case and per run, and a dynamic start (the loader mapping
# libstdc++, fmt and toml++) costs more than their own work on a small project. Debian
# ships fmt and toml++ as shared libraries only, so their header-only forms are used.
# The sanitizer and fuzz presets turn the option off: their runtimes want a dynamic link.
find_package(fmt CONFIG REQUIRED)
find_package(tomlplusplus CONFIG REQUIRED)
find_package(pugixml CONFIG REQUIRED)
# minizip reads .reqifz archives; Debian ships it (and zlib) as static libraries too, where
# libzip has none for the static tool. It has no CMake package, only a pkg-config file.
find_package(PkgConfig REQUIRED)
pkg_check_modules(minizip REQUIRED IMPORTED_TARGET minizip)

option(ISSUES_STATIC_LINK "Link quillmark and the suite statically, so that they start fast" ON)

add_library(issues_fmt INTERFACE)
add_library(issues::fmt ALIAS issues_fmt)
add_library(issues_toml INTERFACE)
add_library(issues::toml ALIAS issues_toml)
add_library(issues_pugixml INTERFACE)
add_library(issues::pugixml ALIAS issues_pugixml)
add_library(issues_minizip INTERFACE)
add_library(issues::minizip ALIAS issues_minizip)

if(ISSUES_STATIC_LINK)
  target_link_libraries(issues_fmt INTERFACE fmt::fmt-header-only)
  get_target_property(toml_includes tomlplusplus::tomlplusplus INTERFACE_INCLUDE_DIRECTORIES)
  target_include_directories(issues_toml SYSTEM INTERFACE ${toml_includes})
  target_compile_definitions(issues_toml INTERFACE TOML_HEADER_ONLY=1)
  # Debian ships pugixml's static library too.
  target_link_libraries(issues_pugixml INTERFACE pugixml::static)
  find_library(minizip_static NAMES libminizip.a HINTS ${minizip_LIBRARY_DIRS} REQUIRED)
  find_library(zlib_static NAMES libz.a HINTS ${minizip_LIBRARY_DIRS} REQUIRED)
  target_include_directories(issues_minizip SYSTEM INTERFACE ${minizip_INCLUDE_DIRS})
  target_link_libraries(issues_minizip INTERFACE ${minizip_static} ${zlib_static})
else()
  target_link_libraries(issues_fmt INTERFACE fmt::fmt)
  target_link_libraries(issues_toml INTERFACE tomlplusplus::tomlplusplus)
  target_link_libraries(issues_pugixml INTERFACE pugixml::shared)
  # minizip's pkg-config file leaves zlib out of a shared link; the zip tests call it too.
  find_package(ZLIB REQUIRED)
  target_link_libraries(issues_minizip INTERFACE PkgConfig::minizip ZLIB::ZLIB)
endif()

# Links an executable statically when ISSUES_STATIC_LINK is on, position-dependent, so that
# a start relocates nothing: a static PIE writes its own relocations into some 16 pages at
# every start. A plain -static link starts with crtbeginT.o, which has libgcc sort every
# unwind table of the program at the first exception, and so made every manifest error
# cost a millisecond more than the whole run of a good manifest; the start files of
# static-start-files.ld-rules and --eh-frame-hdr let the unwinder look handlers up in the
# sorted table the linker writes instead. Dropping the unused sections leaves fewer pages
# to map at each start.
# Other compilers do not read such a file of start-file rules, and get a static PIE.
function(issues_link_statically target)
  if(NOT ISSUES_STATIC_LINK)
    return()
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(start_files "${PROJECT_SOURCE_DIR}/cmake/static-start-files.ld-rules")
    target_link_options(${target} PRIVATE -static -no-pie "-specs=${start_files}"
                        -Wl,--eh-frame-hdr -Wl,--gc-sections)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${start_files}")
  else()
    target_link_options(${target} PRIVATE -static-pie -Wl,--gc-sections)
  endif()
endfunction()
