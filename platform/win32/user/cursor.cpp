// Cursors: the system's, and those of a module's resources; the current one.
//
// A module cursor is a group (RT_GROUP_CURSOR: a header of reserved, type 2
// and count, then 14-byte entries of width, height, planes, bit count, byte
// count and the ordinal of an RT_CURSOR resource) and the images it lists
// (RT_CURSOR: the hot spot's x and y, then a device-independent bitmap of
// twice the cursor's height: the XOR mask rows, then the AND mask rows, both
// bottom row first, each row padded to 32 bits). Only monochrome images are
// read. Cursors are decoded once, kept for the life of the process and shared.
#include <windows.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <span>

#include "platform/win32/kernel/resources.h"
#include "platform/win32/user/decoded_cursors.h"

namespace {

using Shape = win32::DecodedCursor;

std::mutex& CursorMutex() {
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

struct Cursors {
    std::map<std::pair<uintptr_t, uintptr_t>, std::unique_ptr<Shape>> loaded;  // by (instance, group data)
    std::set<const Shape*> known;
    HCURSOR current = nullptr;
};

Cursors& TheCursors() {
    static auto* cursors = new Cursors;
    return *cursors;
}

// Reads little-endian values from a resource without stepping past its end.
class Reader {
public:
    explicit Reader(std::span<const std::byte> data, size_t at = 0) : data_(data), at_(at) {}
    bool ok() const { return ok_; }
    uint32_t Read(size_t bytes) {
        if (!ok_ || at_ + bytes > data_.size()) {
            ok_ = false;
            return 0;
        }
        uint32_t value = 0;
        for (size_t i = 0; i < bytes; ++i) value |= static_cast<uint32_t>(data_[at_ + i]) << (8 * i);
        at_ += bytes;
        return value;
    }
    uint16_t Word() { return static_cast<uint16_t>(Read(2)); }
    uint32_t Dword() { return Read(4); }
    void Skip(size_t bytes) {
        if (at_ + bytes > data_.size())
            ok_ = false;
        else
            at_ += bytes;
    }
    size_t at() const { return at_; }

private:
    std::span<const std::byte> data_;
    size_t at_;
    bool ok_ = true;
};

// The ordinal of the group's 32-pixel image, else of its first; 0 when malformed.
uint16_t ChooseImage(std::span<const std::byte> group) {
    Reader reader(group);
    uint16_t reserved = reader.Word(), type = reader.Word(), count = reader.Word();
    if (!reader.ok() || reserved != 0 || type != 2 || count == 0) return 0;
    uint16_t chosen = 0;
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t width = reader.Word();
        reader.Skip(10);  // height, planes, bit count, byte count
        uint16_t ordinal = reader.Word();
        if (!reader.ok()) return 0;
        if (i == 0 || width == 32) chosen = ordinal;
        if (width == 32) break;
    }
    return chosen;
}

// Decodes a monochrome RT_CURSOR image; null when malformed.
std::unique_ptr<Shape> Decode(std::span<const std::byte> image) {
    Reader reader(image);
    auto cursor = std::make_unique<Shape>();
    cursor->hotSpot.x = reader.Word();
    cursor->hotSpot.y = reader.Word();
    size_t header = reader.at();
    uint32_t headerSize = reader.Dword();
    int32_t width = static_cast<int32_t>(reader.Dword());
    int32_t doubledHeight = static_cast<int32_t>(reader.Dword());
    reader.Word();  // planes
    uint16_t bitCount = reader.Word();
    uint32_t compression = reader.Dword();
    reader.Skip(12);  // image size, resolution
    uint32_t coloursUsed = reader.Dword();
    if (!reader.ok() || headerSize < 40 || headerSize > 1024 || bitCount != 1 || compression != 0 || width < 1 ||
        width > 256 || doubledHeight < 2 || doubledHeight > 512 || doubledHeight % 2 != 0 || coloursUsed > 2) {
        return nullptr;
    }
    int height = doubledHeight / 2;
    size_t stride = ((static_cast<size_t>(width) + 31) / 32) * 4;
    size_t xorStart = header + headerSize + (coloursUsed ? coloursUsed : 2) * 4;
    size_t andStart = xorStart + stride * height;
    if (andStart + stride * height > image.size()) return nullptr;
    cursor->width = width;
    cursor->height = height;
    cursor->xorMask.resize(static_cast<size_t>(width) * height);
    cursor->andMask.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        size_t row = static_cast<size_t>(height - 1 - y) * stride;  // stored bottom row first
        for (int x = 0; x < width; ++x) {
            int shift = 7 - x % 8;
            size_t at = static_cast<size_t>(y) * width + x;
            cursor->xorMask[at] = (static_cast<uint8_t>(image[xorStart + row + x / 8]) >> shift) & 1;
            cursor->andMask[at] = (static_cast<uint8_t>(image[andStart + row + x / 8]) >> shift) & 1;
        }
    }
    return cursor;
}

// A 32 x 32 system cursor, all transparent, with the hot spot where the
// shape's point would be.
std::unique_ptr<Shape> SystemCursor(uint16_t id) {
    auto cursor = std::make_unique<Shape>();
    cursor->width = cursor->height = 32;
    cursor->andMask.assign(32 * 32, 1);
    cursor->xorMask.assign(32 * 32, 0);
    bool pointed = id == 32512 || id == 32516 || id == 32649 || id == 32650 || id == 32651;
    cursor->hotSpot = pointed ? POINT{0, 0} : POINT{16, 16};
    return cursor;
}

bool IsSystemCursorId(uint16_t id) {
    return (id >= 32512 && id <= 32516) || (id >= 32642 && id <= 32646) || (id >= 32648 && id <= 32651);
}

HCURSOR Keep(Cursors& cursors, std::pair<uintptr_t, uintptr_t> key, std::unique_ptr<Shape> cursor) {
    Shape* record = cursor.get();
    cursors.known.insert(record);
    cursors.loaded.emplace(key, std::move(cursor));
    return reinterpret_cast<HCURSOR>(record);
}

}  // namespace

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
    if (!instance) {
        uint16_t id = IS_INTRESOURCE(name) ? static_cast<uint16_t>(reinterpret_cast<uintptr_t>(name)) : 0;
        if (!IsSystemCursorId(id)) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
        std::lock_guard lock(CursorMutex());
        Cursors& cursors = TheCursors();
        auto key = std::make_pair(uintptr_t{0}, uintptr_t{id});
        auto found = cursors.loaded.find(key);
        if (found != cursors.loaded.end()) return reinterpret_cast<HCURSOR>(found->second.get());
        return Keep(cursors, key, SystemCursor(id));
    }
    auto group = win32::FindModuleResource(instance, RT_GROUP_CURSOR, name);
    if (group.empty()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    auto key = std::make_pair(reinterpret_cast<uintptr_t>(instance), reinterpret_cast<uintptr_t>(group.data()));
    {
        std::lock_guard lock(CursorMutex());
        auto found = TheCursors().loaded.find(key);
        if (found != TheCursors().loaded.end()) return reinterpret_cast<HCURSOR>(found->second.get());
    }
    uint16_t ordinal = ChooseImage(group);
    auto image = ordinal ? win32::FindModuleResource(instance, RT_CURSOR, MAKEINTRESOURCEA(ordinal))
                         : std::span<const std::byte>();
    auto cursor = image.empty() ? nullptr : Decode(image);
    if (!cursor) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    std::lock_guard lock(CursorMutex());
    auto found = TheCursors().loaded.find(key);  // another thread may have got there first
    if (found != TheCursors().loaded.end()) return reinterpret_cast<HCURSOR>(found->second.get());
    return Keep(TheCursors(), key, std::move(cursor));
}

HCURSOR SetCursor(HCURSOR cursor) {
    std::lock_guard lock(CursorMutex());
    HCURSOR previous = TheCursors().current;
    TheCursors().current = cursor;
    return previous;
}

HCURSOR GetCursor(void) {
    std::lock_guard lock(CursorMutex());
    return TheCursors().current;
}

BOOL DestroyCursor(HCURSOR cursor) {
    std::lock_guard lock(CursorMutex());
    return TheCursors().known.count(reinterpret_cast<const Shape*>(cursor)) ? TRUE : FALSE;
}

namespace win32 {

bool DecodedCursorOf(HCURSOR cursor, DecodedCursor* out) {
    std::lock_guard lock(CursorMutex());
    auto* record = reinterpret_cast<const Shape*>(cursor);
    if (!TheCursors().known.count(record)) return false;
    *out = *record;
    return true;
}

}  // namespace win32
