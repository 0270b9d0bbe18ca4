// Embeds the compiled resources (FX_RESOURCE_FILE, set by the build) as
// read-only data between two hidden symbols.
#include "resources/embedded_resources.h"

asm(".pushsection .rodata.fx_resources, \"a\"\n"
    ".balign 4\n"
    ".globl fx_resources_begin\n"
    ".hidden fx_resources_begin\n"
    "fx_resources_begin:\n"
    ".incbin \"" FX_RESOURCE_FILE
    "\"\n"
    ".globl fx_resources_end\n"
    ".hidden fx_resources_end\n"
    "fx_resources_end:\n"
    ".byte 0\n"
    ".popsection\n");
