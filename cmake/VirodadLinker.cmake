# LLVM's linker where it is installed: GNU ld took 16 s to link the shell tests
# (most of it merging their debug strings), lld takes under 2. Without it the
# compiler's default linker is used, so only speed depends on this.
option(VIRODAD_LLD "Link with lld when it is installed" ON)
set(VIRODAD_USES_LLD OFF)
if(VIRODAD_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld VIRODAD_HAVE_LLD)
  if(VIRODAD_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
    set(VIRODAD_USES_LLD ON)
  endif()
endif()
