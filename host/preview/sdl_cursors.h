// The cursors the panel asks for, as SDL cursors: one of the system's
// shapes by its id, or a module's own cursor made from its masks. Each is
// made once and kept until Clear, which must come before SDL's video stops.
#pragma once

#include <windows.h>

#include <map>

struct SDL_Cursor;

namespace preview {

class SdlCursors {
public:
    SdlCursors() = default;
    SdlCursors(const SdlCursors&) = delete;
    SdlCursors& operator=(const SdlCursors&) = delete;
    ~SdlCursors() { Clear(); }

    // The SDL cursor for the layer's 'cursor'; null when the layer knows no
    // picture of it or SDL cannot make one (the default cursor serves).
    // 'fromModule' says whether the picture is a module's cursor resource.
    SDL_Cursor* For(HCURSOR cursor, bool* fromModule);
    // Frees every cursor made.
    void Clear();

private:
    std::map<HCURSOR, SDL_Cursor*> made_;
};

}  // namespace preview
