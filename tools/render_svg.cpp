// Renders our SVG artwork to the pictures the application ships: WebP for the views, PNG for
// the icon theme and the window icon (the format follows the output's suffix).
// usage: velmora_render_svg <in.svg> <out.webp|out.png> [width]
// Runs at build time on the offscreen platform; fails (non-zero) on any unreadable input or
// unwritable output so a broken drawing stops the build instead of shipping an empty picture.
#include <QFileInfo>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: %s <in.svg> <out.webp|out.png> [width]\n", argv[0]);
        return 2;
    }
    QSvgRenderer renderer(args.at(1));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args.at(1)));
        return 1;
    }
    QSize size = renderer.defaultSize();
    if (args.size() > 3) {
        const int width = args.at(3).toInt();
        if (width > 0)
            size = QSize(width, width * size.height() / qMax(1, size.width()));
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
    }
    QDir().mkpath(QFileInfo(args.at(2)).absolutePath());
    const QByteArray format = QFileInfo(args.at(2)).suffix().toLower().toLatin1();
    if (format != "webp" && format != "png") {
        std::fprintf(stderr, "cannot write %s: only .webp and .png are made\n", qPrintable(args.at(2)));
        return 2;
    }
    QImageWriter writer(args.at(2), format);
    if (format == "webp")
        writer.setQuality(92);
    if (!writer.write(image)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(args.at(2)),
                     qPrintable(writer.errorString()));
        return 1;
    }
    return 0;
}
