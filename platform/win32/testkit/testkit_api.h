// What the test kit exports from the layer's shared library, beside the API.
#pragma once

#define WIN32_TESTKIT_API __attribute__((visibility("default")))
