# The many test programs each link the same static libraries; mold links one in a fifth of the
# time of the default linker. Without mold the default linker is used.
include(CheckLinkerFlag)
option(BREVANT_MOLD "Link with mold when it is installed" ON)
if(BREVANT_MOLD)
    check_linker_flag(CXX "-fuse-ld=mold" BREVANT_HAVE_MOLD)
    if(BREVANT_HAVE_MOLD)
        add_link_options(-fuse-ld=mold)
    endif()
endif()
