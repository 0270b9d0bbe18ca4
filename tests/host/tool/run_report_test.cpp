// The JSON line of a page's report: every file name gives valid JSON, and a
// name that is not UTF-8 can be had back byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "run_report.h"

namespace {

// The "file" member of the report for a file named 'name'.
std::string FileMember(const std::string& name) {
    fxhost::PageReport report;
    report.file = name;
    report.channels = fxhost::ChannelsForParams(FRM_DATATYPE_GREY, "1 50 50 50 50");
    report.params = "1 50 50 50 50";
    const std::string line = fxhost::ReportJson(report);
    const std::string head = "{\"file\":";
    const std::size_t end = line.find(",\"page\":1,");
    EXPECT_EQ(line.rfind(head, 0), 0u) << line;
    return end == std::string::npos ? line : line.substr(head.size(), end - head.size());
}

TEST(RunReport, FileNamesAreValidJsonStrings) {
    const struct {
        const char* name;
        std::string bytes;
        std::string json;
    } cases[] = {
        {"plain", "scan.tif", "\"scan.tif\""},
        {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
        {"control characters", "a\tb\nc\x1f", "\"a\\u0009b\\u000ac\\u001f\""},
        {"UTF-8 kept as it is", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\x84",
         "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\x84\""},
        {"a Latin-1 byte", "caf\xe9.png", "\"caf\\udce9.png\""},
        {"a sequence cut short", "a\xe2\x82", "\"a\\udce2\\udc82\""},
        {"an overlong form", "\xc0\xaf", "\"\\udcc0\\udcaf\""},
        {"an encoded surrogate", "\xed\xa0\x80", "\"\\udced\\udca0\\udc80\""},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "\"\\udcf4\\udc90\\udc80\\udc80\""},
        {"a stray continuation byte", "\x80x", "\"\\udc80x\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileMember(c.bytes), c.json);
    }
}

}  // namespace
