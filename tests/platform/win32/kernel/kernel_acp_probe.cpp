// Reports the ANSI code page that the layer took from its environment at
// start-up, as the exit status: 10 x MaxCharSize + IsDBCSLeadByte(0x82).
#include <windows.h>

int main() {
    CPINFO info;
    if (!GetCPInfo(CP_ACP, &info)) return 99;
    return int(info.MaxCharSize * 10) + (IsDBCSLeadByte(0x82) ? 1 : 0);
}
