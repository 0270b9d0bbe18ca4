// Levels, cut-offs and the parameter string, from the host's side.
//
// A level L gives the threshold 101 - L (level 0 counts as 1) and the
// cut-off (threshold * 255 + 50) / 100: channel values at or above the
// cut-off become 255, the others 0. Level 101 copies the channel.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "kelfrm40/frame.h"

namespace fxhost {

// Cut-off of a level from 0 to 100.
int CutOffForLevel(int level);

// The level from 1 to 100 whose cut-off is nearest to 'cut'; ties go to the
// lower level.
int LevelForCutOff(int cut);

// The five fields of the parameter string, in its order.
struct Levels {
    int locked = 1;
    std::array<int, 4> level = {50, 50, 50, 50};  // level1 .. level4
};

std::string FormatParams(const Levels& levels);

// The friendly options, each of them set or not (unset by default); every
// one is 0 to 100.
struct LevelOptions {
    std::optional<int> all{};                  // --level
    std::optional<int> grey{}, red{}, cyan{};  // level1
    std::optional<int> green{}, magenta{};     // level2
    std::optional<int> blue{}, yellow{};       // level3
    std::optional<int> black{};                // level4
};

// Composes the parameter string from the options: the defaults (locked, all
// 50), then --level for every level, then each channel's own option, which
// unlocks the sliders. False with 'error' when two options set one level.
bool ComposeLevels(const LevelOptions& options, Levels* levels, std::string* error);

// The per-channel options given ("--cyan", ...) that an image of 'dataType'
// has no channel for: --grey suits grey images, --red, --green, --blue RGB
// ones, --cyan, --magenta, --yellow, --black CMYK ones. --level suits every image.
std::vector<std::string> UnfitLevelOptions(const LevelOptions& options, FRMDATATYPE dataType);

// Whether 'text' is a parameter string as the module reads it as meant: five
// integers, each an optional minus sign and decimal digits within 32 bits
// (-2147483648 to 2147483647), separated by spaces (any number, also before
// and after). A tab, a plus sign or anything else the module would misread
// is refused. False with the reason, quoting 'text', in 'error'.
bool CheckParamString(const std::string& text, std::string* error);

}  // namespace fxhost
