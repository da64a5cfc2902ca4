# Ninja job pools sized by this machine's memory. Linking a test binary with
# full debug information takes several gigabytes; a -j as large as the core
# count can run several such links beside a full row of compiles, and the
# kernel then kills the linker. Links get a pool of their own, one per 8 GiB;
# compiles one per 1.5 GiB, never more than the cores. VIRODAD_LINK_JOBS and
# VIRODAD_COMPILE_JOBS override the sizes.
if(NOT CMAKE_GENERATOR MATCHES "Ninja")
  return()
endif()

cmake_host_system_information(RESULT _virodad_mem_mib QUERY TOTAL_PHYSICAL_MEMORY)
cmake_host_system_information(RESULT _virodad_cores QUERY NUMBER_OF_LOGICAL_CORES)

math(EXPR _virodad_links "${_virodad_mem_mib} / 8192")
if(_virodad_links LESS 1)
  set(_virodad_links 1)
endif()
math(EXPR _virodad_compiles "${_virodad_mem_mib} / 1536")
if(_virodad_compiles GREATER _virodad_cores)
  set(_virodad_compiles ${_virodad_cores})
endif()
if(_virodad_compiles LESS 1)
  set(_virodad_compiles 1)
endif()

set(VIRODAD_LINK_JOBS "${_virodad_links}" CACHE STRING "Parallel links (Ninja pool)")
set(VIRODAD_COMPILE_JOBS "${_virodad_compiles}" CACHE STRING "Parallel compiles (Ninja pool)")

set_property(GLOBAL APPEND PROPERTY JOB_POOLS
  virodad_link=${VIRODAD_LINK_JOBS} virodad_compile=${VIRODAD_COMPILE_JOBS})
set(CMAKE_JOB_POOL_LINK virodad_link)
set(CMAKE_JOB_POOL_COMPILE virodad_compile)
