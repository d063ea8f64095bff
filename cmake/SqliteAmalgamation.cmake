# SQLite built from its amalgamation where the system has no SQLite library
# (the Windows cross build). KX_SQLITE_DIR holds sqlite3.c and sqlite3.h,
# generated from Debian's source package by scripts/build-windows.sh.
set(KX_SQLITE_DIR "" CACHE PATH "Folder with SQLite's amalgamation (sqlite3.c, sqlite3.h)")
if(NOT EXISTS "${KX_SQLITE_DIR}/sqlite3.c" OR NOT EXISTS "${KX_SQLITE_DIR}/sqlite3.h")
  message(FATAL_ERROR "KX_SQLITE_DIR must name a folder with sqlite3.c and sqlite3.h (see scripts/build-windows.sh)")
endif()
add_library(kx_sqlite3 STATIC ${KX_SQLITE_DIR}/sqlite3.c)
target_include_directories(kx_sqlite3 SYSTEM PUBLIC ${KX_SQLITE_DIR})
# Serialized threading as Debian builds it; no loadable extensions.
target_compile_definitions(kx_sqlite3 PRIVATE SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION SQLITE_DEFAULT_MEMSTATUS=0)
target_compile_options(kx_sqlite3 PRIVATE -w -O2)
add_library(SQLite::SQLite3 ALIAS kx_sqlite3)
