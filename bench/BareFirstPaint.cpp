// The least Qt program showing what the wizard shows first: one 640 x 460 picture in a
// frameless window. With --caption it also draws one line of text,
// which costs what any program showing text pays once: the font database.

#include <QApplication>
#include <QByteArray>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QImage picture(640, 460, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 640, 460);
    gradient.setColorAt(0, Qt::darkBlue);
    gradient.setColorAt(1, Qt::white);
    painter.fillRect(picture.rect(), gradient);
    painter.end();
    QLabel window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setPixmap(QPixmap::fromImage(picture));
    window.resize(640, 460);
    QLabel caption(&window);
    if (argc > 1 && QByteArray(argv[1]) == "--caption") {
        caption.setText(QStringLiteral("Register Ledgerline 5.5"));
        caption.move(20, 20);
    } else {
        caption.hide();
    }
    window.show();
    return app.exec();
}
