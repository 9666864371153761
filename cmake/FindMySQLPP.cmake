# MySQL++ ships no CMake package; this finds its header and library and the MariaDB client
# headers that its headers include, and the client library that its inline calls reach.
#
# Defines the imported target MySQLPP::MySQLPP.
find_path(MySQLPP_INCLUDE_DIR NAMES mysql++.h PATH_SUFFIXES mysql++)
find_path(MySQLPP_CLIENT_INCLUDE_DIR NAMES mysql.h PATH_SUFFIXES mariadb mysql)
find_library(MySQLPP_LIBRARY NAMES mysqlpp)
# Some of MySQL++'s inline code (a streamed result's destructor) calls the client library.
find_library(MySQLPP_CLIENT_LIBRARY NAMES mariadb mysqlclient)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(MySQLPP
    REQUIRED_VARS MySQLPP_LIBRARY MySQLPP_CLIENT_LIBRARY MySQLPP_INCLUDE_DIR
                  MySQLPP_CLIENT_INCLUDE_DIR)

if(MySQLPP_FOUND AND NOT TARGET MySQLPP::MySQLPP)
    add_library(MySQLPP::MySQLPP UNKNOWN IMPORTED)
    set_target_properties(MySQLPP::MySQLPP PROPERTIES
        IMPORTED_LOCATION "${MySQLPP_LIBRARY}"
        INTERFACE_INCLUDE_DIRECTORIES "${MySQLPP_INCLUDE_DIR};${MySQLPP_CLIENT_INCLUDE_DIR}"
        INTERFACE_LINK_LIBRARIES "${MySQLPP_CLIENT_LIBRARY}")
endif()
mark_as_advanced(MySQLPP_INCLUDE_DIR MySQLPP_CLIENT_INCLUDE_DIR MySQLPP_LIBRARY
                 MySQLPP_CLIENT_LIBRARY)
