// Makes fonts/font_9.spf, the small user font the bench loads with "Загрузить мелкий шрифт":
// the characters 20h..FFh of code page 1251 in cells of 8 x 16 dots, drawn with DejaVu Sans Mono.
//   g++ -std=c++20 -fPIC tools/make_small_font.cpp -o make_small_font $(pkg-config --cflags --libs Qt6Gui)
//   QT_QPA_PLATFORM=offscreen ./make_small_font fonts/font_9.spf
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringDecoder>
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int w = 8, h = 16, first = 0x20, count = 224;
    QByteArray data("SPF1");
    data.append(char(w)); data.append(char(h)); data.append(char(first)); data.append('\0');
    data.append(char(count & 0xFF)); data.append(char(count >> 8));
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(13);
    font.setStyleStrategy(QFont::NoAntialias);
    QStringDecoder dec("windows-1251");
    for (int c = first; c < first + count; ++c) {
        QImage img(w, h, QImage::Format_Mono);
        img.fill(1);
        QPainter p(&img);
        p.setFont(font);
        p.setPen(Qt::black);
        const char byte = char(c);
        p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, dec.decode(QByteArrayView(&byte, 1)));
        p.end();
        for (int y = 0; y < h; ++y) {
            quint8 row = 0;
            for (int x = 0; x < w; ++x)
                if (qGray(img.pixel(x, y)) < 128) row |= quint8(0x80 >> x);
            data.append(char(row));
        }
    }
    QFile f(QString::fromLocal8Bit(argv[1]));
    f.open(QIODevice::WriteOnly);
    f.write(data);
}
