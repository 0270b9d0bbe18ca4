// Runs a test under a chosen ANSI code page and restores 1252 afterwards.
#pragma once

#include <gtest/gtest.h>

#include "platform/win32/testkit/code_page_kit.h"
#include "support/code_page.h"

class CodePageTest : public ::testing::Test {
protected:
    void UseCodePage(UINT codePage) {
        ASSERT_TRUE(win32::testkit::SetAnsiCodePage(codePage));
        CaptureCodePage();
    }
    void SetUp() override { UseCodePage(1252); }
    void TearDown() override { UseCodePage(1252); }
};
