// Pictures of the settings panel and its help box, written as PNG files
// through a temporary name, so that a failed write leaves nothing.
#include "settings_picture.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "formats.h"
#include "image_file.h"
#include "settings_system.h"

namespace fxhost {

namespace {

namespace fs = std::filesystem;

// Writes pixels (COLORREF values, rows top first) as an RGB PNG; nothing is
// left behind when it cannot be written.
bool WritePixels(const std::vector<COLORREF>& pixels, int width, int height, const std::string& path,
                 std::string* error) {
    images::ImageDesc desc;
    desc.width = width;
    desc.height = height;
    desc.dataType = FRM_DATATYPE_RGB;
    fs::path target(path);
    std::string tempName = ".";
    tempName += target.filename().string();
    tempName += ".part";
    fs::path temp = target.parent_path() / tempName;
    images::Problem problem;
    std::unique_ptr<images::ImageWriter> writer =
        images::CreateImage(temp.string(), images::FindFormat("png"), desc, nullptr, &problem);
    bool written = writer != nullptr;
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    for (int y = 0; written && y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            COLORREF c = pixels[static_cast<std::size_t>(y) * width + x];
            row[x * 3 + 0] = GetBValue(c);  // rows are stored blue, green, red
            row[x * 3 + 1] = GetGValue(c);
            row[x * 3 + 2] = GetRValue(c);
        }
        written = writer->WriteRow(row.data());
    }
    if (written) written = writer->Finish();
    if (!written && writer && writer->Error()) problem = writer->Error();
    writer.reset();
    std::error_code ec;
    if (written) fs::rename(temp, target, ec);
    if (!written || ec) {
        fs::remove(temp, ec);
        *error = "cannot write " + path + ": " + (problem ? problem.text : std::string("write failed"));
        return false;
    }
    return true;
}

}  // namespace

bool WriteWindowPicture(HWND host, const std::string& path, std::string* error) {
    int width = 0, height = 0;
    std::vector<COLORREF> pixels = settings_system::Picture(host, &width, &height);
    if (width <= 0 || height <= 0) {
        *error = "the host window shows nothing";
        return false;
    }
    return WritePixels(pixels, width, height, path, error);
}

bool WriteHelpBoxPicture(settings_system::ShownBox* box, const std::string& path, std::string* error) {
    if (!settings_system::DrawBox(box)) {
        *error = "cannot draw the help box";
        return false;
    }
    return WritePixels(std::vector<COLORREF>(box->pixels.begin(), box->pixels.end()), box->width, box->height, path,
                       error);
}

}  // namespace fxhost
