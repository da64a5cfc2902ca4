# Ninja job pools sized by this machine's memory. Linking a test binary with
# full debug information takes up to 6 GiB and a shell test source up to
# 1.6 GiB (measured); a -j as large as the core count ran several such links
# beside a full row of compiles and the kernel killed them. Links get a pool
# of one per 8 GiB; compiles share what the links leave, at most one per core.
# Line tables only (VIRODAD_DEBUG_LINES) need less of both; sanitizers more.
# VIRODAD_LINK_JOBS and VIRODAD_COMPILE_JOBS override the sizes.
if(NOT CMAKE_GENERATOR MATCHES "Ninja")
  return()
endif()

cmake_host_system_information(RESULT _virodad_mem_mib QUERY TOTAL_PHYSICAL_MEMORY)
cmake_host_system_information(RESULT _virodad_cores QUERY NUMBER_OF_LOGICAL_CORES)

if(VIRODAD_DEBUG_LINES)
  set(_virodad_link_mib 3072)
  set(_virodad_compile_mib 1280)
else()
  set(_virodad_link_mib 6144)
  set(_virodad_compile_mib 1600)
endif()
if(VIRODAD_SANITIZE)
  math(EXPR _virodad_link_mib "${_virodad_link_mib} * 3 / 2")
  math(EXPR _virodad_compile_mib "${_virodad_compile_mib} * 3 / 2")
endif()

math(EXPR _virodad_links "${_virodad_mem_mib} / 8192")
if(_virodad_links LESS 1)
  set(_virodad_links 1)
endif()
math(EXPR _virodad_compiles "(${_virodad_mem_mib} - ${_virodad_links} * ${_virodad_link_mib}) / ${_virodad_compile_mib}")
if(_virodad_compiles GREATER _virodad_cores)
  set(_virodad_compiles ${_virodad_cores})
endif()
if(_virodad_compiles LESS 1)
  set(_virodad_compiles 1)
endif()

set(VIRODAD_LINK_JOBS "" CACHE STRING "Parallel links (Ninja pool); empty: from the memory")
set(VIRODAD_COMPILE_JOBS "" CACHE STRING "Parallel compiles (Ninja pool); empty: from the memory")
if(VIRODAD_LINK_JOBS)
  set(_virodad_links ${VIRODAD_LINK_JOBS})
endif()
if(VIRODAD_COMPILE_JOBS)
  set(_virodad_compiles ${VIRODAD_COMPILE_JOBS})
endif()
message(STATUS "Job pools: ${_virodad_compiles} compiles, ${_virodad_links} links")

set_property(GLOBAL APPEND PROPERTY JOB_POOLS
  virodad_link=${_virodad_links} virodad_compile=${_virodad_compiles})
set(CMAKE_JOB_POOL_LINK virodad_link)
set(CMAKE_JOB_POOL_COMPILE virodad_compile)
