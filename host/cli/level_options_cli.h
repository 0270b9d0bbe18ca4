// The level options shared by the commands that threshold: --level and one
// per channel, each 0 to 100.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>

#include "levels.h"

namespace fxhost {

// Binds nine options to the fields of one LevelOptions record through a single helper, so they
// share the 0 to 100 check and the type name. A field is assigned only when its option is on the
// line, which keeps "not given" distinct from a given 0. The callbacks hold pointers into
// 'levels', so that record must outlive the parsing.
inline void AddLevelOptions(CLI::App* command, LevelOptions* levels) {
    auto add = [command](const char* name, std::optional<int>* value, const char* what) {
        command
            ->add_option_function<int>(
                name, [value](const int& v) { *value = v; }, what)
            ->check(CLI::Range(0, 100))
            ->type_name("N");
    };
    add("--level", &levels->all, "every level, sliders locked (0 to 100, default 50)");
    add("--grey,--gray", &levels->grey, "level of a grey image (0 to 100)");
    add("--red", &levels->red, "red level of an RGB image (0 to 100)");
    add("--green", &levels->green, "green level (0 to 100)");
    add("--blue", &levels->blue, "blue level (0 to 100)");
    add("--cyan", &levels->cyan, "cyan level of a CMYK image (0 to 100)");
    add("--magenta", &levels->magenta, "magenta level (0 to 100)");
    add("--yellow", &levels->yellow, "yellow level (0 to 100)");
    add("--black", &levels->black, "black level of a CMYK image (0 to 100)");
}

}  // namespace fxhost
