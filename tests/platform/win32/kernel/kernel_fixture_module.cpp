// A tiny shared object standing in for a module: it announces a DllMain and
// one string table to the layer, as the effect module does. Its DllMain
// reports every call to the test program (FixtureRecordCall, exported by the
// test) and attaches only when FixtureAllowsAttach() says so. Built a second
// time with FIXTURE_BAD_RESOURCES, announcing resources that are malformed.
#include <windows.h>

#include <vector>

#include "platform/win32/kernel/kernel_res_builder.h"

extern "C" void FixtureRecordCall(HINSTANCE instance, DWORD reason);
extern "C" BOOL FixtureAllowsAttach();

namespace {

BOOL WINAPI FixtureDllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    FixtureRecordCall(instance, reason);
    return reason == DLL_PROCESS_ATTACH ? FixtureAllowsAttach() : TRUE;
}

std::vector<uint8_t> Resources() {
    restest::ResBuilder res;
    res.Add(uint16_t(6), uint16_t(1), restest::ResBuilder::StringBlock({u"", u"fixture string"}));
    std::vector<uint8_t> bytes = res.bytes();
#ifdef FIXTURE_BAD_RESOURCES
    bytes.resize(bytes.size() - 8);  // the string table's data is cut short
#endif
    return bytes;
}

const std::vector<uint8_t> resources = Resources();

struct Announcement {
    Announcement() { Win32AnnounceModule(FixtureDllMain, resources.data(), resources.size()); }
    ~Announcement() { Win32WithdrawModule(resources.data()); }
} announcement;

}  // namespace

extern "C" __attribute__((visibility("default"))) int FixtureAnswer() { return 42; }
