#pragma once
// Files the program benchmarks write for the program to open: bytes as they stand, and a 24-bit
// bitmap of a given size whose rows differ, so that no decoder can take a short cut.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>

#include <QImage>
#include <QString>

namespace bench {

inline void WriteBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline void WriteBitmap(const std::filesystem::path& path, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* line = image.scanLine(y);
        for (int x = 0; x < width * 3; ++x)
            line[x] = std::uint8_t(x * 7 + y * 13);
    }
    image.save(QString::fromStdString(path.string()), "BMP");
}

} // namespace bench
