# The hardening Debian gives its packages, in every build but Debug, the
# packaged one included: fortified libc calls (which need the optimiser),
# stack protection, a position-independent executable and a read-only
# relocation table bound at start-up. The sanitizer tree checks more than
# this, and fortified calls would bypass its interceptors.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()

if(NOT QUOV_SANITIZE)
  set(quov_hardened "$<NOT:$<CONFIG:Debug>>")
  add_compile_options(
    "$<${quov_hardened}:-U_FORTIFY_SOURCE>"
    "$<${quov_hardened}:-D_FORTIFY_SOURCE=2>"
    "$<${quov_hardened}:-fstack-protector-strong>")
  add_link_options("$<${quov_hardened}:LINKER:-z,relro,-z,now>")
endif()
