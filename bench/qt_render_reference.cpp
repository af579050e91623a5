// The reference for bench/render_vs_qt.sh: pictavo-render's shape (FILE [OUT.png], prints
// "W x H") built on QImageReader alone, so that whole-process timings compare the decoders.
#include <cstdio>

#include <QImage>
#include <QImageReader>
#include <QString>

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: qt_render_reference FILE [OUT.png]\n");
        return 2;
    }
    QImageReader::setAllocationLimit(0);  // Qt's default refuses pictures over 256 MiB
    QImageReader reader(QString::fromLocal8Bit(argv[1]));
    const QImage image = reader.read();
    if (image.isNull()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], reader.errorString().toLocal8Bit().constData());
        return 1;
    }
    std::printf("%d x %d\n", image.width(), image.height());
    if (argc == 3 && !image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "%s: cannot write the PNG file\n", argv[2]);
        return 1;
    }
    return 0;
}
