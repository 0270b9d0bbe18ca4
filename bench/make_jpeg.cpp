// Encodes a binary PPM (or PGM) from make_test_image as a JPEG, baseline or
// progressive, for the benchmark of JPEG reading memory:
//
//   make_jpeg IN.ppm OUT.jpg baseline|progressive [444]
//
// Colour is sampled 4:2:0 (libjpeg's default) unless 444 is given; quality 90.
// A progressive file's encoder holds every coefficient of the image, as its
// decoder does.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: make_jpeg IN.ppm OUT.jpg baseline|progressive [444]\n");
        return 1;
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    std::FILE* out = std::fopen(argv[2], "wb");
    if (in == nullptr || out == nullptr) return 1;
    char kind = 0;
    int width = 0, height = 0, maxval = 0;
    if (std::fscanf(in, "P%c %d %d %d", &kind, &width, &height, &maxval) != 4 || (kind != '5' && kind != '6') ||
        maxval != 255 || std::fgetc(in) == EOF)
        return 1;
    const int samples = kind == '6' ? 3 : 1;
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = samples;
    info.in_color_space = samples == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    if (argc > 4 && std::string(argv[4]) == "444")
        for (int c = 0; c < info.num_components; ++c)
            info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    if (std::string(argv[3]) == "progressive") jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * samples);
    while (info.next_scanline < info.image_height) {
        if (std::fread(row.data(), 1, row.size(), in) != row.size()) return 1;
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(in);
    return std::fclose(out) == 0 ? 0 : 1;
}
